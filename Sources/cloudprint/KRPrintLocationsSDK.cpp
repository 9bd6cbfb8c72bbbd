/*
 * Forwards user store and configuration calls to replaceable functions held in one shared table. A
 * call whose function is not installed does nothing and returns an empty list or false where a
 * result is due.
 */
#include "KRPrintLocationsSDK.h"

KRPrintLocationsSDK::Operations &KRPrintLocationsSDK::operations()
{
    // Built on the first call, so code that installs functions during static initialization finds
    // it ready.
    static Operations installed;
    return installed;
}

QList<KRPrintLocationsSDKUserPtr> KRPrintLocationsSDK::listUsers()
{
    const auto &ops = operations();
    return ops.listUsers ? ops.listUsers() : QList<KRPrintLocationsSDKUserPtr>();
}

bool KRPrintLocationsSDK::removeUser(const KRPrintLocationsSDKUserPtr &user)
{
    const auto &ops = operations();
    return user && ops.removeUser ? ops.removeUser(user) : false;
}

void KRPrintLocationsSDK::addUser(const QString &email, const QUrl &verificationLink,
    const QString &authorizationHeader, KRPrintLocationsSDKDelegate *delegate)
{
    const auto &ops = operations();
    // With an empty e-mail or no installed function the request is dropped, and the delegate gets
    // no answer.
    if (!email.isEmpty() && ops.addUser)
        ops.addUser(email, verificationLink, authorizationHeader, delegate);
}

void KRPrintLocationsSDK::setAppKey(const QString &key)
{
    if (const auto &set = operations().setAppKey)
        set(key);
}

void KRPrintLocationsSDK::setAppVersion(const QString &version)
{
    if (const auto &set = operations().setAppVersion)
        set(version);
}
