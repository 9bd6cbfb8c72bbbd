/*
 * Sizes a button around its title or image and shifts what it draws without moving its frame. The
 * position adjustment feeds both rectangle overrides and the drawing outsets.
 */
#include "KRBarButton.h"

#include <algorithm>

KRBarButton::KRBarButton(Type type, const QRectF &frame)
    : Button(type, frame)
{ }

void KRBarButton::setPositionAdjustment(const QPointF &offset)
{
    m_positionAdjustment = offset;
    // Outsets grow only on the side moved towards: an offset of (-4, 3) gives 4 on the left, 3 at
    // the bottom and 0 elsewhere.
    setDrawingOutsets(QMarginsF(std::max<qreal>(0, -offset.x()), std::max<qreal>(0, -offset.y()),
        std::max<qreal>(0, offset.x()), std::max<qreal>(0, offset.y())));
}

QSizeF KRBarButton::sizeThatFits(const QSizeF &size) const
{
    QSizeF fitted = Button::sizeThatFits(size);
    platform::ui::EdgeInsets insets;
    if (!currentTitle().isEmpty())
        insets = titleEdgeInsets();
    else if (!currentImage().isNull())
        insets = imageEdgeInsets();
    else
        return fitted;
    // A negative inset shifts the content but must not shrink the button.
    auto positive = [](qreal v) { return std::max<qreal>(v, 0); };
    fitted.rwidth() += positive(insets.left()) + positive(insets.right());
    fitted.rheight() += positive(insets.top()) + positive(insets.bottom());
    return fitted;
}

QRectF KRBarButton::backgroundRectForBounds(const QRectF &bounds) const
{
    return Button::backgroundRectForBounds(bounds).translated(m_positionAdjustment);
}

QRectF KRBarButton::contentRectForBounds(const QRectF &bounds) const
{
    return Button::contentRectForBounds(bounds).translated(m_positionAdjustment);
}
