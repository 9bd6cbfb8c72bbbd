/*
 * Runs one search request through OVSearch and hands the answer back as a response. onStart takes
 * a hold until the SDK answers; searchComplete or searchDidFail releases it, delivers the services
 * or the error, and finishes the operation.
 */
#include "KRMSVSearchOperation.h"

#include "KRMSVSearchRequest.h"

#include "OVSearch.h"

namespace {
// Initialised for its side effect, which makes this class known to KRMSVOperation.
const bool searchOperationRegistered = KRMSVOperation::registerMSVOperationClass<KRMSVSearchOperation>();
}

bool KRMSVSearchOperation::canHandleMSVRequest(const KRMSVRequest &request)
{
    return dynamic_cast<const KRMSVSearchRequest *>(&request) != nullptr;
}

bool KRMSVSearchOperation::canAppendRequest(const KRMSVRequest &request) const
{
    Q_UNUSED(request);
    return false;
}

void KRMSVSearchOperation::onStart()
{
    const auto search = std::dynamic_pointer_cast<KRMSVSearchRequest>(request());
    if (!search) {
        finishWithRefusedCall();
        return;
    }
    // Taken before the call, so that an answer arriving during search() already finds the hold it
    // releases.
    holdUntilSDKAnswers();
    if (!OVSearch::search(search->keywords(), search->LBS(), user(), search->content(), search->range(),
            search->maxResults(), search->directoryID(), this))
        finishWithRefusedCall();
}

void KRMSVSearchOperation::onCancel()
{
    OVSearch::cancelSearch(searchOwner(user()));
    finish();
}

void KRMSVSearchOperation::searchComplete(const std::shared_ptr<OVUser> &user,
    const QList<std::shared_ptr<OVService>> &services, const QList<std::shared_ptr<OVService>> &acceleratedServices)
{
    Q_UNUSED(user);
    // Declared ahead of the locker, so it is destroyed after the mutex is unlocked.
    const auto keep = releaseSDKHold();
    QMutexLocker lock(&m_lock);
    // onCancel may have finished the operation already; a late answer is then dropped.
    if (isFinished())
        return;
    if (const auto answered = request()) {
        // response() makes a new object on each call, so it is called once and that object is both
        // filled and delivered.
        const auto response = std::dynamic_pointer_cast<KRMSVSearchResponse>(answered->response());
        if (response) {
            response->services = services;
            response->accelerators = acceleratedServices;
        }
        answered->notifyDelegateDidFinishWithResponse(response);
    }
    finish();
}

void KRMSVSearchOperation::searchDidFail(
    const std::shared_ptr<OVUser> &user, qint32 searchFailedErrorEnum, const QString &errorDescription)
{
    Q_UNUSED(user);
    const auto keep = releaseSDKHold();
    QMutexLocker lock(&m_lock);
    if (isFinished())
        return;
    finishWithError(errorWithEnum(searchFailedErrorEnum, errorDescription));
}
