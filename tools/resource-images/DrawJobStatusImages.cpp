// Draws the state icons of a job's status header (done, failed, needs attention) into a folder
// as "<name>@2x.png": tools/draw-resource-images.sh.
#include "ImageDrawing.h"

#include <QtGui/QPainterPath>

namespace {

using namespace imagedrawing;

// Sets the picture size and the disc, but the marks and the triangle use fixed coordinates for 24
// and would not scale with it.
constexpr qreal kIconSide = 24;

void disc(QPainter &p, const QColor &fill)
{
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(1, 1, kIconSide - 2, kIconSide - 2));
}

// To be set after disc(), which switches the pen off.
QPen mark()
{
    return QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

} // namespace

int main(int argc, char **argv)
{
    imagedrawing::Tool tool(argc, argv);
    if (!tool.ready())
        return 2;

    bool ok = true;
    ok &= draw("job_ok_icon", { kIconSide, kIconSide }, [](QPainter &p) {
        disc(p, Green);
        p.setPen(mark());
        // drawPath would fill even this open path with the disc's brush, so the brush is removed
        // first.
        p.setBrush(Qt::NoBrush);
        QPainterPath check;
        check.moveTo(7, 12.5);
        check.lineTo(10.5, 16);
        check.lineTo(17, 8.5);
        p.drawPath(check);
    });
    ok &= draw("job_error_icon", { kIconSide, kIconSide }, [](QPainter &p) {
        disc(p, Red);
        p.setPen(mark());
        p.drawLine(QPointF(8.5, 8.5), QPointF(15.5, 15.5));
        p.drawLine(QPointF(15.5, 8.5), QPointF(8.5, 15.5));
    });
    ok &= draw("job_warn_icon", { kIconSide, kIconSide }, [](QPainter &p) {
        // A pen in the fill's colour rounds the triangle's corners and grows it by 1 on each side,
        // so the base ends at y = 22.
        p.setPen(QPen(Orange, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Orange);
        QPainterPath triangle;
        triangle.moveTo(12, 2.5);
        triangle.lineTo(22, 21);
        triangle.lineTo(2, 21);
        triangle.closeSubpath();
        p.drawPath(triangle);
        p.setPen(mark());
        p.drawLine(QPointF(12, 8.5), QPointF(12, 14));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // The stem's round cap ends at 14 + 1.3 = 15.3 and the dot begins at 17.6 - 1.4 = 16.2,
        // which keeps them apart.
        p.drawEllipse(QPointF(12, 17.6), 1.4, 1.4);
    });
    return ok ? 0 : 1;
}
