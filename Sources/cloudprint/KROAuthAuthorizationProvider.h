#pragma once

#include "MPOAuthCenter.h"

#include <QtCore/QThread>

#include <mutex>

class KROAuthAuthorizationProvider;

// Renewal of the header; the OAuth 1.0 center never renews, so neither call is ever made.
class KROAuthAuthorizationProviderDelegate
{
public:
    virtual ~KROAuthAuthorizationProviderDelegate() = default;
    virtual void authorizationProviderWillRefreshAuthorization(KROAuthAuthorizationProvider *) { }
    virtual void authorizationProviderDidRefreshAuthorization(
        KROAuthAuthorizationProvider *, const platform::ErrorPtr &)
    { }
};

// What the cloud print client of one thread knows of the sign-in: whether it is signed in, and a
// new "Authorization" header for each request. The sign-in center tells it of sign-in and
// sign-out on the center's thread while the client's thread reads it: a lock guards its state.
class KROAuthAuthorizationProvider : public MPOAuthCenterDelegate
{
public:
    // Set up on the main thread; the creating thread waits for it.
    KROAuthAuthorizationProvider();
    ~KROAuthAuthorizationProvider() override;
    KROAuthAuthorizationProvider(const KROAuthAuthorizationProvider &) = delete;
    KROAuthAuthorizationProvider &operator=(const KROAuthAuthorizationProvider &) = delete;

    // Reads the center's state and registers with it.
    void setup();
    // Leaves the center.
    void cleanup();

    bool isAuthorized() const;
    // The header held since the last sign-in; null when signed out.
    QString authorizationHeader() const;
    // Sets "Authorization" to a header built for this request (its own timestamp and nonce);
    // false, leaving the request unsigned, when signed out.
    bool signRequest(GBHTTPRequest &request) const;
    // The sign-in error that a failed request stands for, or null.
    static platform::ErrorPtr OAuthErrorFromError(const platform::ErrorPtr &error, const QByteArray &responseData);

    bool isRefreshingAuthorization() const;
    bool canRefreshAuthorization() const;
    void refreshAuthorization() { }

    KROAuthAuthorizationProviderDelegate *delegate() const;
    // Remembers the calling thread as the delegate's thread (none for a null delegate).
    void setDelegate(KROAuthAuthorizationProviderDelegate *delegate);

    void OAuthCenterDidFinishAuthorization(MPOAuthCenter *center) override;
    void OAuthCenterDidFinishInvalidation(MPOAuthCenter *center) override;

private:
    mutable std::mutex m_lock;
    bool m_refreshingAuthorization = false;
    KROAuthAuthorizationProviderDelegate *m_delegate = nullptr;
    QString m_authorizationHeader;
    QThread *m_delegateThread = nullptr;
    bool m_registered = false;
};
