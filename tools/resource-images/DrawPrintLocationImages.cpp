// Draws the print-location list images (the distance pin, the violet badge) into a folder as
// "<name>@2x.png": tools/draw-resource-images.sh.
#include "ImageDrawing.h"

#include <QtGui/QPainterPath>

int main(int argc, char **argv)
{
    imagedrawing::Tool tool(argc, argv);
    if (!tool.ready())
        return 2;

    const QColor violet(129, 26, 127);
    bool ok = true;
    // A map pin beside the distance.
    ok &= imagedrawing::draw("distance", { 10, 14 }, [](QPainter &p) {
        QPainterPath pin;
        pin.moveTo(5, 13.5);
        pin.cubicTo(1.5, 9, 0.5, 7, 0.5, 5);
        pin.arcTo(QRectF(0.5, 0.5, 9, 9), 180, -180);
        pin.cubicTo(9.5, 7, 8.5, 9, 5, 13.5);
        pin.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(139, 139, 139));
        p.drawPath(pin);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(5, 5), 1.8, 1.8);
    });
    // A rounded badge, stretched in its middle.
    ok &= imagedrawing::draw("Button_violet_normal", { 20, 20 }, [violet](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(violet);
        p.drawRoundedRect(QRectF(0.5, 0.5, 19, 19), 6, 6);
    });
    return ok ? 0 : 1;
}
