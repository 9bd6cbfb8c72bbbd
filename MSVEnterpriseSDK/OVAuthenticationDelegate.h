#pragma once

#include "OVUser.h"

#include <QtCore/QString>

// Where a user stands with the service after an authentication request.
enum MSVAuthorizationStatus : qint32 {
    ErrorRequestingUserTag = 0,
    UserTagActivated = 1,
    UserTagNotActivated = 2,
    UserTagActivationRequested = 3,
    UserTagActivationUnauthorized = 4,
    UserTagNotValid = 5,
    UserTagAlreadyActivated = 6,
    UserTagActivationReset = 7,
    NoUserTag = 8,
    UserTagServiceNotAvailable = 9,
};

// SDK status codes of the user operations.
enum OVAuthenticationError : qint32 {
    UserTagRequestFailed = 101,
    ActivationRequestFailed = 102,
    UserSaveFailed = 103,
    UserTagMissing = 104,
    ActivationAuthenticationReset = 107,
    ActivationNotAuthorized = 108,
    ActivationFailed = 109,
    UserAlreadyStored = 112,
    StatusCheckFailed = 114,
    AuthenticationServiceNotAvailable = 504,
};

// Told of the outcome of the authentication requests, on the main thread, with the user cleared
// of the SDK's own information. Every method is optional.
class OVAuthenticationDelegate
{
public:
    virtual ~OVAuthenticationDelegate() = default;
    virtual void addUserComplete(const OVUserPtr &user) { Q_UNUSED(user); }
    virtual void activateComplete(const OVUserPtr &user) { Q_UNUSED(user); }
    virtual void verifyComplete(const OVUserPtr &user) { Q_UNUSED(user); }
    virtual void authenticationDidFail(const OVUserPtr &user, qint32 failCode, const QString &errorDescription)
    {
        Q_UNUSED(user);
        Q_UNUSED(failCode);
        Q_UNUSED(errorDescription);
    }
};
