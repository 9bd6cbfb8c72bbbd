#include "KRView.h"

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
