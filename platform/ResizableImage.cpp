/*
 * Draws the image as a grid of three by three cells: corners keep their size in points while the
 * target has room, edges stretch along one axis and the middle along both. Matching cut lines are
 * computed for image and target, and neighbouring lines bound one cell in each.
 */
#include "ResizableImage.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <array>

namespace platform {

void ResizableImage::draw(QPainter &painter, const QRectF &target) const
{
    if (image.isNull() || target.isEmpty())
        return;
    const qreal ratio = image.devicePixelRatio();
    const QSizeF own = size();
    // Caps larger than the target share what room there is.
    const qreal left = std::max<qreal>(0, capInsets.left());
    const qreal right = std::max<qreal>(0, capInsets.right());
    const qreal top = std::max<qreal>(0, capInsets.top());
    const qreal bottom = std::max<qreal>(0, capInsets.bottom());
    // Caps of 30 and 30 on a target 40 wide give 40 / 60, so each is drawn 20 wide and the middle
    // column vanishes.
    const qreal fitX = std::min<qreal>(1, (left + right) > 0 ? target.width() / (left + right) : 1);
    const qreal fitY = std::min<qreal>(1, (top + bottom) > 0 ? target.height() / (top + bottom) : 1);

    const std::array<qreal, 4> sourceX { 0, left, own.width() - right, own.width() };
    const std::array<qreal, 4> sourceY { 0, top, own.height() - bottom, own.height() };
    const std::array<qreal, 4> targetX { target.left(), target.left() + left * fitX, target.right() - right * fitX,
        target.right() };
    const std::array<qreal, 4> targetY { target.top(), target.top() + top * fitY, target.bottom() - bottom * fitY,
        target.bottom() };
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Cut lines are in points but drawImage() reads image pixels: at ratio 2 a cap of 10
            // covers 20 pixels.
            const QRectF from(QPointF(sourceX[column] * ratio, sourceY[row] * ratio),
                QPointF(sourceX[column + 1] * ratio, sourceY[row + 1] * ratio));
            const QRectF to(QPointF(targetX[column], targetY[row]), QPointF(targetX[column + 1], targetY[row + 1]));
            if (from.width() > 0 && from.height() > 0 && to.width() > 0 && to.height() > 0)
                painter.drawImage(to, image, from);
        }
    }
}

} // namespace platform
