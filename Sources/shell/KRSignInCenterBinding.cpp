/*
 * Answers sign-in questions from the installed backend and passes the backend's events on to the
 * registered delegates, on the caller's thread. The mutex covers the backend pointer; the notify
 * methods do not take it.
 */
#include "KRSignInCenterBinding.h"

KRSignInCenterBinding &KRSignInCenterBinding::defaultCenter()
{
    static KRSignInCenterBinding center;
    return center;
}

void KRSignInCenterBinding::setBackend(KRSignInCenterBackend *backend)
{
    std::lock_guard lock(m_mutex);
    m_backend = backend;
}

bool KRSignInCenterBinding::isAuthorized() const
{
    // The backend is called with the mutex held, so its answer must not come back into a method
    // that locks it.
    std::lock_guard lock(m_mutex);
    return m_backend && m_backend->isAuthorized();
}

void KRSignInCenterBinding::invalidate()
{
    // Only the pointer is read under the lock. The mutex is not recursive, so a backend that asks
    // isAuthorized() while signing out would deadlock if the lock were still held.
    KRSignInCenterBackend *backend;
    {
        std::lock_guard lock(m_mutex);
        backend = m_backend;
    }
    if (backend)
        backend->invalidate();
}

QString KRSignInCenterBinding::preferredActivationTitle() const
{
    std::lock_guard lock(m_mutex);
    return m_backend ? m_backend->preferredActivationTitle() : QString();
}

void KRSignInCenterBinding::notifyWillInitiateAuthorization()
{
    m_delegates.makeDelegatesPerform(&KRSignInCenterBindingDelegate::OAuthCenterWillInitiateAuthorization, this);
}

void KRSignInCenterBinding::notifyDidFinishAuthorization()
{
    m_delegates.makeDelegatesPerform(&KRSignInCenterBindingDelegate::OAuthCenterDidFinishAuthorization, this);
}

void KRSignInCenterBinding::notifyRequiredVerificationCode()
{
    m_delegates.makeDelegatesPerform(&KRSignInCenterBindingDelegate::OAuthCenterRequiredVerificationCode, this);
}

void KRSignInCenterBinding::notifyDidFail(const platform::ErrorPtr &error)
{
    m_delegates.makeDelegatesPerform(&KRSignInCenterBindingDelegate::OAuthCenterDidFail, this, error);
}
