// Draws the images of the parental lock, consent, information, what's-new and companion-app
// screens into a folder as "<name>@2x.png": tools/draw-resource-images.sh.
#include "ImageDrawing.h"

#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cstdio>

namespace {

using namespace imagedrawing;

// Fills the rectangle with a purely vertical gradient, since both gradient points share the left
// edge. The painter is not saved and restored, so callers get it back with no pen and the gradient
// as brush; several drawings below rely on that missing pen for shapes without outline.
void roundedTile(QPainter &p, QRectF rect, const QColor &top, const QColor &bottom, qreal radius)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawRoundedRect(rect, radius, radius);
}

// A small sheet coming out of a printer front.
void printedSheet(QPainter &p, QPointF origin, qreal scale, const QColor &body)
{
    // The shapes use a fixed 40 x 36 space that origin and scale map onto the canvas. Saving and
    // restoring keeps that mapping, and the pen and brush set here, from leaking into the caller's
    // drawing.
    p.save();
    p.translate(origin);
    p.scale(scale, scale);
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawRoundedRect(QRectF(0, 10, 40, 16), 3, 3);
    // The two white pieces come after the body and overlap it, by 2 units at the top (10 to 12)
    // and 4 at the bottom (22 to 26), so the paper seems to pass through it.
    p.setBrush(Qt::white);
    p.drawRect(QRectF(8, 0, 24, 12));
    p.drawRect(QRectF(8, 22, 24, 14));
    p.setPen(QPen(LightGrey, 1.2));
    for (qreal y : { 27.0, 31.0 })
        p.drawLine(QPointF(12, y), QPointF(28, y));
    p.restore();
}

} // namespace

