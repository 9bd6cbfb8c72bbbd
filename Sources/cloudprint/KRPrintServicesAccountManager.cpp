/*
 * Keeps the print SDK's stored cloud user in step with the account signed in at the sign-in
 * center. A sign-in or sign-out there sets the cloud user's e-mail, tells the delegates, removes
 * the stored SDK user and, for a non-empty e-mail, requests a new one. The SDK's answer arrives
 * later and is moved to the manager's run loop before it becomes the current user. The e-mail has
 * a lock of its own; the SDK user is changed without one and so belongs to that loop.
 */
#include "KRPrintServicesAccountManager.h"

#include "MPOAuth1Center.h"

#include "foundation/KRGATracker.h"
#include "foundation/KRResetAppDataHandler.h"
#include "platform/RunLoop.h"
#include "platform/UserDefaults.h"

#include <atomic>

namespace {
// The constant exists for its initializer, which registers the reset function during static
// initialization, without anyone having to create the manager first.
const bool accountManagerResetRegistered = [] {
    KRResetAppDataHandler::registerResetConsumerClass(
        KRPrintServicesAccountManager::ResetConsumerClassName, &KRPrintServicesAccountManager::resetData);
    return true;
}();

QString accountManagerSDKAppKey()
{
    const QVariant key
        = platform::UserDefaults::standard().objectForKey(KRPrintServicesAccountManager::SDKAppKeyDefaultsKey);
    const QString text = key.toString();
    // A stored value that is missing or has no text form gives an empty string, and the built-in
    // key is used.
    return text.isEmpty() ? KRPrintServicesAccountManager::SDKAppKeyDefault : text;
}
} // namespace

const std::shared_ptr<KRPrintServicesAccountManager> &KRPrintServicesAccountManager::defaultManager()
{
    // It follows the sign-in center and tells its delegates on the main thread, so it is made
    // there even when a printer browser asks first.
    static std::atomic<bool> made { false };
    // The hop to the main thread comes before the static below is touched. A thread that began
    // initializing it and then waited for the main thread could block forever if the main thread
    // asked for the manager meanwhile. Once the flag is set, other threads skip the hop.
    if (!made.load() && !platform::isMainThread())
        platform::performOnMainThread([] { defaultManager(); }, true);
    static const auto manager = [] {
        auto shared = std::make_shared<KRPrintServicesAccountManager>(MPOAuthCenter::defaultCenter());
        made.store(true);
        return shared;
    }();
    return manager;
}

void KRPrintServicesAccountManager::resetData()
{
    // Null removes the current user from the SDK's store; with no current user, setMSRUser() still
    // removes a cloud user found there.
    defaultManager()->setMSRUser(nullptr);
}

void KRPrintServicesAccountManager::setupGANCustomVariablesOfDefaultManager()
{
    defaultManager()->setupGANCustomVariables();
}

KRPrintServicesAccountManager::KRPrintServicesAccountManager(MPOAuthCenter &center)
    : m_center(center)
    , m_loop(platform::RunLoop::current())
{
    KRPrintLocationsSDK::setAppKey(accountManagerSDKAppKey());
    KRPrintLocationsSDK::setAppVersion(SDKAppVersion);
    // Assigned directly, not through setMSRUser(), since taking over the user already stored must
    // neither remove it nor notify anyone.
    m_MSRUser = MSVUser();
    m_center.addDelegate(this);
    if (!m_center.isAuthorized()) {
        // An empty e-mail only removes: a cloud user left in the store from an earlier session
        // goes, and none is added.
        addMSVUserWithEmail(QString());
        return;
    }
    {
        QMutexLocker lock(&m_cloudUserLock);
        m_cloudUser = m_center.emailAddress();
    }
    if (m_center.authorizationHeader().isEmpty())
        return;
    // A stored user whose address matches exactly is kept, which avoids removing and
    // authenticating it again at each start.
    if (m_MSRUser && m_MSRUser->emailAddress() == cloudUser())
        return;
    addMSVUserWithEmail(cloudUser());
}

KRPrintServicesAccountManager::~KRPrintServicesAccountManager()
{
    m_center.removeDelegate(this);
}

void KRPrintServicesAccountManager::addDelegate(KRPrintServicesAccountManagerDelegate *delegate)
{
    m_delegatesHolder.addDelegate(delegate);
}

