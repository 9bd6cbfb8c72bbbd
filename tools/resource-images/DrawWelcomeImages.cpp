// Draws the pictures of the welcome pages into a folder as "<name>@2x.png", at the sizes the pages
// place them: a phone and a tablet, document icons, a street map and the pins dropped on it.
#include "ImageDrawing.h"

#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRadialGradient>

#include <cstdio>
#include <functional>

namespace {

using namespace imagedrawing;

// A sheet with a folded corner, a coloured band with the file kind, and text lines.
void documentIcon(QPainter &p, QSizeF size, const QColor &color, const char *kind)
{
    // The one-point outline is centred on its path, so the inset of 0.75 keeps its outer half
    // inside the image instead of cut off at the border.
    const QRectF sheet(0.75, 0.75, size.width() - 1.5, size.height() - 1.5);
    // The fold follows the width alone and is used both across and down, which makes the corner's
    // diagonal run at 45 degrees whatever the height.
    const qreal fold = size.width() * 0.28;
    QPainterPath outline;
    outline.moveTo(sheet.topLeft());
    outline.lineTo(sheet.right() - fold, sheet.top());
    outline.lineTo(sheet.right(), sheet.top() + fold);
    outline.lineTo(sheet.bottomRight());
    outline.lineTo(sheet.bottomLeft());
    outline.closeSubpath();
    p.setPen(QPen(LightGrey.darker(115), 1));
    p.setBrush(Qt::white);
    p.drawPath(outline);
    QPainterPath corner;
    corner.moveTo(sheet.right() - fold, sheet.top());
    corner.lineTo(sheet.right() - fold, sheet.top() + fold);
    corner.lineTo(sheet.right(), sheet.top() + fold);
    corner.closeSubpath();
    p.setBrush(LightGrey);
    p.drawPath(corner);

    const qreal margin = size.width() * 0.16;
    p.setPen(QPen(LightGrey, std::max<qreal>(1, size.width() / 24), Qt::SolidLine, Qt::RoundCap));
    // Text lines start 3 points under the fold and stop at 58% of the sheet's bottom, above the
    // band. At 34 by 45 they begin near 13.3, step by 4.5 and must stay under about 25.7, which
    // gives three lines; the band starts near 28.
    for (qreal y = sheet.top() + fold + 3; y < sheet.bottom() * 0.58; y += size.height() / 10)
        p.drawLine(QPointF(sheet.left() + margin, y), QPointF(sheet.right() - margin, y));

    // A null kind means a sheet without a band, and the colour passed along is then not used.
    if (kind) {
        // Adding back the inset of 0.75 starts the band at x = 0, so it sticks out slightly past
        // the sheet's left edge.
        const QRectF band(
            sheet.left() - 0.75, sheet.bottom() - size.height() * 0.36, size.width() * 0.82, size.height() * 0.24);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(band, 1.5, 1.5);
        QFont font;
        font.setBold(true);
        // Sized in the painter's units, so the label grows with the band and with the painter's
        // scale. A 45-point icon has a band 10.8 high, and 7.776 is cut to 7.
        font.setPixelSize(int(band.height() * 0.72));
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(band, Qt::AlignCenter, QString::fromLatin1(kind));
    }
}

// A picture document: a sheet with a landscape (sky, sun and hills) on it.
void pictureIcon(QPainter &p, QSizeF size)
{
    // The sheet goes first because the landscape is painted over it and covers most of its text
    // lines.
    documentIcon(p, size, Blue, nullptr);
    const QRectF frame(size.width() * 0.14, size.height() * 0.36, size.width() * 0.72, size.height() * 0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 190, 245));
    p.drawRect(frame);
    p.setBrush(QColor(255, 204, 0));
    p.drawEllipse(QPointF(frame.right() - frame.width() * 0.25, frame.top() + frame.height() * 0.28),
        frame.width() * 0.11, frame.width() * 0.11);
    // Drawn after the sky and sun, closing along the frame's bottom edge so the green fills
    // everything below the ridge.
    QPainterPath hills;
    hills.moveTo(frame.bottomLeft());
    hills.lineTo(frame.left() + frame.width() * 0.35, frame.top() + frame.height() * 0.45);
    hills.lineTo(frame.left() + frame.width() * 0.6, frame.top() + frame.height() * 0.75);
    hills.lineTo(frame.left() + frame.width() * 0.78, frame.top() + frame.height() * 0.55);
    hills.lineTo(frame.bottomRight());
    hills.closeSubpath();
    p.setBrush(Green);
    p.drawPath(hills);
}

