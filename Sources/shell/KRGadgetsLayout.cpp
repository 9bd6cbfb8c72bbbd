#include "KRGadgetsLayout.h"

#include "KRGadget.h"

#include <algorithm>
#include <cmath>

namespace KRGadgetsLayout {

qreal roundPoint(qreal value)
{
    return std::round(static_cast<float>(value));
}

QSizeF gadgetSize(int style, const QSizeF &size, const QMarginsF &insets, int visibleCount)
{
    if (style == KRGadgetRepresentationStyleSidebar) {
        const qreal side = std::min(size.width(), size.height());
        return QSizeF(side, side);
    }
    const qreal height = size.height() - insets.top() - insets.bottom();
    if (visibleCount <= 0)
        return QSizeF(0, height);
    const float width = static_cast<float>(size.width() - insets.left() - insets.right()) / visibleCount;
    return QSizeF(std::round(width), height);
}

bool isVerticalLayout(int style, const QSizeF &size, const QMarginsF &insets)
{
    return style == KRGadgetRepresentationStyleSidebar
        && size.height() - insets.top() - insets.bottom() > size.width() - insets.left() - insets.right();
}

QSizeF preferredSize(int style, const QSizeF &size, const QMarginsF &insets, int visibleCount)
{
    const QSizeF cell = gadgetSize(style, size, insets, visibleCount);
    const int count = std::max(visibleCount, 0);
    if (isVerticalLayout(style, size, insets))
        return QSizeF(std::min(size.width(), cell.width()), std::min(size.height(), cell.height() * count));
    return QSizeF(std::min(size.width(), cell.width() * count), std::min(size.height(), cell.height()));
}

QList<QRectF> cellFrames(int style, const QSizeF &size, const QMarginsF &insets, int visibleCount)
{
    const QSizeF cell = gadgetSize(style, size, insets, visibleCount);
    const bool vertical = isVerticalLayout(style, size, insets);
    QList<QRectF> frames;
    QPointF origin(insets.left(), insets.top());
    for (int i = 0; i < visibleCount; ++i) {
        frames << QRectF(origin, cell);
        // Cells are square in the vertical case, so the width is the step either way.
        if (vertical)
            origin.ry() += cell.width();
        else
            origin.rx() += cell.width();
    }
    return frames;
}

} // namespace KRGadgetsLayout
