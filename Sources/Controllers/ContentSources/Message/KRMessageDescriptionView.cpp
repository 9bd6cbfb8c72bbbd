#include "KRMessageDescriptionView.h"

KRMessageDescriptionView::KRMessageDescriptionView(const QRectF &frame)
    : platform::ui::View(frame)
{ }

void KRMessageDescriptionView::printButtonPressed()
{
    if (m_delegate && m_delegate->respondsToMessageDescriptionViewWantsToPrint())
        m_delegate->messageDescriptionViewWantsToPrint(this);
}
