#pragma once

#include "OVAuthenticationDelegate.h"

#include "platform/Error.h"

#include <QtCore/QList>
#include <QtCore/QUrl>

#include <optional>

// The SDK's user operations. Each request runs as a task on the authentication queue, one at a
// time, and reports to its delegate (not retained) on the main thread; a call with a missing
// argument is refused with an invalid-argument error and queues nothing.
class OVAuthentication
{
public:
    // A public user for the address, served by the production or test service.
    static bool addUser(const QString &emailAddress, const QUrl &verificationLink, const QString &authorizationHeader,
        OVAuthenticationDelegate *delegate, platform::ErrorPtr *error = nullptr);
    static bool addEnterpriseUser(const QUrl &hostname, const QString &emailAddress, const QUrl &verificationLink,
        OVAuthenticationDelegate *delegate, platform::ErrorPtr *error = nullptr);
    // The key is sent without the white space around it.
    static bool activateUser(const OVUserPtr &user, const QString &key, OVAuthenticationDelegate *delegate,
        platform::ErrorPtr *error = nullptr);
    // Checks the user's state with the service and stores what it says.
    static bool verifyUser(
        const OVUserPtr &user, OVAuthenticationDelegate *delegate, platform::ErrorPtr *error = nullptr);
    static QList<OVUserPtr> listUsers();
    // True when a stored user was removed.
    static bool removeUser(const OVUserPtr &user, platform::ErrorPtr *error = nullptr);

    // Tells the delegate of a failure, on the main thread. A failure without a code of its own
    // (0, the success value) is reported as the generic user-operation failure.
    static void reportFailure(OVAuthenticationDelegate *delegate, const OVUserPtr &user, qint32 code,
        const std::optional<QString> &description = std::nullopt);
};
