/*
 * Provides what the sign-in centers share: an e-mail address mirrored in the user defaults, a
 * request scheduler made on first use, delayed work that can be cancelled, and the mapping of
 * failed answers to the center's own errors. The shared center is built once, and a stored sign-in
 * of the earlier kind is ended on the way. Provider registration and notification use one lock,
 * the e-mail address another.
 */
#include "MPOAuthCenter.h"

#include "MPOAuth1Center.h"
#include "MPOAuth2Center.h"

#include "foundation/KRError.h"
#include "foundation/KRResetAppDataHandler.h"
#include "foundation/URLExtension.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"

#include <QtCore/QStringDecoder>

MPOAuthCenter::MPOAuthCenter()
{
    m_emailAddress = platform::UserDefaults::standard().stringForKey(EmailAddressDefaultsKey);
}

MPOAuthCenter::~MPOAuthCenter()
{
    // The derived part is already destroyed here, so the delegate is detached before the cancel; a
    // callback from the scheduler would otherwise reach a partly destroyed object.
    cancelDelayedWork();
    if (m_requestScheduler) {
        m_requestScheduler->setDelegate(nullptr);
        m_requestScheduler->cancel();
    }
}

MPOAuth1Center &MPOAuthCenter::defaultCenter()
{
    static const std::unique_ptr<MPOAuth1Center> center = createSharedCenter();
    return *center;
}

std::unique_ptr<MPOAuth1Center> MPOAuthCenter::createSharedCenter()
{
    MPOAuth2Center earlier;
    auto center = std::make_unique<MPOAuth1Center>();
    if (!earlier.accessToken().isEmpty()) {
        // The earlier kind of sign-in is only ended. The address stays while an OAuth 1.0
        // sign-in still uses it.
        const bool keepEmailAddress = center->accessToken() != nullptr;
        earlier.endSignIn(keepEmailAddress);
        // Both centers copied the address when they were built, so ending the earlier one removes
        // the stored default but not this center's copy.
        if (!keepEmailAddress)
            center->setEmailAddress(QString());
    }
    return center;
}

QString MPOAuthCenter::verificationCodeFromURL(const QUrl &url)
{
    return MPExtension::valueOfQueryParameter(url, QStringLiteral("vc"));
}

void MPOAuthCenter::resetData()
{
    defaultCenter().invalidate();
}

void MPOAuthCenter::setEmailAddress(const QString &emailAddress)
{
    {
        std::lock_guard lock(m_emailMutex);
        // QString treats null and empty as equal, so nullness is compared too: going from "" to
        // null must still get through to remove the default.
        if (emailAddress == m_emailAddress && emailAddress.isNull() == m_emailAddress.isNull())
            return;
        m_emailAddress = emailAddress;
    }
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    if (emailAddress.isNull())
        defaults.removeObjectForKey(EmailAddressDefaultsKey);
    else
        defaults.setObject(emailAddress, EmailAddressDefaultsKey);
    defaults.synchronize();
}

void MPOAuthCenter::cancel()
{
    if (m_requestScheduler)
        m_requestScheduler->cancel();
    cancelDelayedWork();
}

platform::ErrorPtr MPOAuthCenter::OAuthErrorFromError(const platform::ErrorPtr &error) const
{
    return OAuthErrorFromError(error, m_responseData);
}

platform::ErrorPtr MPOAuthCenter::OAuthErrorFromError(const platform::ErrorPtr &error, const QByteArray &responseData)
{
    if (!error)
        return nullptr;
    // A 400 maps to ErrorInvalidVerifier whatever the body says, but a 401 is decided by its text:
    // "Expired token" gives ErrorTokenExpired, while an empty or non-UTF-8 body gives null, as
    // does a 500.
    if (error->code() == 400)
        return makeError(ErrorInvalidVerifier, QStringLiteral("Invalid verifier"));
    if (error->code() != 401 || responseData.isEmpty())
        return nullptr;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(responseData);
    if (decoder.hasError())
        return nullptr;
    if (text.contains(QLatin1String("Expired token")))
        return makeError(ErrorTokenExpired, QStringLiteral("Token expired"));
    if (text.contains(QLatin1String("Invalid token")))
        return makeError(ErrorInvalidToken, QStringLiteral("Token invalid"));
    return nullptr;
}

void MPOAuthCenter::registerAuthorizationProvider(MPOAuthCenterDelegate *provider)
{
    std::lock_guard lock(m_lock);
    m_authorizationProviderHolder.addDelegate(provider);
}

void MPOAuthCenter::unregisterAuthorizationProvider(MPOAuthCenterDelegate *provider)
{
    std::lock_guard lock(m_lock);
    m_authorizationProviderHolder.removeDelegate(provider);
}

QString MPOAuthCenter::preferredActivationTitle() const
{
    return platform::Bundle::main().localizedString(QStringLiteral("cActivateButton"));
}

GBRequestScheduler &MPOAuthCenter::requestScheduler()
{
    if (!m_requestScheduler) {
        m_requestScheduler = std::make_unique<GBRequestScheduler>();
        m_requestScheduler->setDelegate(this);
    }
    return *m_requestScheduler;
}

void MPOAuthCenter::performAfterDelay(std::chrono::milliseconds delay, std::function<void()> work)
{
    // The closure is built before schedule() returns the id, so the two share a holder that is
    // filled in afterwards.
    auto id = std::make_shared<platform::Scheduler::TimerId>(0);
    *id = platform::Scheduler::current().schedule(delay, this, [this, id, work = std::move(work)] {
        // The id is dropped before the work runs, so a cancel made from inside the work does not
        // count it as pending.
        m_delayedWork.remove(*id);
        work();
    });
    m_delayedWork.insert(*id);
}

void MPOAuthCenter::cancelDelayedWork()
{
    // The set is emptied before the loop, which then walks a local copy that changes to
    // m_delayedWork cannot disturb.
    const QSet<platform::Scheduler::TimerId> pending = std::exchange(m_delayedWork, {});
    for (platform::Scheduler::TimerId id : pending)
        platform::Scheduler::current().cancel(id);
}

platform::ErrorPtr MPOAuthCenter::makeError(qint64 code, const QString &description, const QVariantMap &userInfo)
{
    KRErrorPtr error = KRError::errorWithDomain(ErrorDomain, code, userInfo);
    if (!description.isEmpty())
        error->setLocalizedDescription(description);
    return error;
}
