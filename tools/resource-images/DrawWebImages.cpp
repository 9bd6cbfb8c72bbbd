// Draws the images of the web browser (home row and button, toolbar buttons, the lock, the
// warning of the error page) into a folder as "<name>@2x.png": tools/draw-resource-images.sh.
#include "ImageDrawing.h"

#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainterPath>

#include <cstdio>

namespace {

using namespace imagedrawing;

// A globe: a circle with a meridian and two parallels.
void globe(QPainter &p, QPointF centre, qreal radius, const QColor &ink)
{
    // Line width follows the radius, so small and large globes keep the same look: about 1.6 at
    // radius 11 and 3.7 at 26. Half of it lies outside the circle, so the canvas needs some room
    // beyond the radius.
    p.setPen(QPen(ink, radius / 7));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, radius, radius);
    // A narrow ellipse of full height, touching the circle at its top and bottom.
    p.drawEllipse(centre, radius * 0.45, radius);
    p.drawLine(QPointF(centre.x() - radius, centre.y()), QPointF(centre.x() + radius, centre.y()));
    p.drawLine(QPointF(centre.x(), centre.y() - radius), QPointF(centre.x(), centre.y() + radius));
}

// Coordinates are fixed for a 22-unit canvas. The two directions mirror each other about x = 11:
// the point at 7 becomes 15, and the ends at 14 become 8.
void chevron(QPainter &p, bool left, const QColor &ink)
{
    p.setPen(QPen(ink, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (left)
        p.drawPolyline(QPolygonF({ QPointF(14, 4), QPointF(7, 11), QPointF(14, 18) }));
    else
        p.drawPolyline(QPolygonF({ QPointF(8, 4), QPointF(15, 11), QPointF(8, 18) }));
}

void reload(QPainter &p, const QColor &ink)
{
    p.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt takes arc angles in sixteenths of a degree. The arc starts at 60 degrees and runs
    // counter-clockwise for 290, leaving a gap of 70 at the upper right. The arrowhead covers its
    // start near (13, 4.8) and points into the gap.
    p.drawArc(QRectF(4, 4, 12, 12), 60 * 16, 290 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPolygon(QPolygonF({ QPointF(11, 1.5), QPointF(16, 4.5), QPointF(11, 7.5) }));
}

} // namespace

int main(int argc, char **argv)
{
    imagedrawing::Tool tool(argc, argv);
    if (!tool.ready())
        return 2;

    bool ok = true;
    ok &= draw("Main_menu_web_icon", { 30, 30 }, [](QPainter &p) { globe(p, QPointF(15, 15), 11, Blue); });
    ok &= draw("Main_menu_web_icon_pressed", { 30, 30 }, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Blue);
        p.drawEllipse(QPointF(15, 15), 13, 13);
        // Drawn after the disc so the white lines show on the blue. Radius 10 plus half the line
        // width stays inside the disc's 13.
        globe(p, QPointF(15, 15), 10, Qt::white);
    });
    for (const bool pressed : { false, true }) {
        ok &= draw(pressed ? "Homescreen-button-web-pressed" : "Homescreen-button-web-normal", { 100, 100 },
            [pressed](QPainter &p) {
                p.setPen(Qt::NoPen);
                p.setBrush(pressed ? Green.darker(130) : Green);
                p.drawRoundedRect(QRectF(4, 4, 92, 92), 20, 20);
                globe(p, QPointF(50, 50), 26, pressed ? LightGrey : Qt::white);
            });
    }
    // One row per image, so name, direction and colour stay together; pressed arrows are darker
    // and disabled ones grey.
    const struct
    {
        const char *name;
        bool left;
        QColor ink;
    } arrows[] = {
        { "browser-toolbar-back-normal", true, Blue },
        { "browser-toolbar-back-pressed", true, Blue.darker(140) },
        { "browser-toolbar-back-disabled", true, LightGrey },
        { "browser-toolbar-forward-normal", false, Blue },
        { "browser-toolbar-forward-pressed", false, Blue.darker(140) },
        { "browser-toolbar-forward-disabled", false, LightGrey },
    };
    for (const auto &a : arrows)
        ok &= draw(a.name, { 22, 22 }, [a](QPainter &p) { chevron(p, a.left, a.ink); });
    // Despite the image names, both states show the reload arrow.
    ok &= draw("browser-toolbar-search-btn-normal", { 20, 20 }, [](QPainter &p) { reload(p, Grey); });
    ok &= draw("browser-toolbar-search-btn-pressed", { 20, 20 }, [](QPainter &p) { reload(p, Black); });
    ok &= draw("Stop", { 20, 20 }, [](QPainter &p) {
        p.setPen(QPen(Grey, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 6), QPointF(14, 14));
        p.drawLine(QPointF(14, 6), QPointF(6, 14));
    });
    ok &= draw("Browser_lock", { 16, 20 }, [](QPainter &p) {
        p.setPen(QPen(Black, 1.6));
        p.setBrush(Qt::NoBrush);
        // A corner radius of half the width makes the shackle's top a half circle. The body comes
        // afterwards and hides the loop's lower end, from y 9 down.
        p.drawRoundedRect(QRectF(4.5, 3, 7, 9), 3.5, 3.5);
        p.setPen(Qt::NoPen);
        p.setBrush(Black);
        p.drawRoundedRect(QRectF(2.5, 9, 11, 8), 1.5, 1.5);
    });
    ok &= draw("brower_warning", { 64, 58 }, [](QPainter &p) {
        QPainterPath sign;
        sign.moveTo(32, 4);
        sign.lineTo(60, 54);
        sign.lineTo(4, 54);
        sign.closeSubpath();
        p.setPen(QPen(Orange, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Orange.lighter(170));
        p.drawPath(sign);
        p.setPen(QPen(Orange.darker(120), 4.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(32, 22), QPointF(32, 38));
        // With a round cap, a single point is painted as a disc as wide as the pen, 4.5 units,
        // which forms the dot of the exclamation mark.
        p.drawPoint(QPointF(32, 46));
    });
    return ok ? 0 : 1;
}
