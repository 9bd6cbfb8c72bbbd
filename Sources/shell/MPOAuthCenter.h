#pragma once

#include "foundation/GBDelegateMultiplexer.h"
#include "platform/Error.h"

#include <QtCore/QString>

#include <mutex>

class MPOAuthCenter;

// Observers of the cloud-account sign-in; every method is optional.
class MPOAuthCenterDelegate
{
public:
    virtual ~MPOAuthCenterDelegate() = default;
    virtual void OAuthCenterWillInitiateAuthorization(MPOAuthCenter *) { }
    virtual void OAuthCenterDidFinishAuthorization(MPOAuthCenter *) { }
    virtual void OAuthCenterRequiredVerificationCode(MPOAuthCenter *) { }
    virtual void OAuthCenterDidFail(MPOAuthCenter *, const platform::ErrorPtr &) { }
};

// What the cloud subsystem plugs into the sign-in center.
class MPOAuthCenterBackend
{
public:
    virtual ~MPOAuthCenterBackend() = default;
    virtual bool isAuthorized() const = 0;
    virtual void invalidate() = 0;
    virtual QString preferredActivationTitle() const = 0;
};

// The shared cloud-account sign-in center. Until a backend is installed nobody is signed in.
class MPOAuthCenter
{
public:
    static constexpr const char *ErrorDomain = "kMPOAuthCenterErrorDomain";
    enum ErrorCode : qint64 { TokenInvalid = -1000, TokenExpired = -1002, RefreshFailed = -1003 };

    static MPOAuthCenter &defaultCenter();

    // Installs the backend (not owned); null goes back to nobody signed in.
    void setBackend(MPOAuthCenterBackend *backend);

    bool isAuthorized() const;
    // Signs the user out.
    void invalidate();
    // The title of the sign-in button; empty without a backend.
    QString preferredActivationTitle() const;

    void addDelegate(MPOAuthCenterDelegate *delegate) { m_delegates.addDelegate(delegate); }
    void removeDelegate(MPOAuthCenterDelegate *delegate) { m_delegates.removeDelegate(delegate); }

    // Told by the backend, on the thread it runs on.
    void notifyWillInitiateAuthorization();
    void notifyDidFinishAuthorization();
    void notifyRequiredVerificationCode();
    void notifyDidFail(const platform::ErrorPtr &error);

private:
    MPOAuthCenter() = default;

    mutable std::mutex m_mutex;
    MPOAuthCenterBackend *m_backend = nullptr;
    GBDelegateMultiplexer<MPOAuthCenterDelegate> m_delegates;
};
