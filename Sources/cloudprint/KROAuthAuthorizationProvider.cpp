/*
 * Keeps a thread-readable copy of the sign-in center's state, and signs requests with headers
 * asked afresh from that center. Setup copies the current header and the refreshing flag, then
 * registers for the center's callbacks, which replace both values on sign-in and clear them on
 * sign-out. The held header decides whether the provider counts as authorized. Methods that use
 * the held state take the same lock for a short time.
 */
#include "KROAuthAuthorizationProvider.h"

#include "MPOAuth1Center.h"

#include "platform/RunLoop.h"

KROAuthAuthorizationProvider::KROAuthAuthorizationProvider()
{
    // The lambda captures this, which works because the call waits until setup() has run.
    platform::performOnMainThread([this] { setup(); }, true);
}

KROAuthAuthorizationProvider::~KROAuthAuthorizationProvider()
{
    cleanup();
}

void KROAuthAuthorizationProvider::setup()
{
    MPOAuth1Center &center = MPOAuthCenter::defaultCenter();
    {
        // The scope ends before registration: the mutex is not recursive, so a callback arriving
        // during registration could not take it if it were still held here.
        std::lock_guard lock(m_lock);
        m_authorizationHeader = center.authorizationHeader();
        m_refreshingAuthorization = center.isObtainingNewCredentials();
        m_registered = true;
    }
    center.registerAuthorizationProvider(this);
}

void KROAuthAuthorizationProvider::cleanup()
{
    {
        std::lock_guard lock(m_lock);
        // Testing and clearing the flag under one lock lets a single caller go on to unregister; a
        // repeated call, such as the destructor's after an explicit cleanup(), returns here.
        if (!m_registered)
            return;
        m_registered = false;
    }
    MPOAuthCenter::defaultCenter().unregisterAuthorizationProvider(this);
}

bool KROAuthAuthorizationProvider::isAuthorized() const
{
    std::lock_guard lock(m_lock);
    return !m_authorizationHeader.isEmpty();
}

QString KROAuthAuthorizationProvider::authorizationHeader() const
{
    std::lock_guard lock(m_lock);
    return m_authorizationHeader;
}

bool KROAuthAuthorizationProvider::signRequest(GBHTTPRequest &request) const
{
    if (!isAuthorized())
        return false;
    // A header carries its own timestamp and nonce: one is built for every request, never reused.
    const QString header = MPOAuthCenter::defaultCenter().authorizationHeader();
    if (header.isEmpty())
        return false;
    request.setValue(header, QStringLiteral("Authorization"));
    return true;
}

platform::ErrorPtr KROAuthAuthorizationProvider::OAuthErrorFromError(
    const platform::ErrorPtr &error, const QByteArray &responseData)
{
    return MPOAuthCenter::OAuthErrorFromError(error, responseData);
}

bool KROAuthAuthorizationProvider::isRefreshingAuthorization() const
{
    std::lock_guard lock(m_lock);
    return m_refreshingAuthorization;
}

bool KROAuthAuthorizationProvider::canRefreshAuthorization() const
{
    return MPOAuthCenter::defaultCenter().canObtainNewCredentials() && isAuthorized();
}

KROAuthAuthorizationProviderDelegate *KROAuthAuthorizationProvider::delegate() const
{
    std::lock_guard lock(m_lock);
    return m_delegate;
}

void KROAuthAuthorizationProvider::setDelegate(KROAuthAuthorizationProviderDelegate *delegate)
{
    std::lock_guard lock(m_lock);
    m_delegate = delegate;
    m_delegateThread = delegate ? QThread::currentThread() : nullptr;
}

void KROAuthAuthorizationProvider::OAuthCenterDidFinishAuthorization(MPOAuthCenter *center)
{
    // The header is fetched before locking, so the center is not called with the lock held. A null
    // center yields a null header, which makes isAuthorized() false.
    const QString header = center ? center->authorizationHeader() : QString();
    std::lock_guard lock(m_lock);
    m_refreshingAuthorization = false;
    m_authorizationHeader = header;
}

void KROAuthAuthorizationProvider::OAuthCenterDidFinishInvalidation(MPOAuthCenter *center)
{
    Q_UNUSED(center);
    std::lock_guard lock(m_lock);
    m_refreshingAuthorization = false;
    m_authorizationHeader.clear();
}
