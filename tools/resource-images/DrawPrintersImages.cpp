// Draws the images of the printers screens: status dots, type icons, swipe-button icons, badges,
// the search field's lens and borders and the tablet home printer card.
#include "ImageDrawing.h"

#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainterPath>

using namespace imagedrawing;

namespace {

// Draws the small pictures of the printer lists: status dot, connection signs, action icons,
// search field parts and cards. The helpers paint one shape each in fixed coordinates and take
// colours as arguments, so that the normal, selected and disabled versions differ only in the
// colour main() passes. main() pairs each file name with a size and a painting callback; the size
// has to suit the helper's fixed coordinates. Failures are gathered in one flag and reported by
// the exit code, without stopping the images that follow.
void dot(QPainter &p, const QColor &color)
{
    // The gradient is centred at 6, 5 while the disc's centre is 8, 8, which puts the light spot
    // at the upper left and makes the dot look domed.
    QRadialGradient gradient(QPointF(6, 5), 10);
    gradient.setColorAt(0, color.lighter(150));
    gradient.setColorAt(1, color);
    p.setPen(QPen(color.darker(130), 1));
    p.setBrush(gradient);
    p.drawEllipse(QRectF(2, 2, 12, 12));
}

// Three arcs over a point: a wireless sign.
void wireless(QPainter &p, const QColor &color)
{
    p.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const QPointF base(9, 13);
    // Each arc is cut from a circle round the same base point and covers the 90 degrees from 45 to
    // 135, the part straight above it. The largest radius, 10.5, reaches up to y 2.5, so it still
    // fits the 16-point height.
    for (qreal r : { 3.5, 7.0, 10.5 })
        p.drawArc(QRectF(base.x() - r, base.y() - r, 2 * r, 2 * r), 45 * 16, 90 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(base, 1.6, 1.6);
}

// A cloud.
void cloud(QPainter &p, const QColor &color, qreal scale = 1)
{
    p.save();
    // The scale is undone by the restore at the end, so a caller can go on drawing in its own
    // units, as add-orvio-icon does with the plus it puts on a cloud enlarged 1.3 times.
    p.scale(scale, scale);
    QPainterPath path;
    path.addEllipse(QRectF(2, 7, 8, 7));
    path.addEllipse(QRectF(5, 3, 9, 9));
    path.addEllipse(QRectF(10, 6, 7, 8));
    path.addRect(QRectF(5, 10, 9, 4));
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(path.simplified());
    p.restore();
}

void tick(QPainter &p, const QColor &color, qreal width)
{
    // A polyline is never filled, so the brush doesn't matter here and only the pen is set.
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF { QPointF(2, 8), QPointF(5.5, 11.5), QPointF(12, 3) });
}

void smallPrinter(QPainter &p, const QColor &body, const QColor &paper)
{
    // The order makes the layers: the upper sheet is drawn first and the body covers its lower
    // edge, then the lower sheet is drawn over the body as if coming out of it. The pen set here
    // outlines all three.
    p.setPen(QPen(body.darker(140), 1));
    p.setBrush(paper);
    p.drawRect(QRectF(5, 2, 8, 5));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(2, 6, 14, 7), 2, 2);
    p.setBrush(paper);
    p.drawRect(QRectF(5, 11, 8, 5));
}

} // namespace

