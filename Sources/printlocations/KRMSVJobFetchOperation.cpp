/*
 * Fetches one job from the SDK and gives the result to all requests that joined for it. A
 * cancelled fetch finishes at once but keeps a reference to itself until the SDK's answer arrives,
 * which both callbacks check for first and then discard.
 */
#include "KRMSVJobFetchOperation.h"

#include "KRMSVJobFetchRequest.h"

#include "OVPrint.h"

namespace {
const bool jobFetchOperationRegistered = KRMSVOperation::registerMSVOperationClass<KRMSVJobFetchOperation>();
}

bool KRMSVJobFetchOperation::canHandleMSVRequest(const KRMSVRequest &request)
{
    return dynamic_cast<const KRMSVJobFetchRequest *>(&request) != nullptr;
}

bool KRMSVJobFetchOperation::sameJob(const std::shared_ptr<OVJob> &a, const std::shared_ptr<OVJob> &b)
{
    return a == b || (a && b && !a->jobId().isEmpty() && a->jobId() == b->jobId());
}

bool KRMSVJobFetchOperation::canAppendRequest(const KRMSVRequest &request) const
{
    QMutexLocker lock(&m_lock);
    if (!KRMSVOperation::canAppendRequest(request))
        return false;
    const auto *fetch = dynamic_cast<const KRMSVJobFetchRequest *>(&request);
    const auto current = std::dynamic_pointer_cast<KRMSVJobFetchRequest>(this->request());
    // Comparing with the last request is enough: each one that joined equalled the one before it,
    // so the group shares one job.
    return fetch && current && sameJob(fetch->job(), current->job());
}

bool KRMSVJobFetchOperation::isPendingRelease() const
{
    QMutexLocker lock(&m_lock);
    return m_pendingRelease;
}

void KRMSVJobFetchOperation::onStart()
{
    const auto fetch = std::dynamic_pointer_cast<KRMSVJobFetchRequest>(request());
    if (!fetch) {
        finishWithRefusedCall();
        return;
    }
    // The SDK is handed a shared pointer here, so this class does not call holdUntilSDKAnswers().
    const auto self = std::static_pointer_cast<KRMSVJobFetchOperation>(shared_from_this());
    if (!OVPrint::jobFetch(fetch->job(), user(), self))
        finishWithRefusedCall();
}

void KRMSVJobFetchOperation::onCancel()
{
    QMutexLocker lock(&m_lock);
    // This self-reference is a deliberate cycle, broken by dropPendingRelease(). The base call
    // below finishes the operation and empties its request list.
    m_pendingSelf = std::static_pointer_cast<KRMSVOperation>(shared_from_this());
    m_pendingRelease = true;
    KRMSVOperation::onCancel();
}

bool KRMSVJobFetchOperation::dropPendingRelease()
{
    // May become the last reference, so it is declared before the lock and goes after it. A caller
    // that gets true must return without touching any member.
    std::shared_ptr<KRMSVOperation> keep;
    QMutexLocker lock(&m_lock);
    if (!m_pendingRelease)
        return false;
    m_pendingRelease = false;
    keep = std::exchange(m_pendingSelf, nullptr);
    lock.unlock();
    return true;
}

void KRMSVJobFetchOperation::jobFetchComplete(const std::shared_ptr<OVJob> &job)
{
    if (dropPendingRelease())
        return;
    QMutexLocker lock(&m_lock);
    if (isFinished())
        return;
    const auto answered = request();
    // Only the last request's response is filled, and that one object goes to every request. It
    // has to be read before finish(), after which request() is null.
    const auto response = answered ? std::dynamic_pointer_cast<KRMSVJobFetchResponse>(answered->response()) : nullptr;
    if (response)
        response->job = job;
    for (const auto &each : requests())
        each->notifyDelegateDidFinishWithResponse(response);
    finish();
}

void KRMSVJobFetchOperation::jobFetchDidFail(
    const std::shared_ptr<OVJob> &job, qint32 errorEnum, const QString &errorDescription)
{
    Q_UNUSED(job);
    if (dropPendingRelease())
        return;
    QMutexLocker lock(&m_lock);
    if (isFinished())
        return;
    // The error reaches every joined request, since all of them wait for this one job.
    finishWithError(errorWithEnum(errorEnum, errorDescription));
}