// Exits with 2 when the tool is not ready, before anything is drawn, with 1 when at least one
// image failed, and with 0 otherwise.
int main(int argc, char **argv)
{
    imagedrawing::Tool tool(argc, argv);
    if (!tool.ready())
        return 2;

    // Results are gathered with &=, which does not short-circuit: after a failed image the
    // remaining ones are still attempted, and the failure is kept for the exit code.
    bool ok = true;
    // PIN entry.
    ok &= draw("pin_box_background", { 44, 44 }, [](QPainter &p) {
        p.setPen(QPen(LightGrey, 1));
        p.setBrush(Qt::white);
        // A pen of width 1 is centred on the path, so the half-unit inset makes the outline cover
        // 0 to 1 and 43 to 44 and stay inside the canvas.
        p.drawRoundedRect(QRectF(0.5, 0.5, 43, 43), 6, 6);
    });
    ok &= draw("pin", { 14, 14 }, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Black);
        p.drawEllipse(QRectF(1, 1, 12, 12));
    });
    ok &= draw("pin_view_background", { 8, 8 }, [](QPainter &p) {
        p.fillRect(QRectF(0, 0, 8, 8), QColor(239, 239, 244));
        // The second dot is half a tile away in both directions, so copies laid edge to edge give
        // evenly staggered dots.
        p.fillRect(QRectF(0, 0, 1, 1), QColor(226, 226, 232));
        p.fillRect(QRectF(4, 4, 1, 1), QColor(226, 226, 232));
    });
    // Consent choice on tablets.
    ok &= draw("Checkmark_black", { 18, 18 }, [](QPainter &p) {
        p.setPen(QPen(Black, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({ QPointF(3, 9.5), QPointF(7.5, 14), QPointF(15, 4.5) }));
    });
    // Information screen.
    ok &= draw("InfoIcon", { 57, 57 }, [](QPainter &p) {
        roundedTile(p, QRectF(0, 0, 57, 57), Blue.lighter(125), Blue, 12);
        // The 40-wide sheet is centred by its left offset, (57 - 40) / 2 = 8.5. The body's alpha
        // of 90 lets the blue gradient show through.
        printedSheet(p, QPointF(8.5, 10), 1.0, QColor(255, 255, 255, 90));
    });
    ok &= draw("NQ Logo", { 64, 24 }, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Grey);
        // Two joined shapes, no lettering.
        p.drawRoundedRect(QRectF(2, 4, 16, 16), 3, 3);
        p.drawEllipse(QRectF(22, 4, 16, 16));
        p.setBrush(LightGrey);
        p.drawRoundedRect(QRectF(42, 9, 20, 6), 3, 3);
    });
    // What's new.
    ok &= draw("Whats-new-new-design", { 180, 120 }, [](QPainter &p) {
        roundedTile(p, QRectF(10, 6, 160, 108), QColor(245, 247, 250), QColor(228, 232, 238), 10);
        p.setBrush(Blue);
        p.drawRoundedRect(QRectF(10, 6, 160, 20), 10, 10);
        // Squares off the lower corners of the blue bar: this rectangle covers its lower half, y
        // 16 to 26, leaving only the top corners rounded like the card behind.
        p.drawRect(QRectF(10, 16, 160, 10));
        const QColor tiles[] = { Green, Orange, Purple, Red, Blue, Grey };
        for (int i = 0; i < 6; ++i) {
            p.setBrush(tiles[i]);
            // Three columns and two rows: i = 4 gives column 1, row 1, so its tile starts at (72,
            // 74). The last tile ends at (154, 102), within the card.
            p.drawRoundedRect(QRectF(26 + (i % 3) * 46, 38 + (i / 3) * 36, 36, 28), 6, 6);
        }
    });
    ok &= draw("Whats-new-photo-editing", { 180, 120 }, [](QPainter &p) {
        roundedTile(p, QRectF(30, 10, 120, 100), QColor(120, 180, 240), QColor(60, 140, 90), 4);
        p.setBrush(QColor(255, 214, 90));
        p.drawEllipse(QRectF(110, 22, 22, 22));
        p.setBrush(QColor(40, 110, 70));
        // Painted after the sun so that the ridge would cover it where they meet. The path starts
        // and ends on the tile's bottom edge, so closing it runs along that edge.
        QPainterPath hills;
        hills.moveTo(30, 110);
        hills.lineTo(70, 60);
        hills.lineTo(100, 90);
        hills.lineTo(125, 70);
        hills.lineTo(150, 110);
        hills.closeSubpath();
        p.drawPath(hills);
        // Crop corners.
        p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::SquareCap));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({ QPointF(44, 38), QPointF(44, 24), QPointF(58, 24) }));
        p.drawPolyline(QPolygonF({ QPointF(122, 96), QPointF(136, 96), QPointF(136, 82) }));
    });
    // Companion applications.
    ok &= draw("Tune-your-app-tonebridge-icon", { 57, 57 }, [](QPainter &p) {
        roundedTile(p, QRectF(0, 0, 57, 57), QColor(70, 70, 80), Black, 12);
        printedSheet(p, QPointF(8.5, 10), 1.0, Blue);
    });
    ok &= draw("Tune-your-app-refilla-icon", { 57, 57 }, [](QPainter &p) {
        roundedTile(p, QRectF(0, 0, 57, 57), QColor(255, 255, 255), QColor(232, 232, 238), 12);
        const QColor inks[] = { QColor(0, 174, 239), QColor(236, 0, 140), QColor(255, 221, 0), Black };
        for (int i = 0; i < 4; ++i) {
            p.setPen(Qt::NoPen);
            p.setBrush(inks[i]);
            // Bars 8 wide at a pitch of 10.5 leave gaps of 2.5; the last one spans 40.5 to 48.5,
            // which nearly balances the left margin of 9.
            p.drawRoundedRect(QRectF(9 + i * 10.5, 14, 8, 30), 3, 3);
        }
    });
    // Promotion panels beside the print progress: a card with room for the texts at the top and
    // the button at the bottom, the picture in between.
    const auto promoCard = [](QPainter &p) {
        roundedTile(p, QRectF(1, 1, 278, 318), QColor(252, 252, 253), QColor(234, 236, 240), 10);
        p.setPen(QPen(LightGrey, 1));
        p.setBrush(Qt::NoBrush);
        // The outline runs half a unit inside the tile, so its outer edge falls on the tile's own
        // edge: 1.5 + 277 + 0.5 = 279 = 1 + 278. The painter is left with a grey pen and no brush,
        // so callers set their own before filling shapes.
        p.drawRoundedRect(QRectF(1.5, 1.5, 277, 317), 10, 10);
    };
    ok &= draw("cross-promo-map", { 280, 320 }, [&](QPainter &p) {
        promoCard(p);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(214, 232, 214));
        p.drawRoundedRect(QRectF(42, 150, 196, 110), 6, 6);
        p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(50, 230), QPointF(230, 170));
        p.drawLine(QPointF(110, 155), QPointF(150, 255));
        p.setPen(Qt::NoPen);
        for (const QPointF &pin : { QPointF(90, 175), QPointF(175, 205), QPointF(200, 160) }) {
            QPainterPath marker;
            marker.moveTo(pin + QPointF(0, 22));
            // Angles are in degrees, counter-clockwise from three o'clock. The path goes from the
            // tip to the arc's start at the lower right, sweeps 300 degrees over the top to the
            // lower left, and closes back to the tip. For the pin at (90, 175) the tip is (90,
            // 197) and the arc runs from about (95, 183.7) to (85, 183.7).
            marker.arcTo(QRectF(pin.x() - 10, pin.y() - 10, 20, 20), -60, 300);
            marker.closeSubpath();
            p.setBrush(Red);
            p.drawPath(marker);
            p.setBrush(Qt::white);
            p.drawEllipse(pin, 4, 4);
        }
    });
    ok &= draw("cross-promo-scan", { 280, 320 }, [&](QPainter &p) {
        promoCard(p);
        // A scanner lid over a glowing sheet.
        roundedTile(p, QRectF(60, 185, 160, 50), QColor(90, 90, 100), Black, 8);
        // The tile call left no pen, so this translucent strip has no outline. The white sheet is
        // drawn after it and covers its top 2 units.
        p.setBrush(QColor(120, 200, 255, 160));
        p.drawRect(QRectF(70, 178, 140, 6));
        p.setBrush(Qt::white);
        p.setPen(QPen(LightGrey, 1));
        p.drawRect(QRectF(100, 140, 80, 40));
        p.setPen(QPen(LightGrey, 2));
        for (qreal y : { 152.0, 160.0, 168.0 })
            p.drawLine(QPointF(110, y), QPointF(170, y));
    });
    ok &= draw("cross-promo-ink", { 280, 320 }, [&](QPainter &p) {
        promoCard(p);
        const QColor inks[] = { QColor(0, 174, 239), QColor(236, 0, 140), QColor(255, 221, 0), Black };
        // Paired with inks by index; both arrays need as many entries as the loop has steps.
        const qreal levels[] = { 0.8, 0.15, 0.6, 0.4 };
        for (int i = 0; i < 4; ++i) {
            const QRectF cartridge(62 + i * 42, 160, 30, 96);
            p.setPen(QPen(LightGrey, 1.5));
            p.setBrush(Qt::white);
            p.drawRoundedRect(cartridge, 5, 5);
            p.setPen(Qt::NoPen);
            p.setBrush(inks[i]);
            // The fill keeps 3 units clear of the cartridge at top and bottom, so a level of 1
            // would be 96 - 6 = 90 high and 0.8 gives 72. It is measured up from the bottom: that
            // fill spans y 181 to 253.
            const qreal height = (cartridge.height() - 6) * levels[i];
            p.drawRoundedRect(QRectF(cartridge.left() + 3, cartridge.bottom() - 3 - height, cartridge.width() - 6, height), 3, 3);
        }
    });
    // Tablet panels fill a 480 x 260 container and place their picture at (-2, -2): the texts and
    // the button take the left half (the locations panel centres its texts at the top), the
    // picture the rest.
    const auto promoStrip = [](QPainter &p) {
        // The card starts at (2, 2) because the picture is placed at (-2, -2): the two cancel out
        // and the card lands on the container's origin. A change to either offset needs the same
        // change in the other.
        roundedTile(p, QRectF(2, 2, 480, 260), QColor(252, 252, 253), QColor(234, 236, 240), 5);
        p.setPen(QPen(LightGrey, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(2.5, 2.5, 479, 259), 5, 5);
    };
    ok &= draw("cross-promo-map~ipad", { 484, 264 }, [&](QPainter &p) {
        promoStrip(p);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(214, 232, 214));
        p.drawRoundedRect(QRectF(92, 128, 300, 112), 6, 6);
        p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(100, 215), QPointF(384, 150));
        p.drawLine(QPointF(190, 132), QPointF(240, 236));
        p.setPen(Qt::NoPen);
        for (const QPointF &pin : { QPointF(150, 160), QPointF(265, 195), QPointF(340, 150) }) {
            QPainterPath marker;
            marker.moveTo(pin + QPointF(0, 22));
            // The same pin outline as on the narrow map, with the tip 22 below the centre: (150,
            // 160) points at (150, 182).
            marker.arcTo(QRectF(pin.x() - 10, pin.y() - 10, 20, 20), -60, 300);
            marker.closeSubpath();
            p.setBrush(Red);
            p.drawPath(marker);
            p.setBrush(Qt::white);
            p.drawEllipse(pin, 4, 4);
        }
    });
    ok &= draw("cross-promo-scan~ipad", { 484, 264 }, [&](QPainter &p) {
        promoStrip(p);
        // This lid, like the glow and sheet above it, stays right of the middle at x 242, which
        // keeps the left half free for the texts.
        roundedTile(p, QRectF(280, 140, 170, 54), QColor(90, 90, 100), Black, 8);
        p.setBrush(QColor(120, 200, 255, 160));
        p.drawRect(QRectF(290, 133, 150, 6));
        p.setBrush(Qt::white);
        p.setPen(QPen(LightGrey, 1));
        p.drawRect(QRectF(320, 70, 90, 60));
        p.setPen(QPen(LightGrey, 2));
        for (qreal y : { 84.0, 94.0, 104.0, 114.0 })
            p.drawLine(QPointF(330, y), QPointF(400, y));
    });
    ok &= draw("cross-promo-ink~ipad", { 484, 264 }, [&](QPainter &p) {
        promoStrip(p);
        const QColor inks[] = { QColor(0, 174, 239), QColor(236, 0, 140), QColor(255, 221, 0), Black };
        const qreal levels[] = { 0.8, 0.15, 0.6, 0.4 };
        for (int i = 0; i < 4; ++i) {
            const QRectF cartridge(282 + i * 44, 70, 30, 120);
            p.setPen(QPen(LightGrey, 1.5));
            p.setBrush(Qt::white);
            p.drawRoundedRect(cartridge, 5, 5);
            p.setPen(Qt::NoPen);
            p.setBrush(inks[i]);
            // The taller cartridge leaves 114 units to fill, so 0.15 gives 17.1 and 0.8 gives
            // 91.2.
            const qreal height = (cartridge.height() - 6) * levels[i];
            p.drawRoundedRect(QRectF(cartridge.left() + 3, cartridge.bottom() - 3 - height, cartridge.width() - 6, height), 3, 3);
        }
    });
    return ok ? 0 : 1;
}
