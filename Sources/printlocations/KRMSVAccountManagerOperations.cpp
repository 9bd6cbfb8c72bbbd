/*
 * Adapts the SDK's user and configuration calls to the table of functions the account manager
 * works with. Users are wrapped on the way out and unwrapped on the way in, so the caller deals
 * only with the KRPrintLocationsSDKUser interface. Adding a user is asynchronous in form: a small
 * heap object stands between the SDK and the caller's delegate until the outcome arrives.
 */
#include "KRMSVAccountManagerOperations.h"

#include "OVAuthentication.h"
#include "OVConfig.h"

namespace {

// Hands the one outcome of an add request on to the account manager's delegate, then goes.
class AccountManagerAddDelegate : public OVAuthenticationDelegate
{
public:
    // The target is not owned and may be null, in which case the outcome is dropped.
    explicit AccountManagerAddDelegate(KRPrintLocationsSDKDelegate *target)
        : m_target(target)
    { }
    void addUserComplete(const OVUserPtr &user) override
    {
        if (m_target)
            m_target->addUserComplete(std::make_shared<KRMSVAccountManagerUser>(user));
        // Has to stay the last statement, as no member may be touched after it.
        delete this;
    }
    void authenticationDidFail(const OVUserPtr &user, qint32 failCode, const QString &errorDescription) override
    {
        if (m_target)
            m_target->authenticationDidFail(
                std::make_shared<KRMSVAccountManagerUser>(user), failCode, errorDescription);
        delete this;
    }

private:
    KRPrintLocationsSDKDelegate *m_target;
};

} // namespace

bool KRMSVAccountManagerUser::isEqual(const KRPrintLocationsSDKUser *other) const
{
    // A null or foreign user fails the cast and is unequal. A wrapper around no user equals
    // nothing, not even itself.
    const auto *sdkUser = dynamic_cast<const KRMSVAccountManagerUser *>(other);
    return sdkUser && m_user && m_user->isEqual(sdkUser->m_user.get());
}

KRPrintLocationsSDK::Operations KRMSVAccountManagerOperations::operations()
{
    KRPrintLocationsSDK::Operations ops;
    ops.listUsers = [] {
        QList<KRPrintLocationsSDKUserPtr> users;
        for (const OVUserPtr &user : OVAuthentication::listUsers())
            users.append(std::make_shared<KRMSVAccountManagerUser>(user));
        return users;
    };
    ops.removeUser = [](const KRPrintLocationsSDKUserPtr &user) {
        const auto *sdkUser = dynamic_cast<const KRMSVAccountManagerUser *>(user.get());
        return sdkUser && OVAuthentication::removeUser(sdkUser->user());
    };
    ops.addUser = [](const QString &email, const QUrl &verificationLink, const QString &authorizationHeader,
                      KRPrintLocationsSDKDelegate *delegate) {
        // Ownership depends on the result: on false the forwarder is deleted here, and on true it
        // deletes itself in whichever callback arrives.
        auto *forward = new AccountManagerAddDelegate(delegate);
        if (!OVAuthentication::addUser(email, verificationLink, authorizationHeader, forward))
            delete forward;
    };
    ops.setAppKey = [](const QString &key) { OVConfig::setAppKey(key); };
    ops.setAppVersion = [](const QString &version) { OVConfig::setAppVersion(version); };
    return ops;
}