void KRPrintServicesAccountManager::removeDelegate(KRPrintServicesAccountManagerDelegate *delegate)
{
    m_delegatesHolder.removeDelegate(delegate);
}

void KRPrintServicesAccountManager::setupGANCustomVariables()
{
    const bool activated = m_MSRUser && m_MSRUser->isActivated();
    KRGATracker::setCustomVariableAtIndex(
        ActivationCustomVariableIndex, activated ? QStringLiteral("Cloud-Activated") : QStringLiteral("No-Activated"));
}

QString KRPrintServicesAccountManager::cloudUser() const
{
    QMutexLocker lock(&m_cloudUserLock);
    return m_cloudUser;
}

void KRPrintServicesAccountManager::setMSRUser(const KRPrintLocationsSDKUserPtr &user)
{
    if (user != m_MSRUser) {
        // The old user leaves the store only if the new one is not equal to it. Removal works by
        // equality, so removing the old entry for an equal user could take out the new one. A null
        // user equals none, so passing null removes the old one.
        if (m_MSRUser && !m_MSRUser->isEqual(user.get()))
            KRPrintLocationsSDK::removeUser(m_MSRUser);
        m_MSRUser = user;
        m_delegatesHolder.makeDelegatesPerform(
            &KRPrintServicesAccountManagerDelegate::printServicesAccountManagerDidChangeMSRUser, this);
        return;
    }
    // Reached with null when there is no current user either: the store may still hold a cloud
    // user this manager never took over, and the first such entry is removed.
    if (!user)
        removeUserWithAccountType(KRPrintLocationsSDKUser::CloudAccount);
}

void KRPrintServicesAccountManager::setCloudUser(const QString &email)
{
    {
        // The lock is released before the delegates are called, since a delegate may well ask for
        // cloudUser(), which takes it too. They hear of the new e-mail before the SDK user is
        // exchanged.
        QMutexLocker lock(&m_cloudUserLock);
        m_cloudUser = email;
    }
    m_delegatesHolder.makeDelegatesPerform(
        &KRPrintServicesAccountManagerDelegate::printServicesAccountManagerDidChangeCloudUser, this);
    addMSVUserWithEmail(email);
}

KRPrintLocationsSDKUserPtr KRPrintServicesAccountManager::MSVUser() const
{
    for (const auto &user : KRPrintLocationsSDK::listUsers())
        if (user && user->accountType() == KRPrintLocationsSDKUser::CloudAccount)
            return user;
    return nullptr;
}

bool KRPrintServicesAccountManager::removeUserWithAccountType(qint32 accountType)
{
    for (const auto &user : KRPrintLocationsSDK::listUsers())
        if (user && user->accountType() == accountType)
            return KRPrintLocationsSDK::removeUser(user);
    return false;
}

void KRPrintServicesAccountManager::addMSVUserWithEmail(const QString &email)
{
    // The old user goes before the new one is requested, so there is no current user until
    // addUserComplete() brings the answer.
    if (const auto stored = MSVUser()) {
        KRPrintLocationsSDK::removeUser(stored);
        setMSRUser(nullptr);
    }
    if (email.isEmpty())
        return;
    KRPrintLocationsSDK::addUser(email, VerificationLink, m_center.authorizationHeader(), this);
}

void KRPrintServicesAccountManager::addUserComplete(const KRPrintLocationsSDKUserPtr &user)
{
    // The SDK answers on its own callback queue; the manager and its delegates live on its loop.
    if (!m_loop || m_loop->isCurrent()) {
        setMSRUser(user);
        return;
    }
    // The user is captured by value and stays alive until the call runs. The weak pointer is
    // checked on the loop before this is used, so an answer that comes after the manager's
    // destruction is dropped.
    m_loop->perform([alive = std::weak_ptr<bool>(m_alive), this, user] {
        if (alive.lock())
            setMSRUser(user);
    });
}

void KRPrintServicesAccountManager::OAuthCenterDidFinishAuthorization(MPOAuthCenter *)
{
    setCloudUser(m_center.emailAddress());
}

void KRPrintServicesAccountManager::OAuthCenterDidFinishInvalidation(MPOAuthCenter *)
{
    // Empty means signed out: the stored cloud user is removed and no new one requested.
    setCloudUser(QString());
}
