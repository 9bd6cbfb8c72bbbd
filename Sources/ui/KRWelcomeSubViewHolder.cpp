/*
 * Moves and fades one view between a start and an end state as an offset changes, holding the
 * nearer state outside that range.
 */
#include "KRWelcomeSubViewHolder.h"

KRWelcomeSubViewHolder::KRWelcomeSubViewHolder(platform::ui::View *view)
    : m_view(view)
{ }

void KRWelcomeSubViewHolder::updateWithOffset(double offset)
{
    if (!m_view)
        return;
    if (offset <= m_startOffset) {
        m_view->setCenter(m_startPoint);
        m_view->setAlpha(m_startAlpha);
        // Shows the view again when the offset comes back from a hidden end.
        m_view->setHidden(false);
    } else if (offset >= m_endOffset) {
        m_view->setCenter(m_endPoint);
        m_view->setAlpha(m_endAlpha);
        if (m_shouldHideAtEndPoint)
            m_view->setHidden(true);
    } else {
        // Here startOffset < offset < endOffset, so the span is never 0.
        const double t = (offset - m_startOffset) / (m_endOffset - m_startOffset);
        // With offsets 100 to 200, offset 150 gives t = 0.5, halfway in position and alpha.
        m_view->setCenter(m_startPoint + t * (m_endPoint - m_startPoint));
        m_view->setAlpha(m_startAlpha + t * (m_endAlpha - m_startAlpha));
        m_view->setHidden(false);
    }
}
