/*
 * Wraps a view in a bar button: the constructor makes it a subview, sizeThatFits() sizes the
 * button around it, layoutSubviews() centres it and setHighlighted() tells it about presses. The
 * view is held by a QPointer, so these methods cope with one that is null or already destroyed.
 */
#include "KRButtonWithCustomView.h"

#include "platform/ui/Geometry.h"

using platform::ui::roundHalfAway;

KRButtonWithCustomView::KRButtonWithCustomView(platform::ui::View *customView)
    : KRBarButton(Type::Custom, QRectF())
    , m_customView(customView)
{
    if (m_customView) {
        // Touches go to the button, not the view it shows.
        m_customView->setUserInteractionEnabled(false);
        addSubview(m_customView);
    }
    // The opposite insets cancel out (-1 + 1 = 0), so they move the content area by one without
    // changing what sizeThatFits() returns.
    setContentEdgeInsets(platform::ui::EdgeInsets(-1, 0, 1, 0));
}

void KRButtonWithCustomView::layoutSubviews()
{
    KRBarButton::layoutSubviews();
    if (!m_customView)
        return;
    m_customView->sizeToFit();
    const QRectF content = contentRectForBounds(bounds());
    const QSizeF size = m_customView->frame().size();
    // Half the spare room is rounded to a whole number: 44 - 21 = 23 gives 11.5, so 12.
    const qreal x = content.x() + roundHalfAway((content.width() - size.width()) / 2);
    const qreal y = content.y() + roundHalfAway((content.height() - size.height()) / 2);
    m_customView->setFrame(QRectF(QPointF(x, y), size));
}

QSizeF KRButtonWithCustomView::sizeThatFits(const QSizeF &size) const
{
    const QSizeF fitted = m_customView ? m_customView->sizeThatFits(size) : QSizeF();
    const platform::ui::EdgeInsets insets = contentEdgeInsets();
    return QSizeF(fitted.width() + insets.left() + insets.right(), fitted.height() + insets.top() + insets.bottom());
}

void KRButtonWithCustomView::setHighlighted(bool highlighted)
{
    // Repeated values stop here, so the listener hears of changes only.
    if (highlighted == isHighlighted())
        return;
    KRBarButton::setHighlighted(highlighted);
    if (auto *listener = dynamic_cast<KRButtonCustomViewProtocol *>(m_customView.data()))
        listener->updateWithButtonPressed(highlighted);
}
