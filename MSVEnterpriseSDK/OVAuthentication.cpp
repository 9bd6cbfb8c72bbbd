/*
 * Turns the application's add, activate, verify and remove requests into work on the SDK's users.
 * Adding, activating and verifying check their arguments at once, then create a task, fill it in
 * and put it on the authentication queue; their result tells only whether the request was queued,
 * and the outcome comes later through the delegate. Listing and removing skip the queue and go to
 * the user store directly, on the calling thread.
 */
#include "OVAuthentication.h"

#include "AddUserTask.h"
#include "ExecutionService.h"
#include "OVConfig.h"
#include "OVConstants.h"
#include "StringHelper.h"
#include "UserStorageService.h"
#include "UserTagActivationTask.h"
#include "UserTagStatusCheckTask.h"

namespace {

// Fills in the caller's error and gives false, so a refused call can end in one return statement
// before anything is created or queued.
bool refuseAuthenticationCall(platform::ErrorPtr *error, const QString &message)
{
    platform::setError(
        error, platform::makeError(OVConfig::InvalidArgumentErrorDomain, OVConfig::InvalidArgumentError, message));
    return false;
}

const QString kAuthenticationNoEmail = QStringLiteral("Invalid argument provided. The emailAddress can not be nil.");
const QString kAuthenticationNoUser = QStringLiteral("Invalid argument provided. The user can not be nil.");

// Common end of the public and enterprise paths, which differ only in how they fill in the user.
// The delegate travels as a raw pointer, so its owner must keep it alive until the task has
// reported.
void queueAddUser(const OVUserPtr &user, const QUrl &verificationLink, OVAuthenticationDelegate *delegate)
{
    auto executor = Task::taskExecutorForThisTask<AddUserTask>();
    // The unchecked cast relies on the executor having been made for this same task type; change
    // the two together.
    auto *task = static_cast<AddUserTask *>(executor->task().get());
    task->setUser(user);
    task->setIgnoreUserCheck(true);
    task->setDelegate(delegate);
    task->setVerificationLink(verificationLink);
    // Comes last because the task may start on another thread as soon as it is queued, so all its
    // settings must be in place by then.
    ExecutionService::sharedExecutionService().authenticationQueue()->addOperation(executor);
}

} // namespace

bool OVAuthentication::addUser(const QString &emailAddress, const QUrl &verificationLink,
    const QString &authorizationHeader, OVAuthenticationDelegate *delegate, platform::ErrorPtr *error)
{
    if (emailAddress.isEmpty())
        return refuseAuthenticationCall(error, kAuthenticationNoEmail);
    auto user = std::make_shared<OVUser>();
    user->setEmailAddress(emailAddress);
    user->setAccountType(OVUser::PublicAccount);
    user->setIsActivated(false);
    user->setAuthenticationHeader(authorizationHeader);
    // A public user has no address of its own to give, so it takes the public service's address as
    // it stands at this call.
    user->setHostname(ExecutionService::sharedExecutionService().publicServiceURL());
    queueAddUser(user, verificationLink, delegate);
    return true;
}

bool OVAuthentication::addEnterpriseUser(const QUrl &hostname, const QString &emailAddress,
    const QUrl &verificationLink, OVAuthenticationDelegate *delegate, platform::ErrorPtr *error)
{
    if (hostname.isEmpty())
        return refuseAuthenticationCall(
            error, QStringLiteral("Invalid argument provided. The hostname can not be nil."));
    if (emailAddress.isEmpty())
        return refuseAuthenticationCall(error, kAuthenticationNoEmail);
    // Unlike a public user, this one gets its address from the caller and is given no
    // authentication header here.
    auto user = std::make_shared<OVUser>();
    user->setEmailAddress(emailAddress);
    user->setAccountType(OVUser::EnterpriseAccount);
    user->setIsActivated(false);
    user->setHostname(hostname);
    queueAddUser(user, verificationLink, delegate);
    return true;
}

bool OVAuthentication::activateUser(
    const OVUserPtr &user, const QString &key, OVAuthenticationDelegate *delegate, platform::ErrorPtr *error)
{
    if (!user)
        return refuseAuthenticationCall(error, kAuthenticationNoUser);
    // Only a null key counts as missing; an empty, non-null one goes on to the task.
    if (key.isNull())
        return refuseAuthenticationCall(error, QStringLiteral("Invalid argument provided. The key can not be nil."));
    auto executor = Task::taskExecutorForThisTask<UserTagActivationTask>();
    auto *task = static_cast<UserTagActivationTask *>(executor->task().get());
    task->setUser(user);
    task->setDelegate(delegate);
    task->setActivationTag(StringHelper::stringByTrimmingWhiteSpaces(key));
    ExecutionService::sharedExecutionService().authenticationQueue()->addOperation(executor);
    return true;
}

bool OVAuthentication::verifyUser(const OVUserPtr &user, OVAuthenticationDelegate *delegate, platform::ErrorPtr *error)
{
    if (!user)
        return refuseAuthenticationCall(error, kAuthenticationNoUser);
    auto executor = Task::taskExecutorForThisTask<UserTagStatusCheckTask>();
    auto *task = static_cast<UserTagStatusCheckTask *>(executor->task().get());
    task->setUser(user);
    task->setDelegate(delegate);
    task->setSaveUserAfterDataParsing(true);
    ExecutionService::sharedExecutionService().authenticationQueue()->addOperation(executor);
    return true;
}

QList<OVUserPtr> OVAuthentication::listUsers()
{
    return UserStorageService::getUsers();
}

bool OVAuthentication::removeUser(const OVUserPtr &user, platform::ErrorPtr *error)
{
    if (!user)
        return refuseAuthenticationCall(error, kAuthenticationNoUser);
    // False can also mean that the store removed nothing; the error is filled in only for a
    // missing user.
    return UserStorageService::removeUser(user);
}

void OVAuthentication::reportFailure(
    OVAuthenticationDelegate *delegate, const OVUserPtr &user, qint32 code, const std::optional<QString> &description)
{
    if (!delegate)
        return;
    // A failure without a code of its own (a transport failure, an answer of an unknown kind) is
    // reported with 0 and the empty text.
    const qint32 reportedCode = code;
    // A description passed in wins, even an empty one. Otherwise the text comes from the table,
    // which knows only 101 to 104, so 107 without a description is reported with empty text.
    const QString text = description ? *description : OVConstants::getOVErrorDescription(reportedCode);
    const OVUserPtr reported = Task::delegateUser(user);
    // Everything is captured by value because the call may run after this function has returned;
    // the delegate itself must still exist then.
    Task::callTaskDelegate(
        [delegate, reported, reportedCode, text] { delegate->authenticationDidFail(reported, reportedCode, text); });
}
