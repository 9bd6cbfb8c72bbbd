// Draws the images of the tablet home screen (sidebar background, panel tab, title bars, the dark
// gear) into a folder as "<name>@2x.png": tools/draw-resource-images.sh.
#include "ImageDrawing.h"

#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainterPath>

#include <cmath>
#include <cstdio>

namespace {

using namespace imagedrawing;

void homeGear(QPainter &p, const QColor &color)
{
    QPainterPath path;
    const QPointF centre(12, 12);
    constexpr int Teeth = 8;
    for (int i = 0; i < Teeth * 4; ++i) {
        const qreal angle = (i - 0.5) * M_PI * 2 / (Teeth * 4);
        const qreal r = (i % 4 < 2) ? 10.4 : 8;
        const QPointF point(centre.x() + r * std::cos(angle), centre.y() + r * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    path.addEllipse(centre, 3.6, 3.6);
    path.setFillRule(Qt::OddEvenFill);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(path);
}

} // namespace

int main(int argc, char **argv)
{
    imagedrawing::Tool tool(argc, argv);
    if (!tool.ready())
        return 2;

    bool ok = true;
    // The sidebar: a dark strip whose last 6 points are a shaded edge (kept when stretched).
    ok &= draw("home-left-bar", { 20, 20 }, [](QPainter &p) {
        p.fillRect(QRectF(0, 0, 14, 20), QColor(46, 50, 58));
        QLinearGradient edge(14, 0, 20, 0);
        edge.setColorAt(0, QColor(30, 33, 39));
        edge.setColorAt(0.2, QColor(30, 33, 39, 200));
        edge.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(QRectF(14, 0, 6, 20), edge);
    });
    // A notification panel's header tab: a light band with a line under it.
    ok &= draw("tab_background_normal", { 20, 46 }, [](QPainter &p) {
        QLinearGradient band(0, 0, 0, 46);
        band.setColorAt(0, QColor(250, 250, 250));
        band.setColorAt(1, QColor(236, 236, 238));
        p.fillRect(QRectF(0, 0, 20, 46), band);
        p.fillRect(QRectF(0, 45, 20, 1), LightGrey);
    });
    // The title bar, tiled across its width: flat with a hairline (status bar included), or shaded.
    ok &= draw("web-top-bar-ios7", { 20, 70 }, [](QPainter &p) {
        p.fillRect(QRectF(0, 0, 20, 70), QColor(248, 248, 248));
        p.fillRect(QRectF(0, 69.5, 20, 0.5), QColor(178, 178, 178));
    });
    ok &= draw("web-top-bar", { 20, 50 }, [](QPainter &p) {
        QLinearGradient shade(0, 0, 0, 50);
        shade.setColorAt(0, QColor(245, 245, 247));
        shade.setColorAt(1, QColor(214, 216, 220));
        p.fillRect(QRectF(0, 0, 20, 50), shade);
        p.fillRect(QRectF(0, 49, 20, 1), QColor(160, 162, 168));
    });
    ok &= draw("Gear_icon_black", { 24, 24 }, [](QPainter &p) { homeGear(p, Black); });
    return ok ? 0 : 1;
}
