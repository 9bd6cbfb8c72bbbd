/*
 * Turns a hit on the view itself into a miss while translucent; a hit on a subview is returned
 * unchanged.
 */
#include "KRTranslucentView.h"

KRTranslucentView::KRTranslucentView(const QRectF &frame)
    : KRView(frame)
{
    setUserInteractionEnabled(true);
    setBackgroundColor(Qt::transparent);
    setOpaque(false);
}

platform::ui::View *KRTranslucentView::hitTest(const QPointF &point)
{
    platform::ui::View *hit = KRView::hitTest(point);
    return m_translucent && hit == this ? nullptr : hit;
}
