// Draws the images of the message screen (the attachment clip and its badge background, the
// check boxes of the attachments list, the list header's triangle and shadow) into a folder as
// "<name>@2x.png": tools/draw-resource-images.sh.
#include "ImageDrawing.h"

#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainterPath>

#include <cstdio>

namespace {

using namespace imagedrawing;

// A paper clip standing upright in the frame: two nested loops of one wire.
void paperClip(QPainter &p, QRectF frame, const QColor &ink)
{
    const qreal w = frame.width();
    const qreal h = frame.height();
    QPainterPath wire;
    wire.moveTo(frame.left() + w * 0.62, frame.top() + h * 0.32);
    wire.lineTo(frame.left() + w * 0.62, frame.bottom() - h * 0.22);
    wire.arcTo(QRectF(frame.left() + w * 0.18, frame.bottom() - h * 0.4, w * 0.44, h * 0.36), 0, -180);
    wire.lineTo(frame.left() + w * 0.18, frame.top() + h * 0.2);
    wire.arcTo(QRectF(frame.left() + w * 0.18, frame.top(), w * 0.64, h * 0.3), 180, -180);
    wire.lineTo(frame.left() + w * 0.82, frame.bottom() - h * 0.3);
    p.setPen(QPen(ink, w * 0.13, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(wire);
}

void checkBox(QPainter &p, bool checked)
{
    p.setPen(QPen(checked ? Blue : Grey, 1.5));
    p.setBrush(checked ? Blue : Qt::white);
    p.drawRoundedRect(QRectF(1.5, 1.5, 21, 21), 4, 4);
    if (checked) {
        p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({ QPointF(6.5, 12.5), QPointF(10.5, 16.5), QPointF(17.5, 8) }));
    }
}

} // namespace

int main(int argc, char **argv)
{
    imagedrawing::Tool tool(argc, argv);
    if (!tool.ready())
        return 2;

    bool ok = true;
    ok &= draw("staple", { 9, 14 }, [](QPainter &p) { paperClip(p, QRectF(0.5, 0.5, 8, 13), Qt::white); });
    // A rounded pill; its middle row and column stretch.
    ok &= draw("staple_background", { 21, 20 }, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Grey);
        p.drawRoundedRect(QRectF(0, 0, 21, 20), 7, 7);
    });
    ok &= draw("Check_empty", { 24, 24 }, [](QPainter &p) { checkBox(p, false); });
    ok &= draw("Check_Filled", { 24, 24 }, [](QPainter &p) { checkBox(p, true); });
    // Points down while the list shows; the header turns it while the list is hidden.
    ok &= draw("Attachment-list-triangle", { 10, 6 }, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(120, 120, 120));
        p.drawPolygon(QPolygonF({ QPointF(0, 0), QPointF(10, 0), QPointF(5, 6) }));
    });
    ok &= draw("Attachment-list-shadow-attachment", { 4, 6 }, [](QPainter &p) {
        QLinearGradient shade(0, 0, 0, 6);
        shade.setColorAt(0, QColor(0, 0, 0, 0));
        shade.setColorAt(1, QColor(0, 0, 0, 60));
        p.fillRect(QRectF(0, 0, 4, 6), shade);
    });
    return ok ? 0 : 1;
}
