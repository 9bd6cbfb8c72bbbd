/*
 * Turns touches into clicks, with the highlight as the tracking state. A touch sets it, a move
 * makes it follow whether the finger is inside, and lifting the finger calls onClick() only if it
 * is still set.
 */
#include "KRClickableAttributedLabel.h"

KRClickableAttributedLabel::KRClickableAttributedLabel(const QRectF &frame)
    : KRAttributedLabel(frame)
{
    // Brings interaction in line from the start, before any setEnabled() call.
    setUserInteractionEnabled(isEnabled());
}

void KRClickableAttributedLabel::setEnabled(bool enabled)
{
    KRAttributedLabel::setEnabled(enabled);
    setUserInteractionEnabled(enabled);
    setNeedsDisplay();
}

void KRClickableAttributedLabel::onClick()
{
    if (m_target && m_action)
        m_action(this);
}

void KRClickableAttributedLabel::touchesBegan(const platform::ui::Touch &)
{
    setHighlighted(true);
}

void KRClickableAttributedLabel::touchesMoved(const platform::ui::Touch &touch)
{
    setHighlighted(bounds().contains(touch.locationInView(this)));
}

void KRClickableAttributedLabel::touchesEnded(const platform::ui::Touch &touch)
{
    if (!isHighlighted())
        return;
    // Cleared before onClick(), so the action finds the label no longer highlighted.
    setHighlighted(false);
    if (bounds().contains(touch.locationInView(this)))
        onClick();
}

void KRClickableAttributedLabel::touchesCancelled(const platform::ui::Touch &)
{
    setHighlighted(false);
}
