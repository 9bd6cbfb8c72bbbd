#pragma once

#include "foundation/GBDelegateMultiplexer.h"
#include "foundation/GBRequestScheduler.h"
#include "platform/Error.h"
#include "platform/Scheduler.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QUrl>

#include <memory>
#include <mutex>

class MPOAuthCenter;
class MPOAuth1Center;

// Listeners of the sign-in center; every call is optional and receives the center.
class MPOAuthCenterDelegate
{
public:
    virtual ~MPOAuthCenterDelegate() = default;
    virtual void OAuthCenterWillInitiateAuthorization(MPOAuthCenter *) { }
    virtual void OAuthCenterRequiredVerificationCode(MPOAuthCenter *) { }
    virtual void OAuthCenterWillContinueAuthorization(MPOAuthCenter *) { }
    virtual void OAuthCenterDidFinishAuthorization(MPOAuthCenter *) { }
    virtual void OAuthCenterDidFinishInvalidation(MPOAuthCenter *) { }
    virtual void OAuthCenterWillObtainNewCredentials(MPOAuthCenter *) { }
    virtual void OAuthCenterDidObtainNewCredentials(MPOAuthCenter *) { }
    virtual void OAuthCenterDidFailWithError(MPOAuthCenter *, const platform::ErrorPtr &) { }
};

// The cloud account's sign-in center. The shared center is always an MPOAuth1Center; the
// properties "authorized" and "verificationNeeded" are observable.
class MPOAuthCenter : public QObject, public GBRequestSchedulerDelegate
{
    Q_OBJECT
    Q_PROPERTY(bool authorized READ isAuthorized NOTIFY authorizedChanged)
    Q_PROPERTY(bool verificationNeeded READ isVerificationNeeded NOTIFY verificationNeededChanged)

public:
    static inline const QString ErrorDomain = QStringLiteral("kMPOAuthCenterErrorDomain");
    enum ErrorCode : qint64 {
        ErrorFailed = -1,
        ErrorInvalidRequestToken = -999,
        ErrorInvalidToken = -1000,
        ErrorInvalidVerifier = -1001,
        ErrorTokenExpired = -1002,
        ErrorCredentialRefreshFailed = -1003,
        // A sign-out whose removal the keychain refused (the keychain's error underlies it).
        ErrorSignOutIncomplete = -1004,
    };
    static inline const QString EmailAddressDefaultsKey = QStringLiteral("emailAddress");
    // User-info keys of the center's errors.
    static inline const QString HTTPRequestErrorKey = QStringLiteral("HTTPRequestErrorKey");
    static inline const QString HTTPResponseErrorKey = QStringLiteral("HTTPResponseErrorKey");

    ~MPOAuthCenter() override;

    // The shared center, made once (also under concurrent first calls).
    static MPOAuth1Center &defaultCenter();
    // Makes a shared center as at start-up: ends a stored sign-in of the earlier kind and reads
    // the stored state. Used once by defaultCenter; tests use it to see a restart.
    static std::unique_ptr<MPOAuth1Center> createSharedCenter();

    // The "vc" query value of a verification link, as written.
    static QString verificationCodeFromURL(const QUrl &url);
    // Signs the shared center out when the user resets all application data.
    static void resetData();

    virtual unsigned OAuthVersion() const = 0;
    virtual QString host() const { return {}; }
    virtual QUrl onrampURL() const { return {}; }

    // Any thread may ask (the account printer browser does from its own).
    QString emailAddress() const
    {
        std::lock_guard lock(m_emailMutex);
        return m_emailAddress;
    }
    // Mirrored in the user default "emailAddress" (removed for a null address).
    void setEmailAddress(const QString &emailAddress);

    virtual bool isAuthorized() const { return false; }
    virtual bool isVerificationNeeded() const { return false; }
    // An exchange is queued or running.
    bool isActive() const { return m_requestScheduler && m_requestScheduler->isLoading(); }

    virtual void initiateAuthorizationWithEmail(const QString &emailAddress) = 0;
    virtual void continueAuthorizationWithVerificationCode(const QString &code) = 0;
    virtual void invalidate() = 0;
    // Stops the exchanges in progress without any callback for them.
    virtual void cancel();

    virtual QString authorizationHeader() { return {}; }
    virtual void signRequest(const GBHTTPRequestPtr &request) = 0;

    // The center's error for a failed exchange, read against its last answer, or null.
    platform::ErrorPtr OAuthErrorFromError(const platform::ErrorPtr &error) const;
    // The same against the given answer body.
    static platform::ErrorPtr OAuthErrorFromError(const platform::ErrorPtr &error, const QByteArray &responseData);

    void addDelegate(MPOAuthCenterDelegate *delegate) { m_delegateHolder.addDelegate(delegate); }
    void removeDelegate(MPOAuthCenterDelegate *delegate) { m_delegateHolder.removeDelegate(delegate); }
    // Providers are told before the delegates, under the center's lock; any thread may register.
    void registerAuthorizationProvider(MPOAuthCenterDelegate *provider);
    void unregisterAuthorizationProvider(MPOAuthCenterDelegate *provider);

    virtual bool canObtainNewCredentials() const { return false; }
    virtual bool isObtainingNewCredentials() const { return false; }

    // The title of the activation button.
    QString preferredActivationTitle() const;

signals:
    void authorizedChanged();
    void verificationNeededChanged();

protected:
    MPOAuthCenter();

    GBRequestScheduler &requestScheduler();
    const QByteArray &responseData() const { return m_responseData; }
    void setResponseData(const QByteArray &data) { m_responseData = data; }
    void setEmailAddressWithoutStoring(const QString &emailAddress)
    {
        std::lock_guard lock(m_emailMutex);
        m_emailAddress = emailAddress;
    }

    // Tells the providers (under the lock), then the delegates.
    template <class Method, class... Args> void notifyListeners(Method method, Args &&...args)
    {
        {
            std::lock_guard lock(m_lock);
            m_authorizationProviderHolder.makeDelegatesPerform(method, this, args...);
        }
        m_delegateHolder.makeDelegatesPerform(method, this, args...);
    }

    // Runs the work on the calling thread's run loop after the delay, unless cancelled first.
    void performAfterDelay(std::chrono::milliseconds delay, std::function<void()> work);
    void cancelDelayedWork();

    static platform::ErrorPtr makeError(qint64 code, const QString &description, const QVariantMap &userInfo = {});

private:
    std::unique_ptr<GBRequestScheduler> m_requestScheduler;
    GBDelegateMultiplexer<MPOAuthCenterDelegate> m_delegateHolder;
    QByteArray m_responseData;
    mutable std::mutex m_emailMutex;
    QString m_emailAddress;
    GBDelegateMultiplexer<MPOAuthCenterDelegate> m_authorizationProviderHolder;
    std::recursive_mutex m_lock;
    QSet<platform::Scheduler::TimerId> m_delayedWork;
};
