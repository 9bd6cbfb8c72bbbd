#pragma once

#include "foundation/GBDelegateMultiplexer.h"
#include "platform/Error.h"

#include <QtCore/QString>

#include <mutex>

class KRSignInCenterBinding;

// Observers of the cloud-account sign-in; every method is optional.
class KRSignInCenterBindingDelegate
{
public:
    virtual ~KRSignInCenterBindingDelegate() = default;
    virtual void OAuthCenterWillInitiateAuthorization(KRSignInCenterBinding *) { }
    virtual void OAuthCenterDidFinishAuthorization(KRSignInCenterBinding *) { }
    virtual void OAuthCenterRequiredVerificationCode(KRSignInCenterBinding *) { }
    virtual void OAuthCenterDidFail(KRSignInCenterBinding *, const platform::ErrorPtr &) { }
};

// What the cloud subsystem plugs into the sign-in center.
class KRSignInCenterBackend
{
public:
    virtual ~KRSignInCenterBackend() = default;
    virtual bool isAuthorized() const = 0;
    virtual void invalidate() = 0;
    virtual QString preferredActivationTitle() const = 0;
};

// The shared cloud-account sign-in center. Until a backend is installed nobody is signed in.
class KRSignInCenterBinding
{
public:
    static constexpr const char *ErrorDomain = "kMPOAuthCenterErrorDomain";
    // SignOutIncomplete: the keychain kept the sign-in a sign-out removed, so the next start would
    // sign the user in again; the keychain's error is the underlying one.
    enum ErrorCode : qint64 {
        TokenInvalid = -1000,
        TokenExpired = -1002,
        RefreshFailed = -1003,
        SignOutIncomplete = -1004
    };

    static KRSignInCenterBinding &defaultCenter();

    // Installs the backend (not owned); null goes back to nobody signed in.
    void setBackend(KRSignInCenterBackend *backend);
    KRSignInCenterBackend *backend() const { return m_backend; }

    bool isAuthorized() const;
    // Signs the user out.
    void invalidate();
    // The title of the sign-in button; empty without a backend.
    QString preferredActivationTitle() const;

    void addDelegate(KRSignInCenterBindingDelegate *delegate) { m_delegates.addDelegate(delegate); }
    void removeDelegate(KRSignInCenterBindingDelegate *delegate) { m_delegates.removeDelegate(delegate); }

    // Told by the backend, on the thread it runs on.
    void notifyWillInitiateAuthorization();
    void notifyDidFinishAuthorization();
    void notifyRequiredVerificationCode();
    void notifyDidFail(const platform::ErrorPtr &error);

private:
    KRSignInCenterBinding() = default;

    mutable std::mutex m_mutex;
    KRSignInCenterBackend *m_backend = nullptr;
    GBDelegateMultiplexer<KRSignInCenterBindingDelegate> m_delegates;
};