// A device seen from the front: dark body, light screen with a document on it, a home button.
void device(QPainter &p, QSizeF size, qreal radius, qreal side, qreal top, qreal bottom)
{
    const QRectF body(1, 1, size.width() - 2, size.height() - 2);
    QLinearGradient shade(0, 0, size.width(), 0);
    shade.setColorAt(0, Black.lighter(130));
    shade.setColorAt(1, Black);
    p.setPen(QPen(Black.darker(150), 1));
    p.setBrush(shade);
    p.drawRoundedRect(body, radius, radius);
    // The screen is what the borders leave of the body. For the phone, a body of 100 by 212 with
    // borders 6, 28 and 30 leaves 88 by 154, starting at (7, 29).
    const QRectF screen(body.left() + side, body.top() + top, body.width() - 2 * side, body.height() - top - bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(236, 244, 252));
    p.drawRect(screen);
    p.setBrush(QColor(49, 148, 212));
    p.drawRect(QRectF(screen.left(), screen.top(), screen.width(), screen.height() * 0.08));
    const QSizeF page(screen.width() * 0.6, screen.height() * 0.55);
    // documentIcon() draws from the origin, so the origin is moved to the page's corner. Restoring
    // it puts the button below back into the device's coordinates.
    p.save();
    p.translate(screen.center().x() - page.width() / 2, screen.top() + screen.height() * 0.18);
    documentIcon(p, page, Blue, nullptr);
    p.restore();
    p.setPen(QPen(Grey, 1));
    p.setBrush(Black.darker(120));
    // The button takes 55% of the bottom border but at most 14 points; borders of 30 and 26 would
    // give 16.5 and 14.3, so both end at 14.
    const qreal button = std::min(bottom * 0.55, 14.0);
    p.drawEllipse(QPointF(body.center().x(), body.bottom() - bottom / 2), button / 2, button / 2);
}