int main(int argc, char **argv)
{
    imagedrawing::Tool tool(argc, argv);
    if (!tool.ready())
        return 2;

    bool ok = true;
    ok &= draw("Bubble_grey", { 16, 16 }, [](QPainter &p) { dot(p, LightGrey.darker(115)); });
    ok &= draw("tick", { 14, 14 }, [](QPainter &p) { tick(p, Blue, 2.2); });
    ok &= draw("icon-wireless-normal", { 18, 16 }, [](QPainter &p) { wireless(p, Grey); });
    ok &= draw("icon-wireless-selected", { 18, 16 }, [](QPainter &p) { wireless(p, Blue); });
    ok &= draw("icon-wireless-disabled", { 18, 16 }, [](QPainter &p) { wireless(p, LightGrey); });
    ok &= draw("icon-orvio-normal", { 19, 16 }, [](QPainter &p) { cloud(p, Grey); });
    ok &= draw("icon-orvio-selected", { 19, 16 }, [](QPainter &p) { cloud(p, Blue); });
    ok &= draw("icon-orvio-disabled", { 19, 16 }, [](QPainter &p) { cloud(p, LightGrey); });
    ok &= draw("add-orvio-icon", { 28, 24 }, [](QPainter &p) {
        cloud(p, Qt::white, 1.3);
        // The plus comes after the cloud, since blue strokes drawn first would be covered by the
        // white shape.
        p.setPen(QPen(Blue, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 10), QPointF(12, 17));
        p.drawLine(QPointF(8.5, 13.5), QPointF(15.5, 13.5));
    });
    ok &= draw("add-name-icon", { 24, 24 }, [](QPainter &p) {
        p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(3, 6, 18, 12), 2, 2);
        p.drawLine(QPointF(7, 10), QPointF(17, 10));
        p.drawLine(QPointF(7, 14), QPointF(13, 14));
    });
    ok &= draw("delete-printer-icon", { 24, 24 }, [](QPainter &p) {
        p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(5, 7), QPointF(19, 7));
        p.drawLine(QPointF(10, 4), QPointF(14, 4));
        // The polyline is left open at the top, where the lid's line at y 7 closes the bin.
        p.drawPolyline(QPolygonF { QPointF(7, 7), QPointF(8, 20), QPointF(16, 20), QPointF(17, 7) });
        p.drawLine(QPointF(10.5, 10), QPointF(10.5, 17));
        p.drawLine(QPointF(13.5, 10), QPointF(13.5, 17));
    });
    ok &= draw("color-printer-icon", { 18, 18 }, [](QPainter &p) {
        smallPrinter(p, Grey, Qt::white);
        p.setPen(Qt::NoPen);
        // Three stripes 2.5 wide start at 5.5, 8 and 10.5 and end at 13, inside the lower sheet
        // that smallPrinter() has just drawn. The black and white icon fills the same 7.5 points
        // with one bar.
        const QColor inks[] = { QColor(0, 174, 239), QColor(236, 0, 140), QColor(255, 221, 0) };
        for (int i = 0; i < 3; ++i) {
            p.setBrush(inks[i]);
            p.drawRect(QRectF(5.5 + i * 2.5, 12, 2.5, 3.5));
        }
    });
    ok &= draw("bw-printer-icon", { 18, 18 }, [](QPainter &p) {
        smallPrinter(p, Grey, Qt::white);
        p.setPen(Qt::NoPen);
        p.setBrush(Black);
        p.drawRect(QRectF(5.5, 12, 7.5, 3.5));
    });
    ok &= draw("Search_lens", { 14, 14 }, [](QPainter &p) {
        p.setPen(QPen(Grey, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(2, 2, 7.5, 7.5));
        p.drawLine(QPointF(8.5, 8.5), QPointF(12, 12));
    });
    ok &= draw("printers-list-search-bar-single-border", { 4, 8 }, [](QPainter &p) {
        p.fillRect(QRectF(0, 0, 4, 8), QColor(247, 247, 247));
        p.fillRect(QRectF(0, 7, 4, 1), LightGrey);
    });
    ok &= draw("printers-list-search-bar-double-border", { 4, 8 }, [](QPainter &p) {
        p.fillRect(QRectF(0, 0, 4, 8), QColor(247, 247, 247));
        p.fillRect(QRectF(0, 0, 4, 1), LightGrey);
        p.fillRect(QRectF(0, 7, 4, 1), LightGrey);
    });
    // Returns a painting function for the given fill. The inner lambda must hold the colour by
    // value, because it is called after this outer call has returned and its parameter is gone.
    auto card = [](const QColor &fill) {
        return [fill](QPainter &p) {
            p.setPen(QPen(LightGrey, 1));
            p.setBrush(fill);
            p.drawRoundedRect(QRectF(0.5, 0.5, 23, 23), 6, 6);
        };
    };
    // The print-locations list's bar button: a folded map, and a bulleted list.
    ok &= draw("Map", { 22, 22 }, [](QPainter &p) {
        p.setPen(QPen(Blue, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        // The outline's upper and lower edges zigzag at x 8 and 14, and the two lines below join
        // those corners, which makes the sheet look folded in three.
        p.drawPolygon(QPolygonF { QPointF(2, 5), QPointF(8, 3), QPointF(14, 5), QPointF(20, 3), QPointF(20, 17),
            QPointF(14, 19), QPointF(8, 17), QPointF(2, 19) });
        p.drawLine(QPointF(8, 3), QPointF(8, 17));
        p.drawLine(QPointF(14, 5), QPointF(14, 19));
    });
    ok &= draw("List", { 22, 22 }, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Blue);
        for (qreal y : { 5.0, 11.0, 17.0 }) {
            p.drawEllipse(QPointF(4, y), 1.6, 1.6);
            p.drawRoundedRect(QRectF(8, y - 1, 12, 2), 1, 1);
        }
    });
    ok &= draw("Home_printer_cell_background_normal", { 24, 24 }, card(Qt::white));
    ok &= draw("Home_printer_cell_background_pressed", { 24, 24 }, card(Blue));
    // The tablet printers sheet's add button: a blue plus in a ring.
    ok &= draw("add-icon", { 30, 30 }, [](QPainter &p) {
        p.setPen(QPen(Blue, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(3, 3, 24, 24));
        p.setPen(QPen(Blue, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(15, 9.5), QPointF(15, 20.5));
        p.drawLine(QPointF(9.5, 15), QPointF(20.5, 15));
    });
    // The printer info button's print button while the button is highlighted.
    ok &= draw("Button_white_normal", { 21, 40 }, [](QPainter &p) {
        p.setPen(QPen(LightGrey, 1));
        p.setBrush(Qt::white);
        // The half-point inset keeps the one-point outline inside the image, since a stroke
        // spreads half its width to both sides of its path.
        p.drawRoundedRect(QRectF(0.5, 0.5, 20, 39), 6, 6);
    });
    return ok ? 0 : 1;
}
