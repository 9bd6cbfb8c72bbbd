// Draws the images of the photos source (home row and button, grid check boxes, the multiple
// selection button) into a folder as "<name>@2x.png": tools/draw-resource-images.sh.
#include "ImageDrawing.h"

#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainterPath>

#include <cstdio>

namespace {

using namespace imagedrawing;

// A landscape picture: a frame with a sun and two hills.
void picture(QPainter &p, QRectF frame, const QColor &ink, const QColor &fill)
{
    // The outline, corners and sun are fractions of the frame's width, so one drawing serves both
    // sizes: a 24-wide frame gets a line of about 1.7, a 52-wide one about 3.7.
    p.setPen(QPen(ink, frame.width() / 14));
    p.setBrush(fill);
    p.drawRoundedRect(frame, frame.width() / 10, frame.width() / 10);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    const qreal w = frame.width(), h = frame.height();
    // Both radii use the width, which keeps the sun round in a frame that isn't square.
    p.drawEllipse(QPointF(frame.left() + w * 0.7, frame.top() + h * 0.32), w * 0.1, w * 0.1);
    QPainterPath hills;
    // The two hills are one closed outline, with peaks at 0.38 and 0.72 of the width and a dip at
    // 0.6 between them. The base stops short of the frame so that its line stays visible.
    hills.moveTo(frame.left() + w * 0.08, frame.bottom() - h * 0.1);
    hills.lineTo(frame.left() + w * 0.38, frame.top() + h * 0.42);
    hills.lineTo(frame.left() + w * 0.6, frame.top() + h * 0.7);
    hills.lineTo(frame.left() + w * 0.72, frame.top() + h * 0.56);
    hills.lineTo(frame.right() - w * 0.08, frame.bottom() - h * 0.1);
    hills.closeSubpath();
    p.drawPath(hills);
}

// The unticked disc is black at alpha 70 of 255, so what lies beneath it shows through; the ticked
// one is solid blue with a white tick over it.
void checkBox(QPainter &p, bool checked)
{
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(checked ? Blue : QColor(0, 0, 0, 70));
    p.drawEllipse(QRectF(2, 2, 20, 20));
    if (checked) {
        p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({ QPointF(7, 12.5), QPointF(10.5, 16), QPointF(17, 8.5) }));
    }
}

} // namespace

int main(int argc, char **argv)
{
    imagedrawing::Tool tool(argc, argv);
    if (!tool.ready())
        return 2;

    bool ok = true;
    ok &= draw(
        "Main_menu_photo_icon", { 30, 30 }, [](QPainter &p) { picture(p, QRectF(3, 5, 24, 20), Blue, Qt::white); });
    // The pressed state swaps ink and fill, giving a white picture on blue.
    ok &= draw("Main_menu_photo_icon_pressed", { 30, 30 },
        [](QPainter &p) { picture(p, QRectF(3, 5, 24, 20), Qt::white, Blue); });
    ok &= draw("Homescreen-button-photo-normal", { 100, 100 }, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Blue);
        p.drawRoundedRect(QRectF(4, 4, 92, 92), 20, 20);
        picture(p, QRectF(24, 28, 52, 44), Qt::white, Blue);
    });
    ok &= draw("Homescreen-button-photo-pressed", { 100, 100 }, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        // The tile and the picture's fill must take the same darkened blue, or the inside of the
        // frame would stand out from the tile.
        p.setBrush(Blue.darker(130));
        p.drawRoundedRect(QRectF(4, 4, 92, 92), 20, 20);
        picture(p, QRectF(24, 28, 52, 44), LightGrey, Blue.darker(130));
    });
    ok &= draw("PhotoCheckbox", { 24, 24 }, [](QPainter &p) { checkBox(p, false); });
    ok &= draw("PhotoCheckmark", { 24, 24 }, [](QPainter &p) { checkBox(p, true); });
    // Several pictures, one ticked: the button that starts multiple selection.
    ok &= draw("multi-select", { 28, 24 }, [](QPainter &p) {
        p.setPen(QPen(Blue, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(7, 2, 18, 14), 2, 2);
        // The front sheet is filled where the back one wasn't, so it hides the back sheet's lines
        // where they overlap and gives the tick a plain ground.
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(3, 7, 18, 14), 2, 2);
        p.setPen(QPen(Blue, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({ QPointF(7.5, 14), QPointF(10.5, 17), QPointF(16.5, 10.5) }));
    });
    return ok ? 0 : 1;
}
