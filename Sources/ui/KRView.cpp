/*
 * Runs the base layout before telling the delegate, so the delegate has the last word on where
 * subviews go.
 */
#include "KRView.h"

#include "platform/ui/Window.h"

KRView::KRView(const QRectF &frame)
    : View(frame)
{
}

void KRView::layoutSubviews()
{
    View::layoutSubviews();
    if (m_delegate)
        m_delegate->layoutSubviews(this);
}

void KRView::didMoveToWindow()
{
    View::didMoveToWindow();
    emit windowChanged();
}

QObject *KRView::windowObject() const
{
    return View::window();
}