// A few streets, a park and a river on a light ground, with rounded corners.
void map(QPainter &p, QSizeF size)
{
    // Only the ground, clip and border follow the size. The park, river and streets have fixed
    // coordinates laid out for 300 by 133, so another size needs them changed too.
    const QRectF area(0.5, 0.5, size.width() - 1, size.height() - 1);
    QPainterPath clip;
    clip.addRoundedRect(area, 8, 8);
    p.setClipPath(clip);
    p.fillRect(area, QColor(242, 239, 230));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(196, 226, 180));
    p.drawRoundedRect(QRectF(190, 12, 70, 44), 6, 6);
    QPainterPath river;
    // The lower bank is the upper one moved down by 16 and traced backwards, with its control
    // points in reverse order, so the river keeps the same height all along.
    river.moveTo(0, 104);
    river.cubicTo(80, 86, 150, 130, 300, 96);
    river.lineTo(300, 112);
    river.cubicTo(150, 146, 80, 102, 0, 120);
    river.closeSubpath();
    p.setBrush(QColor(166, 207, 240));
    p.drawPath(river);
    // Streets come after the park and river so that they cross over them; the wide ones are drawn
    // before the narrow ones.
    p.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(0, 40), QPointF(300, 64));
    p.drawLine(QPointF(70, 0), QPointF(110, 133));
    p.drawLine(QPointF(170, 0), QPointF(160, 133));
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(0, 78), QPointF(300, 20));
    p.drawLine(QPointF(230, 60), QPointF(270, 133));
    // Clipping ends before the border is drawn, since the clip runs along the middle of that line
    // and would cut away its outer half.
    p.setClipping(false);
    p.setPen(QPen(LightGrey.darker(110), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(area, 8, 8);
}

// A map pin: a round head with a white disc for the symbol, narrowing to its tip at the bottom.
void pin(QPainter &p, const QColor &color, const std::function<void(QPainter &, QPointF)> &symbol)
{
    // The pin is laid out for an image of 39 by 65: the head spans x from 2 to 37 and the tip lies
    // at y = 64.
    const QPointF centre(19.5, 19);
    const qreal radius = 17.5;
    QPainterPath shape;
    shape.moveTo(19.5, 64);
    shape.cubicTo(17, 50, 5, 36, centre.x() - radius, centre.y() + 2);
    // Angles are in degrees, counterclockwise from three o'clock. Starting at 186, just below the
    // left side, the negative sweep of 192 runs clockwise over the top to -6, just below the right
    // side, where the second curve leads back to the tip.
    shape.arcTo(QRectF(centre.x() - radius, centre.y() - radius, radius * 2, radius * 2), 186, -192);
    shape.cubicTo(34, 36, 22, 50, 19.5, 64);
    shape.closeSubpath();
    QLinearGradient shade(0, 0, 39, 0);
    shade.setColorAt(0, color.lighter(120));
    shade.setColorAt(1, color.darker(110));
    p.setPen(QPen(color.darker(140), 1));
    p.setBrush(shade);
    p.drawPath(shape);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(centre, 12.5, 12.5);
    // Symbols rely on this pen and brush: they start with both in the darkened pin colour and may
    // change them freely, as nothing is drawn afterwards. They should stay within 12.5 of the
    // centre to remain on the white disc.
    p.setPen(QPen(color.darker(115), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(color.darker(115));
    symbol(p, centre);
}

void bedSymbol(QPainter &p, QPointF c)
{
    p.setBrush(Qt::NoBrush);
    p.drawLine(c + QPointF(-8, -5), c + QPointF(-8, 6));
    p.drawLine(c + QPointF(-8, 2), c + QPointF(8, 2));
    p.drawLine(c + QPointF(8, -1), c + QPointF(8, 6));
    p.drawRoundedRect(QRectF(c + QPointF(-2, -3), QSizeF(10, 4)), 1.5, 1.5);
    // The brush was switched off for the outlined shape above, so the colour is taken back from
    // the pen that pin() set.
    p.setBrush(p.pen().color());
    p.drawEllipse(c + QPointF(-4.5, -2), 2, 2);
}

// Three overlapping shapes whose order matters: the body covers the lower edge of the upper sheet,
// and the last sheet lies over the body.
void printerSymbol(QPainter &p, QPointF c)
{
    p.setBrush(Qt::white);
    p.drawRect(QRectF(c + QPointF(-4.5, -8), QSizeF(9, 5)));
    p.setBrush(p.pen().color());
    p.drawRoundedRect(QRectF(c + QPointF(-8, -3.5), QSizeF(16, 8)), 1.5, 1.5);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(c + QPointF(-4.5, 2), QSizeF(9, 6)));
}

void planeSymbol(QPainter &p, QPointF c)
{
    QPainterPath plane;
    plane.moveTo(c + QPointF(0, -9));
    plane.lineTo(c + QPointF(1.5, -3));
    plane.lineTo(c + QPointF(9, 2));
    plane.lineTo(c + QPointF(1.5, 0.5));
    plane.lineTo(c + QPointF(1.2, 6));
    plane.lineTo(c + QPointF(4, 8.5));
    plane.lineTo(c + QPointF(-4, 8.5));
    plane.lineTo(c + QPointF(-1.2, 6));
    plane.lineTo(c + QPointF(-1.5, 0.5));
    plane.lineTo(c + QPointF(-9, 2));
    plane.lineTo(c + QPointF(-1.5, -3));
    plane.closeSubpath();
    // The outline would thicken the narrow fuselage and tail, so only the brush left by pin()
    // paints the shape.
    p.setPen(Qt::NoPen);
    p.drawPath(plane);
}

void bagSymbol(QPainter &p, QPointF c)
{
    p.drawRoundedRect(QRectF(c + QPointF(-7, -3), QSizeF(14, 11)), 1.5, 1.5);
    p.setBrush(Qt::NoBrush);
    // drawArc() counts in sixteenths of a degree, unlike arcTo() in pin(), so this is the upper
    // half of the ellipse.
    p.drawArc(QRectF(c + QPointF(-4, -8), QSizeF(8, 9)), 0, 180 * 16);
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before any drawing: it creates the application that text drawing needs and sets
    // the folder draw() writes to.
    imagedrawing::Tool tool(argc, argv);
    if (!tool.ready())
        return 2;

    // With &= each draw() still runs after an earlier one failed, so one unwritable picture
    // doesn't hold back the rest; && would skip them.
    bool ok = true;
    // The size appears twice, for the image and for the drawing inside it, and the two must be
    // changed together. It is in points: 102 by 214 becomes 204 by 428 pixels.
    ok &= draw("welcome-phone", { 102, 214 }, [](QPainter &p) { device(p, { 102, 214 }, 14, 6, 28, 30); });
    ok &= draw("welcome-ipad", { 176, 236 }, [](QPainter &p) { device(p, { 176, 236 }, 14, 12, 22, 26); });
    ok &= draw("welcome-files-xls-icon", { 34, 45 }, [](QPainter &p) { documentIcon(p, { 34, 45 }, Green, "XLS"); });
    ok &= draw("welcome-files-img-icon", { 48, 63 }, [](QPainter &p) { pictureIcon(p, { 48, 63 }); });
    ok &= draw("welcome-files-doc-icon", { 42, 55 }, [](QPainter &p) { documentIcon(p, { 42, 55 }, Blue, "DOC"); });
    ok &= draw("welcome-files-pdf-icon", { 29, 39 }, [](QPainter &p) { documentIcon(p, { 29, 39 }, Red, "PDF"); });
    ok &= draw("welcome-files-ppt-icon", { 38, 50 }, [](QPainter &p) { documentIcon(p, { 38, 50 }, Orange, "PPT"); });
    ok &= draw("welcome-files-other-icon", { 24, 31 }, [](QPainter &p) { documentIcon(p, { 24, 31 }, Grey, nullptr); });
    ok &= draw("welcome-map", { 300, 133 }, [](QPainter &p) { map(p, { 300, 133 }); });
    ok &= draw("pin-shadow", { 28, 15 }, [](QPainter &p) {
        QRadialGradient shadow(QPointF(14, 7.5), 14);
        shadow.setColorAt(0, QColor(0, 0, 0, 110));
        shadow.setColorAt(1, QColor(0, 0, 0, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(shadow);
        // Flattens the 28 by 28 circle to the image's height of 15. The 15.0 matters, as
        // whole-number division would give a scale of 0.
        p.scale(1, 15.0 / 28);
        p.drawEllipse(QRectF(0, 0, 28, 28));
    });
    ok &= draw("welcome-hotel", { 39, 65 }, [](QPainter &p) { pin(p, Purple, bedSymbol); });
    ok &= draw("welcome-printer", { 39, 65 }, [](QPainter &p) { pin(p, Blue, printerSymbol); });
    ok &= draw("welcome-airport", { 39, 65 }, [](QPainter &p) { pin(p, Green, planeSymbol); });
    ok &= draw("welcome-shop", { 39, 65 }, [](QPainter &p) { pin(p, Red, bagSymbol); });
    // Exit codes: 0 when every picture was written, 1 when at least one failed, and 2 above when
    // the argument or folder was unusable.
    return ok ? 0 : 1;
}
