// Draws the images of the cloud account screens (the information icon of the settings' sign-in
// header) into a folder as "<name>@2x.png": tools/draw-resource-images.sh.
#include "ImageDrawing.h"

#include <QtCore/QDir>
#include <QtGui/QGuiApplication>

#include <cstdio>

namespace {

using namespace imagedrawing;

// A blue disc of 32 points with a white "i": a dot above a rounded stem.
bool infoIcon()
{
    return draw("InfoIcon", { 32, 32 }, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Blue);
        p.drawEllipse(QRectF(1, 1, 30, 30));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(14, 7, 4, 4));
        p.drawRoundedRect(QRectF(14.25, 13, 3.5, 12), 1.75, 1.75);
    });
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
        return 2;
    }
    outputFolder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(outputFolder);
    return infoIcon() ? 0 : 1;
}
