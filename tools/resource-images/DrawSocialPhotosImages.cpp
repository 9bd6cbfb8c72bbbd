// Draws the social-network photo storage's logo and small mark into a folder as "<name>@2x.png":
// tools/draw-resource-images.sh.
#include "ImageDrawing.h"

namespace {

using namespace imagedrawing;

// Fills the front photo as it is and the back one in a lighter shade.
const QColor AlbumBlue(59, 89, 152);

// Two stacked photos, the front one with a sun and a hill, in the frame.
void photoStack(QPainter &p, const QRectF &frame)
{
    const qreal w = frame.width(), h = frame.height();
    // All sizes are fractions of the frame. The offsets and sizes add up to one (0.18 + 0.82, 0.22
    // + 0.78), so the two photos together span it exactly.
    const QRectF back(frame.left() + w * 0.18, frame.top(), w * 0.82, h * 0.78);
    const QRectF front(frame.left(), frame.top() + h * 0.22, w * 0.82, h * 0.78);
    // The white outline separates the overlapping photos. It is 1.6 wide for a 32-wide frame and
    // never thinner than 1, a floor reached below a width of 20.
    p.setPen(QPen(Qt::white, qMax(1.0, w * 0.05)));
    p.setBrush(AlbumBlue.lighter(150));
    p.drawRoundedRect(back, w * 0.06, w * 0.06);
    p.setBrush(AlbumBlue);
    p.drawRoundedRect(front, w * 0.06, w * 0.06);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // Both sides derive from the width, which keeps the sun round in a frame of any proportions.
    p.drawEllipse(QRectF(front.left() + front.width() * 0.62, front.top() + front.height() * 0.18,
        front.width() * 0.18, front.width() * 0.18));
    p.drawPolygon(QPolygonF({ QPointF(front.left() + front.width() * 0.1, front.bottom() - front.height() * 0.12),
        QPointF(front.left() + front.width() * 0.38, front.top() + front.height() * 0.42),
        QPointF(front.left() + front.width() * 0.62, front.bottom() - front.height() * 0.12) }));
}

} // namespace

int main(int argc, char **argv)
{
    Tool tool(argc, argv);
    if (!tool.ready())
        return 2;
    bool ok = true;
    ok &= draw("facebook_logo", { 160, 34 }, [](QPainter &p) {
        photoStack(p, QRectF(6, 4, 32, 26));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        // The cast truncates 18.6 to 18 pixels.
        font.setPixelSize(int(30 * 0.62));
        p.setFont(font);
        p.setPen(Black);
        p.drawText(QRectF(46, 2, 114, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Facebook"));
    });
    ok &= draw("facebook", { 30, 30 }, [](QPainter &p) { photoStack(p, QRectF(3, 4, 24, 22)); });
    return ok ? 0 : 1;
}
