/*
 * Converts between marker positions in view points and crop edges in fractions, and works out
 * start sizes, limits and turns for cropping. The functions keep no state, so callers pass in the
 * rectangles and centres that belong together. For a drag, markerStep gives the whole-point move,
 * symmetricOffset and isCenterValid correct or refuse it, and cropEdgeForCenters turns the
 * resulting centres back into an edge. Empty sizes are caught before divisions by them and give
 * zero margins or an empty frame.
 */
#include "KRCropGeometry.h"

#include "foundation/AffineTransformFunctions.h"

#include <algorithm>
#include <cmath>

namespace KRCropGeometry {

namespace {

// Turns by quarter turns in radians leave noise around 1e-16 in a matrix.
double snapCropMatrixEntry(double value)
{
    const double nearest = std::round(value);
    // 6e-17 becomes 0 and 0.9999999999999999 becomes 1, while the 0.7071 of an eighth turn is
    // kept.
    return std::abs(value - nearest) < 1e-9 ? nearest : value;
}

constexpr double kCropUnitTolerance = 1e-9;

} // namespace

bool isCorner(Position position)
{
    return position == TopLeft || position == TopRight || position == BottomRight || position == BottomLeft;
}

double roundPoint(double value)
{
    // The cast to float drops noise just below a half: 2.49999999 becomes 2.5 and rounds to 3.
    return double(std::round(float(value)));
}

// An image rectangle at (10, 20) of 200 x 100 with margins 0.1 left and right and 0.25 top and
// bottom gives (30, 45) and 160 x 50. Origin and size are rounded separately, so the right and
// bottom sides can be up to a point away from their exact place.
QRectF croppedRect(const QRectF &imageRect, const QMarginsF &cropEdge)
{
    const double w = imageRect.width();
    const double h = imageRect.height();
    return QRectF(roundPoint(imageRect.x() + cropEdge.left() * w), roundPoint(imageRect.y() + cropEdge.top() * h),
        roundPoint(w * (1 - cropEdge.left() - cropEdge.right())),
        roundPoint(h * (1 - cropEdge.top() - cropEdge.bottom())));
}

// Reverses croppedRect: centres from (30, 45) to (190, 95) in a 200 x 100 image at (10, 20) give
// back 0.1 left and right and 0.25 top and bottom. Without centres, or with an image that has no
// size, the margins are zero.
QMarginsF cropEdgeForCenters(const QRectF &imageRect, const QList<QPointF> &centers)
{
    if (centers.isEmpty() || imageRect.width() <= 0 || imageRect.height() <= 0)
        return {};
    double minX = centers.first().x(), maxX = minX, minY = centers.first().y(), maxY = minY;
    for (const QPointF &c : centers) {
        minX = std::min(minX, c.x());
        maxX = std::max(maxX, c.x());
        minY = std::min(minY, c.y());
        maxY = std::max(maxY, c.y());
    }
    const double w = imageRect.width();
    const double h = imageRect.height();
    const QPointF o = imageRect.topLeft();
    return QMarginsF((minX - o.x()) / w, (minY - o.y()) / h, 1 - (maxX - o.x()) / w, 1 - (maxY - o.y()) / h);
}

MarkerStep markerStep(const QPointF &center, const QPointF &translation, const QRectF &restrictedArea)
{
    const QPointF whole(roundPoint(translation.x()), roundPoint(translation.y()));
    // A translation of 2.6 moves the centre by 3 and leaves -0.4, so the remainder can point the
    // other way.
    MarkerStep step { center + whole, translation - whole };
    // A positive size also guarantees the ordered bounds that std::clamp requires.
    if (restrictedArea.width() > 0 && restrictedArea.height() > 0) {
        const double x = std::clamp(step.center.x(), restrictedArea.left(), restrictedArea.right());
        const double y = std::clamp(step.center.y(), restrictedArea.top(), restrictedArea.bottom());
        if (x != step.center.x())
            step.remainder.setX(0);
        if (y != step.center.y())
            step.remainder.setY(0);
        step.center = QPointF(x, y);
    }
    return step;
}

QPointF symmetricOffset(Position corner, const QPointF &step, const QPointF &markerCenter, const QRectF &cropped,
    const QRectF &imageRect, double aspectRatio)
{
    if (!isCorner(corner) || aspectRatio <= 0)
        return {};
    const bool left = corner == TopLeft || corner == BottomLeft;
    const bool top = corner == TopLeft || corner == TopRight;
    const double sx = left ? -1 : 1;
    const double sy = top ? -1 : 1;
    const double dx = step.x();
    const double dy = step.y();
    const double W = cropped.width();
    const double H = cropped.height();
    // The axis with the larger movement leads and the other side follows from the ratio. A bottom
    // right corner of a 100 x 100 crop with ratio 1 and step (10, 4) gives w = h = 110 and a
    // correction of (0, 6), so that both sides grow by 10.
    if (std::abs(dx) >= std::abs(dy)) {
        const double w = W + sx * dx;
        const double h = roundPoint(w / aspectRatio);
        QPointF correction(0, sy * (h - H) - dy);
        const double y = markerCenter.y() + correction.y();
        const double overflow = top ? imageRect.top() - y : y - imageRect.bottom();
        // If the corrected corner passes the image, the follower is cut to the border and the
        // leading side shrinks with it. With the border 3 points short in that example, w2 is 107
        // and the correction becomes (-3, 3).
        if (overflow > 0) {
            const double w2 = roundPoint((h - overflow) * aspectRatio);
            correction = QPointF(sx * (w2 - w), correction.y() + (top ? overflow : -overflow));
        }
        return correction;
    }
    // The same with the axes swapped: a top left corner moved by (-2, -8) on 100 x 100 gives h = w
    // = 108 and an x correction of -6.
    const double h = H + sy * dy;
    const double w = roundPoint(h * aspectRatio);
    QPointF correction(sx * (w - W) - dx, 0);
    const double x = markerCenter.x() + correction.x();
    const double overflow = left ? imageRect.left() - x : x - imageRect.right();
    if (overflow > 0) {
        const double h2 = roundPoint((w - overflow) / aspectRatio);
        correction = QPointF(correction.x() + (left ? overflow : -overflow), sy * (h2 - h));
    }
    return correction;
}

// Tests the wanted centre against the centres of the opposite markers; the dragged marker's own
// entry in the frames is not read as its position. With corner and edge markers 20 wide and the
// top right centre at 200, a top left centre must stay below 160. A corner has to pass on both
// axes, an edge marker on its own axis only.
bool isCenterValid(Position marker, const QPointF &target, const MarkerFrames &f)
{
    const double x = target.x();
    const double y = target.y();
    switch (marker) {
    case TopLeft:
        return x + f.width(TopLeft) + f.width(Top) < f.x(TopRight)
            && y + f.height(TopLeft) + f.height(Left) < f.y(BottomLeft);
    case TopRight:
        return x > f.x(TopLeft) + f.width(TopLeft) + f.width(Top)
            && y < f.y(BottomLeft) - f.height(TopRight) - f.height(Right);
    case BottomRight:
        return x > f.x(BottomLeft) + f.width(BottomLeft) + f.width(Bottom)
            && y > f.y(TopRight) + f.height(BottomRight) + f.height(Right);
    case BottomLeft:
        return x + f.width(BottomLeft) + f.width(Bottom) < f.x(BottomRight)
            && y > f.y(TopLeft) + f.height(BottomLeft) + f.height(Left);
    case Top:
        return y < f.y(Bottom) - f.height(TopLeft) - f.height(Left);
    case Bottom:
        return y > f.y(Top) + f.height(TopLeft) + f.height(Left);
    case Left:
        return x < f.x(TopRight) - f.width(TopRight) - f.width(Top);
    case Right:
        return x > f.x(TopLeft) + f.width(TopRight) + f.width(Top);
    case PositionCount:
        break;
    }
    return false;
}

QPointF limitedTranslation(const QPointF &translation, const QList<QPointF> &centers, const QRectF &imageRect)
{
    QPointF t = translation;
    // Each correction carries over to the centres after it. With centres at 10 and 90 in an image
    // from 0 to 100, a shift of 15 is cut to 10 by the second one. Centres that start inside stay
    // inside, because a correction then only shortens the shift.
    for (const QPointF &c : centers) {
        const QPointF p = c + t;
        if (p.x() < imageRect.left())
            t.rx() += imageRect.left() - p.x();
        else if (p.x() > imageRect.right())
            t.rx() -= p.x() - imageRect.right();
        if (p.y() < imageRect.top())
            t.ry() += imageRect.top() - p.y();
        else if (p.y() > imageRect.bottom())
            t.ry() -= p.y() - imageRect.bottom();
    }
    return t;
}

bool isAspectLocked(int cropMode)
{
    return cropMode != 0;
}

// Width over height. Free mode also gets 1, so isAspectLocked has to tell it from the square.
double aspectRatio(int cropMode)
{
    switch (cropMode) {
    case 3:
        return 0.7;
    case 4:
        return 2.0 / 3.0;
    case 5:
        return 5.0 / 7.0;
    default:
        return 1;
    }
}

// For 300 x 400, u is min(420, 400) / 7, about 57.1, and mode 5 gives about 285.7 x 400. The other
// two print modes take at most 5u by 7u as well, so they fit too.
QSizeF initialCropSize(int cropMode, const QSizeF &boundingSize)
{
    const double W = boundingSize.width();
    const double H = boundingSize.height();
    // One seventh of the height of the largest upright 5:7 rectangle that fits.
    const double u = (W > H ? H : std::min(7 * W / 5, H)) / 7;
    switch (cropMode) {
    case 3:
        return QSizeF(3.5 * u, 5 * u);
    case 4:
        return QSizeF(4 * u, 6 * u);
    case 5:
        return QSizeF(5 * u, 7 * u);
    default: {
        const double side = std::min(W, H);
        return QSizeF(side, side);
    }
    }
}

QMarginsF initialCropEdge(int cropMode, const QSizeF &boundingSize)
{
    const double W = boundingSize.width();
    const double H = boundingSize.height();
    if (W <= 0 || H <= 0)
        return {};
    const QSizeF size = initialCropSize(cropMode, boundingSize);
    // What the crop leaves over is split evenly between opposite sides: a square on 400 x 300 gets
    // 100 / 800 = 0.125 left and right. The lower bound of 0 absorbs rounding noise.
    const double top = std::max(0.0, (H - size.height()) / (2 * H));
    const double left = std::max(0.0, (W - size.width()) / (2 * W));
    return QMarginsF(left, top, left, top);
}

QTransform turnAndFlip(const QTransform &previewTransform)
{
    QTransform t(previewTransform.m11(), previewTransform.m12(), previewTransform.m21(), previewTransform.m22(), 0, 0);
    const QSizeF scale = KRAffineTransformGetScale(t);
    if (scale.width() <= 0 || scale.height() <= 0)
        return QTransform();
    // Dividing by the scale leaves the pure turn or flip: the entries (0, 2, -2, 0) with scale 2
    // become (0, 1, -1, 0). A scale of zero has returned the identity before this.
    t.scale(1 / scale.width(), 1 / scale.height());
    return QTransform(snapCropMatrixEntry(t.m11()), snapCropMatrixEntry(t.m12()), snapCropMatrixEntry(t.m21()),
        snapCropMatrixEntry(t.m22()), 0, 0);
}

QMarginsF adjustedCropEdge(const QMarginsF &cropEdge, const QTransform &imageTransform)
{
    bool invertible = false;
    const QTransform inverse = imageTransform.inverted(&invertible);
    if (!invertible)
        return cropEdge;
    // The transform must have no scale or translation, as turnAndFlip returns it. Turning about
    // the origin can move the area out of the unit square, and adding 1 brings it back. For (0, 1,
    // -1, 0), margins of 0.1 left, 0.2 top, 0.3 right and 0.4 bottom map to y = -0.7, which
    // becomes 0.3; the result is 0.2, 0.3, 0.4 and 0.1. The tolerance keeps noise just below 0
    // from causing a shift by a whole unit.
    QRectF r = inverse.mapRect(selectedArea(cropEdge));
    if (r.x() < -kCropUnitTolerance)
        r.moveLeft(r.x() + 1);
    if (r.y() < -kCropUnitTolerance)
        r.moveTop(r.y() + 1);
    return QMarginsF(r.x(), r.y(), 1 - r.x() - r.width(), 1 - r.y() - r.height());
}

QRectF selectedArea(const QMarginsF &cropEdge)
{
    return QRectF(cropEdge.left(), cropEdge.top(), 1 - cropEdge.left() - cropEdge.right(),
        1 - cropEdge.top() - cropEdge.bottom());
}

QRectF fittedImageFrame(const QRectF &area, const QSizeF &boundingSize)
{
    const double W = boundingSize.width();
    const double H = boundingSize.height();
    if (W <= 0 || H <= 0 || area.width() <= 0 || area.height() <= 0)
        return QRectF(area.center(), QSizeF(0, 0));
    // A 4000 x 3000 photo in a 300 x 100 area first gets 0.075, which makes it 225 high, so the
    // scale drops to 100 / 3000. The frame is then 133 x 100, 84 points from the left. Both checks
    // only lower the scale, so the second cannot undo the first.
    double scale = W > H ? area.width() / W : area.height() / H;
    if (W * scale > area.width())
        scale = area.width() / W;
    if (H * scale > area.height())
        scale = area.height() / H;
    const QSizeF size(roundPoint(W * scale), roundPoint(H * scale));
    return QRectF(area.x() + roundPoint((area.width() - size.width()) / 2),
        area.y() + roundPoint((area.height() - size.height()) / 2), size.width(), size.height());
}

} // namespace KRCropGeometry
