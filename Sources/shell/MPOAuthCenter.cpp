/*
 * Passes sign-in questions on to a replaceable backend and spreads the backend's events to the
 * registered delegates. The mutex guards the backend pointer; the notify methods don't take it.
 */
#include "MPOAuthCenter.h"

MPOAuthCenter &MPOAuthCenter::defaultCenter()
{
    static MPOAuthCenter center;
    return center;
}

void MPOAuthCenter::setBackend(MPOAuthCenterBackend *backend)
{
    std::lock_guard lock(m_mutex);
    m_backend = backend;
}

bool MPOAuthCenter::isAuthorized() const
{
    std::lock_guard lock(m_mutex);
    // The backend answers while the lock is held, so its isAuthorized() must not call back into a
    // method that locks: std::mutex is not recursive.
    return m_backend && m_backend->isAuthorized();
}

void MPOAuthCenter::invalidate()
{
    MPOAuthCenterBackend *backend;
    {
        // Only the pointer is copied under the lock. The backend can then call isAuthorized() from
        // invalidate() without a deadlock.
        std::lock_guard lock(m_mutex);
        backend = m_backend;
    }
    if (backend)
        backend->invalidate();
}

QString MPOAuthCenter::preferredActivationTitle() const
{
    std::lock_guard lock(m_mutex);
    return m_backend ? m_backend->preferredActivationTitle() : QString();
}

void MPOAuthCenter::notifyWillInitiateAuthorization()
{
    m_delegates.makeDelegatesPerform(&MPOAuthCenterDelegate::OAuthCenterWillInitiateAuthorization, this);
}

void MPOAuthCenter::notifyDidFinishAuthorization()
{
    m_delegates.makeDelegatesPerform(&MPOAuthCenterDelegate::OAuthCenterDidFinishAuthorization, this);
}

void MPOAuthCenter::notifyRequiredVerificationCode()
{
    m_delegates.makeDelegatesPerform(&MPOAuthCenterDelegate::OAuthCenterRequiredVerificationCode, this);
}

void MPOAuthCenter::notifyDidFail(const platform::ErrorPtr &error)
{
    m_delegates.makeDelegatesPerform(&MPOAuthCenterDelegate::OAuthCenterDidFail, this, error);
}
