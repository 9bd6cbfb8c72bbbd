/*
 * Keeps one content view laid out inside insets: the setters swap the view or the insets and lay
 * out at once, while sizeToFit lets the content's fitted height drive the holder's.
 */
#include "KRHolderView.h"

KRHolderView::KRHolderView(const QRectF &frame)
    : KRView(frame)
{ }

void KRHolderView::setContentView(platform::ui::View *view)
{
    if (view == m_contentView)
        return;
    // The old view may have moved to another parent since, so it is removed only while it is still
    // a child here.
    if (m_contentView && m_contentView->superview() == this)
        m_contentView->removeFromSuperview();
    m_contentView = view;
    if (view)
        addSubview(view);
    setNeedsLayout();
    layoutIfNeeded();
}

void KRHolderView::setContentInsets(const platform::ui::EdgeInsets &insets)
{
    m_contentInsets = insets;
    setNeedsLayout();
    layoutIfNeeded();
}

QRectF KRHolderView::contentFrame() const
{
    const QRectF b = bounds();
    const auto &i = m_contentInsets;
    return QRectF(
        b.x() + i.left(), b.y() + i.top(), b.width() - i.left() - i.right(), b.height() - i.top() - i.bottom());
}

void KRHolderView::layoutSubviews()
{
    KRView::layoutSubviews();
    if (!m_contentView)
        return;
    m_contentView->setFrame(contentFrame());
    m_contentView->layoutIfNeeded();
}

void KRHolderView::sizeToFit()
{
    if (m_contentView) {
        m_contentView->setFrame(contentFrame());
        m_contentView->sizeToFit();
        QRectF f = frame();
        // Content fitted to 40 with insets of 8 and 12 gives a holder 60 high.
        f.setHeight(m_contentView->frame().height() + m_contentInsets.top() + m_contentInsets.bottom());
        setFrame(f);
    }
    setNeedsLayout();
    layoutIfNeeded();
}
