// Draws the images of the pending-jobs badge and its spinner into a
// folder as "<name>@2x.png": tools/draw-resource-images.sh.
#include "ImageDrawing.h"

#include <QtGui/QPainterPath>

namespace {

using namespace imagedrawing;

// Leaves a margin of 1 on each side, so size 26 gives a disc 24 across. It also leaves the pen
// switched off, so a caller must set one before drawing lines on top.
void disc(QPainter &p, const QColor &fill, qreal size)
{
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(1, 1, size - 2, size - 2));
}

void whiteStroke(QPainter &p, qreal width)
{
    p.setPen(QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
}

// A disc with an exclamation mark.
void exclamationDisc(QPainter &p, const QColor &fill, qreal size)
{
    // The disc goes first: it would cover the mark, and it clears the pen that whiteStroke sets.
    disc(p, fill, size);
    whiteStroke(p, size / 9);
    const qreal c = size / 2;
    p.drawLine(QPointF(c, size * 0.26), QPointF(c, size * 0.58));
    // With a round cap a point is painted as a dot as wide as the pen: 26 / 9, about 2.9.
    p.drawPoint(QPointF(c, size * 0.74));
}

// A bell.
void notificationIcon(QPainter &p)
{
    QPainterPath bell;
    // The outline mirrors itself about x = 13, the middle of the picture, and closing it draws the
    // flat rim at y = 19. The clapper and the knob are centred on the same line.
    bell.moveTo(5, 19);
    bell.cubicTo(7, 17, 7, 14, 7, 11);
    bell.cubicTo(7, 6.5, 9.5, 4, 13, 4);
    bell.cubicTo(16.5, 4, 19, 6.5, 19, 11);
    bell.cubicTo(19, 14, 19, 17, 21, 19);
    bell.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Grey);
    p.drawPath(bell);
    p.drawEllipse(QRectF(10.5, 19.5, 5, 3.5));
    p.drawEllipse(QRectF(11.5, 2, 3, 3));
}

// The number's background: a red pill, stretched by its middle column.
void numberArea(QPainter &p)
{
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Red);
    // The pen is 1 wide, so the inset of 0.5 keeps the border exactly inside the 14 by 14 picture.
    // The radius is half of 13, which makes the ends full half circles.
    p.drawRoundedRect(QRectF(0.5, 0.5, 13, 13), 6.5, 6.5);
}

// Three quarters of a white ring; it turns.
void whiteLoader(QPainter &p)
{
    p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree, counter-clockwise from three o'clock: the arc starts
    // at the top and leaves the upper right quarter open. Its centre is (6, 6), the picture's own,
    // so the ring turns without wobbling.
    p.drawArc(QRectF(1.5, 1.5, 9, 9), 90 * 16, 270 * 16);
}

// A map pin with a hole, in the colour given.
void locationPin(QPainter &p, const QColor &colour)
{
    QPainterPath pin;
    pin.moveTo(11, 21);
    pin.cubicTo(5, 14, 4, 11, 4, 8.5);
    // The arc starts at (4, 8.5), where the curve before it ends, and the negative sweep takes it
    // clockwise over the top to (18, 8.5). Another start angle would add a joining line.
    pin.arcTo(QRectF(4, 1.5, 14, 14), 180, -180);
    pin.cubicTo(18, 11, 17, 14, 11, 21);
    pin.addEllipse(QPointF(11, 8.5), 2.8, 2.8);
    // The circle lies inside the pin, so under this rule it is left unpainted and the background
    // shows through.
    pin.setFillRule(Qt::OddEvenFill);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(pin);
}

// A telephone handset, in the colour given.
void phoneHandset(QPainter &p, const QColor &colour)
{
    p.setPen(QPen(colour, 4.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath handset;
    handset.moveTo(6, 4);
    handset.cubicTo(2, 8, 8, 17, 17, 18);
    p.drawPath(handset);
    // Short, thicker strokes over both ends of the curve form the earpiece and the mouthpiece.
    p.setPen(QPen(colour, 5.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5, 4), QPointF(8, 6.5));
    p.drawLine(QPointF(15.5, 15), QPointF(18, 18));
}

} // namespace

int main(int argc, char **argv)
{
    imagedrawing::Tool tool(argc, argv);
    if (!tool.ready())
        return 2;

    // Each draw runs even if an earlier one failed; a single false turns the exit code into 1.
    bool ok = true;
    ok &= draw("Notification_icon", { 26, 26 }, notificationIcon);
    ok &= draw("Error_icon", { 26, 26 }, [](QPainter &p) { exclamationDisc(p, Red, 26); });
    ok &= draw("Notification_icon_number_area", { 14, 14 }, numberArea);
    ok &= draw("noti-loader-white", { 12, 12 }, whiteLoader);
    ok &= draw("Location_icon", { 22, 22 }, [](QPainter &p) { locationPin(p, QColor(59, 130, 204)); });
    ok &= draw("Location_icon-Pressed", { 22, 22 }, [](QPainter &p) { locationPin(p, Qt::white); });
    ok &= draw("Phone_icon", { 22, 22 }, [](QPainter &p) { phoneHandset(p, QColor(59, 130, 204)); });
    ok &= draw("Phone_icon-Pressed", { 22, 22 }, [](QPainter &p) { phoneHandset(p, Qt::white); });
    return ok ? 0 : 1;
}
