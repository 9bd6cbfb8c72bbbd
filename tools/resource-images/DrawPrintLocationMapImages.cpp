// Draws the images of the print-location map callouts and info rows: the map pin, the callout's
// arrow, the plain cell background, the distance and phone icons and the partner banners (plain
// storefront marks on a clear ground; the section paints the partner's colour behind them).
#include "ImageDrawing.h"

#include <QtGui/QPainterPath>

using namespace imagedrawing;

namespace {

void mapPin(QPainter &p)
{
    // A round head over a point; the point is at the bottom middle of the image.
    QPainterPath path;
    path.moveTo(16, 38);
    path.cubicTo(12, 28, 5, 22, 5, 14);
    path.arcTo(QRectF(5, 3, 22, 22), 180, -180);
    path.cubicTo(27, 22, 20, 28, 16, 38);
    p.setPen(QPen(Red.darker(140), 1));
    QLinearGradient fill(0, 3, 0, 38);
    fill.setColorAt(0, Red.lighter(130));
    fill.setColorAt(1, Red.darker(110));
    p.setBrush(fill);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(11, 9, 10, 10));
}

void calloutArrow(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF { QPointF(0, 0), QPointF(17, 0), QPointF(8.5, 6) });
}

void plainCellBackground(QPainter &p)
{
    p.fillRect(QRectF(0, 0, 3, 3), QColor(247, 247, 247));
    p.fillRect(QRectF(0, 2, 3, 1), LightGrey);
}

// A shop front: an awning of stripes over a door and a window.
void storefront(QPainter &p, const QColor &ink, const QSizeF &size)
{
    const qreal w = 44, h = 32;
    p.translate((size.width() - w) / 2, (size.height() - h) / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    for (int i = 0; i < 4; ++i) {
        QPainterPath scallop;
        scallop.addRoundedRect(QRectF(i * 11, 0, 11, 10), 3, 3);
        p.drawPath(scallop);
    }
    p.setPen(QPen(ink, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(3, 12, w - 6, h - 13));
    p.setBrush(ink);
    p.drawRect(QRectF(8, 18, 10, 13));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(23, 18, 15, 8));
}

// Written as "<name>.png" at one pixel a point: the banner section reads it by that name.
bool drawBanner(const char *name, const QColor &ink)
{
    const QSizeF size(300, 50);
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    storefront(painter, ink, size);
    painter.end();
    const QString path = outputFolder + QLatin1Char('/') + QLatin1String(name) + QLatin1String(".png");
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    imagedrawing::Tool tool(argc, argv);
    if (!tool.ready())
        return 2;

    bool ok = true;
    ok &= draw("Pin_map", { 32, 40 }, mapPin);
    ok &= draw("Map_callout_arrow", { 17, 6 }, calloutArrow);
    ok &= draw("plain-cell-background", { 3, 3 }, plainCellBackground);
    for (const char *name : { "banner-fedexoffice", "banner-walmart", "banner-tupss", "banner-walgreens", "banner-printon" })
        ok &= drawBanner(name, Qt::white);
    ok &= drawBanner("banner-diepost", Black);
    return ok ? 0 : 1;
}
