// Draws the images of the tablet home screen's gadgets (the content-source tile's card, normal
// and pressed) into a folder as "<name>@2x.png": tools/draw-resource-images.sh.
#include "ImageDrawing.h"

#include <QtCore/QDir>
#include <QtGui/QGuiApplication>

#include <cstdio>

namespace {

using namespace imagedrawing;

// A rounded card; stretched by its middle row and column, so the corners keep their size.
void card(QPainter &p, const QColor &fill, const QColor &edge)
{
    p.setPen(QPen(edge, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0.5, 0.5, 29, 29), 10, 10);
}

} // namespace

int main(int argc, char **argv)
{
    imagedrawing::Tool tool(argc, argv);
    if (!tool.ready())
        return 2;

    bool ok = true;
    ok &= draw("Homescreen-button-background-normal", { 30, 30 },
        [](QPainter &p) { card(p, Qt::white, LightGrey); });
    ok &= draw("Homescreen-button-background-pressed", { 30, 30 },
        [](QPainter &p) { card(p, QColor(49, 148, 212), QColor(39, 118, 170)); });
    return ok ? 0 : 1;
}
