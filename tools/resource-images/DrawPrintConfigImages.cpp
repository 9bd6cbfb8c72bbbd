// Draws the images of the print-settings bar, its popovers and the page-range bar into a folder as
// "<name>@2x.png": tools/draw-resource-images.sh.
#include "ImageDrawing.h"

#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cstdio>

namespace {

using namespace imagedrawing;

// A dark rounded half of the previous/next pair on the black keyboard bar; the pressed one lighter.
bool rangeSegment(const char *name, bool left, bool pressed)
{
    return draw(name, { 12, 30 }, [&](QPainter &p) {
        QPainterPath path;
        const QRectF box(left ? 0.5 : -6, 0.5, 17.5, 29);
        path.addRoundedRect(box, 5, 5);
        QPainterPath clip;
        clip.addRect(QRectF(0, 0, 12, 30));
        p.setPen(QPen(QColor(255, 255, 255, 90), 1));
        p.setBrush(pressed ? QColor(110, 110, 115) : QColor(58, 58, 62));
        p.drawPath(path.intersected(clip));
    });
}

} // namespace

int main(int argc, char **argv)
{
    imagedrawing::Tool tool(argc, argv);
    if (!tool.ready())
        return 2;

    bool ok = true;
    // Previous and next above the number pad.
    ok &= rangeSegment("segmented-control-range-left", true, false);
    ok &= rangeSegment("segmented-control-range-left-prsd", true, true);
    ok &= rangeSegment("segmented-control-range-right", false, false);
    ok &= rangeSegment("segmented-control-range-right-prsd", false, true);
    // Popover panels: white with a hairline, stretched between 5-point caps.
    ok &= draw("print-configuration-popover-background", { 12, 12 }, [](QPainter &p) {
        p.setPen(QPen(LightGrey, 1));
        p.setBrush(QColor(250, 250, 250));
        p.drawRoundedRect(QRectF(0.5, 0.5, 11, 11), 4, 4);
    });
    ok &= draw("numberOfCopies-popover-background", { 12, 12 }, [](QPainter &p) {
        p.setPen(QPen(LightGrey, 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(0.5, 0.5, 11, 11), 4, 4);
    });
    // The arrow points up; the background turns it over for popovers above their anchor.
    ok &= draw("numberOfCopies-arrow", { 16, 8 }, [](QPainter &p) {
        QPainterPath arrow;
        arrow.moveTo(0, 8.5);
        arrow.lineTo(8, 0.5);
        arrow.lineTo(16, 8.5);
        p.setPen(QPen(LightGrey, 1));
        p.setBrush(QColor(250, 250, 250));
        p.drawPath(arrow);
    });
    ok &= draw("print-setting-separator", { 1, 36 }, [](QPainter &p) { p.fillRect(QRectF(0, 0, 1, 36), LightGrey); });
    const auto info = [](const char *name, const QColor &color) {
        return draw(name, { 22, 22 }, [&](QPainter &p) {
            p.setPen(QPen(color, 1.6));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(1.5, 1.5, 19, 19));
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawEllipse(QRectF(9.8, 5.5, 2.4, 2.4));
            p.drawRoundedRect(QRectF(10, 9.5, 2, 7.5), 1, 1);
        });
    };
    ok &= info("info-icon", Blue);
    ok &= info("info-icon-active", Grey);
    return ok ? 0 : 1;
}
