/*
 * Both setters end in setHighlighted(), which enforces the hold, so the flag has to be stored
 * before that call.
 */
#include "KRButton.h"

KRButton::KRButton(Type type, const QRectF &frame)
    : Button(type, frame)
{ }

void KRButton::setForceHighlighted(bool force)
{
    if (force == m_forceHighlighted)
        return;
    m_forceHighlighted = force;
    setHighlighted(force);
}

void KRButton::setHighlighted(bool highlighted)
{
    if (m_forceHighlighted)
        return;
    Button::setHighlighted(highlighted);
}
