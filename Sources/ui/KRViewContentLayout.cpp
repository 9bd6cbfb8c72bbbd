/*
 * Works out the scale and shift that place a rectangle in the view, reading the view's bounds and
 * content mode afresh at each call.
 */
#include "KRViewContentLayout.h"

#include <algorithm>

using platform::ui::ContentMode;

KRViewContentLayout::KRViewContentLayout(platform::ui::View *view)
    : m_view(view)
{ }

QSizeF KRViewContentLayout::scaleForRect(const QRectF &rect) const
{
    // Whole points only; a negative or unrepresentable size counts as empty.
    const auto whole = [](qreal v) -> double { return v >= 1 && v < 4294967296.0 ? double(quint32(v)) : 0.0; };
    const double width = whole(rect.width());
    const double height = whole(rect.height());
    if (!m_view || width == 0 || height == 0)
        return QSizeF(0, 0);
    const QRectF bounds = m_view->bounds();
    const float sx = float(bounds.width() / width);
    const float sy = float(bounds.height() / height);
    switch (m_view->contentMode()) {
    case ContentMode::ScaleToFill:
        return QSizeF(sx, sy);
    case ContentMode::ScaleAspectFit:
        // Bounds of 100 by 50 and a rectangle of 200 by 200 give factors 0.5 and 0.25: fit takes
        // 0.25, fill 0.5.
        return QSizeF(std::min(sx, sy), std::min(sx, sy));
    case ContentMode::ScaleAspectFill:
        return QSizeF(std::max(sx, sy), std::max(sx, sy));
    default:
        return QSizeF(1, 1);
    }
}

QTransform KRViewContentLayout::contentTransformForRect(const QRectF &rect) const
{
    const QSizeF s = scaleForRect(rect);
    qreal tx = 0;
    qreal ty = 0;
    const ContentMode mode = m_view ? m_view->contentMode() : ContentMode::ScaleToFill;
    if (m_view
        && (mode == ContentMode::ScaleToFill || mode == ContentMode::ScaleAspectFit
            || mode == ContentMode::ScaleAspectFill || mode == ContentMode::Center)) {
        const QRectF scaled(
            rect.x() * s.width(), rect.y() * s.height(), rect.width() * s.width(), rect.height() * s.height());
        const QRectF bounds = m_view->bounds();
        // Continuing the fit example from (0, 0), the scaled centre is (25, 25) and the bounds'
        // centre (50, 25), so the shift is (25, 0). Modes outside the condition keep a zero shift.
        tx = float(bounds.center().x() - scaled.center().x());
        ty = float(bounds.center().y() - scaled.center().y());
    }
    return QTransform(s.width(), 0, 0, s.height(), tx, ty);
}
