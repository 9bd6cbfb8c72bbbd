// Draws the images of the page-range controls and the page-range group of the tablet print settings into a
// folder as "<name>@2x.png": tools/draw-resource-images.sh.
#include "ImageDrawing.h"

#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>

#include <cstdio>

namespace {

using namespace imagedrawing;

// A small sheet outline with a few text lines.
void pageRangeSheet(QPainter &p, const QRectF &box, const QColor &ink)
{
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(247, 247, 247));
    p.drawRect(box);
    p.setPen(QPen(ink, 1.2, Qt::SolidLine, Qt::RoundCap));
    for (qreal y = box.top() + 4; y < box.bottom() - 2; y += 4)
        p.drawLine(QPointF(box.left() + 3, y), QPointF(box.right() - 3, y));
}

// The 30-point icons of the group and its sub-tabs.
void pageRangeIcon(QPainter &p, const QString &kind, const QColor &ink)
{
    if (kind == "single") {
        pageRangeSheet(p, QRectF(8, 4, 14, 20), ink);
    } else if (kind == "multiple") {
        pageRangeSheet(p, QRectF(12, 3, 13, 18), ink);
        pageRangeSheet(p, QRectF(8.5, 6, 13, 18), ink);
        pageRangeSheet(p, QRectF(5, 9, 13, 18), ink);
    } else {
        pageRangeSheet(p, QRectF(4, 4, 10, 14), ink);
        pageRangeSheet(p, QRectF(16, 4, 10, 14), ink);
        // A bracket under both pages.
        p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({ QPointF(4, 21), QPointF(4, 25), QPointF(26, 25), QPointF(26, 21) }));
    }
}

} // namespace

int main(int argc, char **argv)
{
    imagedrawing::Tool tool(argc, argv);
    if (!tool.ready())
        return 2;

    bool ok = true;
    // The tracks: rounded bars stretched between their caps.
    for (const auto &[name, colour] :
        { std::pair { "page-range-track-image", LightGrey }, std::pair { "page-range-selected-track-image", Blue } }) {
        ok &= draw(name, { 11, 6 }, [colour = colour](QPainter &p) {
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawRoundedRect(QRectF(0, 0, 11, 6), 3, 3);
        });
    }
    // The thumbnails: a white knob with a soft rim; blue while dragged.
    for (const bool active : { false, true }) {
        const char *name = active ? "page-range-thumbnail-image-active" : "page-range-thumbnail-image";
        ok &= draw(name, { 30, 30 }, [active](QPainter &p) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 40));
            p.drawEllipse(QRectF(3, 4, 24, 24));
            p.setPen(QPen(active ? Blue : QColor(190, 190, 196), 1.5));
            p.setBrush(active ? QColor(225, 238, 255) : QColor(Qt::white));
            p.drawEllipse(QRectF(3.5, 2.5, 23, 23));
            p.setPen(Qt::NoPen);
            p.setBrush(active ? Blue : LightGrey);
            p.drawEllipse(QRectF(12, 11, 6, 6));
        });
    }
    // The number fields' background: a white rounded panel stretched between its corners.
    ok &= draw("page-range-text-background", { 13, 13 }, [](QPainter &p) {
        p.setPen(QPen(QColor(190, 190, 196), 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(0.5, 0.5, 12, 12), 4, 4);
    });
    for (const bool active : { false, true }) {
        const QColor ink = active ? Blue : Grey;
        const QString suffix = active ? "-active" : "";
        for (const char *kind : { "paper-range", "single", "multiple" }) {
            const QString name = QStringLiteral("header-setting-icon-") + kind + suffix;
            ok &= draw(name.toLatin1().constData(), { 30, 30 },
                [&](QPainter &p) { pageRangeIcon(p, QString::fromLatin1(kind), ink); });
        }
    }
    return ok ? 0 : 1;
}
