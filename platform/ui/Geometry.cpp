/*
 * Computes where content lands inside bounds for a content mode: stretched, scaled in proportion,
 * or kept at its size and aligned.
 */
#include "Geometry.h"

namespace platform::ui {

QRectF rectForContentMode(ContentMode mode, const QSizeF &content, const QRectF &bounds)
{
    // Content with a zero or negative side has no usable proportions, and this return keeps the
    // divisions below from dividing by zero.
    if (content.isEmpty())
        return bounds;
    const QPointF c = bounds.center();
    switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
        return bounds;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        const qreal sx = bounds.width() / content.width();
        const qreal sy = bounds.height() / content.height();
        // For 200 by 100 content in 100 by 100 bounds the ratios are 0.5 and 1: fit gives 100 by
        // 50, while fill gives 200 by 100, reaching 50 past the left and right edges.
        const qreal s = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        const QSizeF size = content * s;
        return QRectF(c.x() - size.width() / 2, c.y() - size.height() / 2, size.width(), size.height());
    }
    // From here on the content is not scaled, so larger content extends beyond the bounds.
    case ContentMode::Center:
        return QRectF(c.x() - content.width() / 2, c.y() - content.height() / 2, content.width(), content.height());
    case ContentMode::Top:
        return QRectF(c.x() - content.width() / 2, bounds.top(), content.width(), content.height());
    case ContentMode::Bottom:
        return QRectF(
            c.x() - content.width() / 2, bounds.bottom() - content.height(), content.width(), content.height());
    case ContentMode::Left:
        return QRectF(bounds.left(), c.y() - content.height() / 2, content.width(), content.height());
    case ContentMode::Right:
        return QRectF(
            bounds.right() - content.width(), c.y() - content.height() / 2, content.width(), content.height());
    }
    return bounds;
}

} // namespace platform::ui
