#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <memory>

// A user of the enterprise print SDK's user store, as the print services account manager sees
// it. The print-locations subsystem wraps its own user type in it.
class KRPrintLocationsSDKUser
{
public:
    enum AccountType : qint32 { CloudAccount = 0, EnterpriseAccount = 1 };

    virtual ~KRPrintLocationsSDKUser() = default;
    virtual QString emailAddress() const = 0;
    virtual qint32 accountType() const = 0;
    virtual bool isActivated() const = 0;
    // The SDK's own rule: never equal to none or to another account type; cloud users by
    // e-mail address without regard to case.
    virtual bool isEqual(const KRPrintLocationsSDKUser *other) const = 0;
};
using KRPrintLocationsSDKUserPtr = std::shared_ptr<KRPrintLocationsSDKUser>;

// The answers to an add-user request.
class KRPrintLocationsSDKDelegate
{
public:
    virtual ~KRPrintLocationsSDKDelegate() = default;
    virtual void addUserComplete(const KRPrintLocationsSDKUserPtr &user) = 0;
    virtual void authenticationDidFail(
        const KRPrintLocationsSDKUserPtr &user, qint64 failCode, const QString &errorDescription)
        = 0;
};

// The enterprise print SDK's user store and configuration calls that the account manager makes.
// The print-locations subsystem fills the operations at start-up; until then no user is listed,
// removed or added and the configuration goes nowhere.
namespace KRPrintLocationsSDK {

struct Operations
{
    // The stored users, in stored order.
    std::function<QList<KRPrintLocationsSDKUserPtr>()> listUsers;
    // Removes the first stored user equal to the given one; true when one was removed.
    std::function<bool(const KRPrintLocationsSDKUserPtr &)> removeUser;
    // Queues the adding of a cloud-account user for the e-mail, authenticated with the header;
    // the delegate (not retained) hears of the outcome.
    std::function<void(const QString &email, const QUrl &verificationLink, const QString &authorizationHeader,
        KRPrintLocationsSDKDelegate *delegate)>
        addUser;
    std::function<void(const QString &)> setAppKey;
    std::function<void(const QString &)> setAppVersion;
};
Operations &operations();

QList<KRPrintLocationsSDKUserPtr> listUsers();
bool removeUser(const KRPrintLocationsSDKUserPtr &user);
void addUser(const QString &email, const QUrl &verificationLink, const QString &authorizationHeader,
    KRPrintLocationsSDKDelegate *delegate);
void setAppKey(const QString &key);
void setAppVersion(const QString &version);

} // namespace KRPrintLocationsSDK
