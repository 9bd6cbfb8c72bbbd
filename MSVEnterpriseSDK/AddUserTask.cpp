/*
 * Adds a user by running up to two service steps one after the other and acting on the status each
 * one leaves. The steps work on the same user object, so a tag or activation flag set by one is
 * there for the next and for saveUser. When a step fails, failWith records a code and cancels, and
 * onCancelingTask reports that code to the delegate.
 */
#include "AddUserTask.h"

#include "GetUserTagTask.h"
#include "OVAuthentication.h"
#include "UserStorageService.h"
#include "UserTagActivationRequestTask.h"
#include "UserTagStatusCheckTask.h"

namespace {

// Runs a step to its end on this thread; the step keeps the add task's user object.
template <class T>
std::shared_ptr<T> runAddUserStep(const OVUserPtr &user, const std::function<void(T &)> &configure = {})
{
    auto executor = Task::taskExecutorForThisTask<T>();
    auto step = std::static_pointer_cast<T>(executor->task());
    step->setUser(user);
    step->setIgnoreUserCheck(true);
    // Configured before start(), because the step has already run to its end when start() returns.
    if (configure)
        configure(*step);
    executor->start();
    return step;
}

} // namespace

void AddUserTask::onStartingTask()
{
    if (user() && UserStorageService::getUser(user()))
        failWith(UserAlreadyStored);
}

bool AddUserTask::onMain()
{
    const OVUserPtr account = user();
    if (!account) {
        failWith(0);
        return true;
    }
    // A user that already has an authentication header needs no tag: the status check alone
    // decides whether it is stored.
    if (account->isAuthenticationHeaderSet()) {
        const auto check = runAddUserStep<UserTagStatusCheckTask>(account);
        if (check->status() == UserTagActivated) {
            account->setIsActivated(true);
            saveUser();
        } else {
            failWith(check->errorStatus());
        }
        return true;
    }

    const auto tag = runAddUserStep<GetUserTagTask>(account);
    switch (tag->status()) {
    case UserTagActivated:
        saveUser();
        return true;
    case UserTagNotActivated:
        break;
    default:
        failWith(tag->errorStatus());
        return true;
    }

    account->setIsActivated(false);
    const QUrl link = m_verificationLink;
    const auto request = runAddUserStep<UserTagActivationRequestTask>(
        account, [&link](UserTagActivationRequestTask &step) { step.setVerificationLink(link); });
    switch (request->status()) {
    case UserTagActivationRequested:
        // Stored not yet activated: the service has sent the activation mail.
        saveUser();
        break;
    case UserTagActivationUnauthorized:
        failWith(ActivationNotAuthorized);
        break;
    case UserTagActivationReset:
        failWith(ActivationAuthenticationReset);
        break;
    case UserTagServiceNotAvailable:
        failWith(AuthenticationServiceNotAvailable);
        break;
    default:
        failWith(ActivationRequestFailed);
        break;
    }
    return true;
}

void AddUserTask::failWith(qint32 code)
{
    // The code is set before the cancel because onCancelingTask reads errorStatus() to report it.
    setErrorStatus(code);
    if (executor())
        executor()->cancelTaskWithError(true);
}

void AddUserTask::saveUser()
{
    if (!UserStorageService::storeUser(user())) {
        // A failed store goes straight to the delegate without cancelling the executor, and the
        // return keeps addUserComplete from being sent as well.
        OVAuthentication::reportFailure(m_delegate, user(), UserSaveFailed);
        return;
    }
    if (m_delegate) {
        const OVUserPtr reported = delegateUser(user());
        callTaskDelegate([this, reported] { m_delegate->addUserComplete(reported); });
    }
}

void AddUserTask::onCancelingTask()
{
    OVAuthentication::reportFailure(m_delegate, user(), errorStatus());
}
