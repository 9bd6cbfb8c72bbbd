/*
 * Runs one print through the SDK and carries the SDK's callbacks over to the request and its
 * delegate. onStart hands over the content with this operation as the delegate; status, progress,
 * completion and failure then come back through the print callbacks. m_lock guards the job and the
 * two cancel flags, which onCancel sets and the callbacks read. A cancel goes through
 * m_waitingForJob to m_waitingForError, or straight to the latter when the job is already known.
 */
#include "KRMSVPrintOperation.h"

#include "KRMSVPrintRequest.h"

#include "OVPrint.h"

namespace {
const bool printOperationRegistered = KRMSVOperation::registerMSVOperationClass<KRMSVPrintOperation>();
}

bool KRMSVPrintOperation::canHandleMSVRequest(const KRMSVRequest &request)
{
    return dynamic_cast<const KRMSVPrintRequest *>(&request) != nullptr;
}

// No request joins a running print, so a second print needs an operation of its own.
bool KRMSVPrintOperation::canAppendRequest(const KRMSVRequest &request) const
{
    Q_UNUSED(request);
    return false;
}

std::shared_ptr<OVJob> KRMSVPrintOperation::job() const
{
    QMutexLocker lock(&m_lock);
    return m_job;
}

bool KRMSVPrintOperation::isWaitingForJob() const
{
    QMutexLocker lock(&m_lock);
    return m_waitingForJob;
}

bool KRMSVPrintOperation::isWaitingForError() const
{
    QMutexLocker lock(&m_lock);
    return m_waitingForError;
}

void KRMSVPrintOperation::onStart()
{
    const auto print = std::dynamic_pointer_cast<KRMSVPrintRequest>(request());
    if (!print) {
        finishWithRefusedCall();
        return;
    }
    // The SDK holds its delegate until the print ends.
    const auto self = std::static_pointer_cast<KRMSVPrintOperation>(shared_from_this());
    if (!OVPrint::print(print->printableContent(), print->service(), print->disclaimer(), self))
        finishWithRefusedCall();
}

void KRMSVPrintOperation::onCancel()
{
    QMutexLocker lock(&m_lock);
    if (!m_job) {
        // Cancelled as soon as the SDK reports the job.
        m_waitingForJob = true;
        return;
    }
    m_waitingForError = true;
    OVPrint::cancelPrint(m_job);
}

void KRMSVPrintOperation::printStatusUpdate(const std::shared_ptr<OVJob> &job, qint32 statusEnum)
{
    QMutexLocker lock(&m_lock);
    // A callback arriving after the finish is dropped, here and in the other callbacks.
    if (isFinished())
        return;
    // Any status, not just PrintJobCreated, sets off the postponed cancel, and the requester is
    // not told of that status.
    if (m_waitingForJob) {
        m_waitingForJob = false;
        m_waitingForError = true;
        if (job)
            m_job = job;
        OVPrint::cancelPrint(m_job);
        return;
    }
    const auto print = std::dynamic_pointer_cast<KRMSVPrintRequest>(request());
    if (statusEnum == PrintJobCreated) {
        // The request gets the job before the notification below, so a delegate that reads job()
        // at this status finds it.
        m_job = job;
        if (print)
            print->setJob(job);
    }
    if (print) {
        print->setStatus(statusEnum);
        print->notifyDelegateDidUpdateStatus(statusEnum);
    }
}

void KRMSVPrintOperation::printUploadProgress(const std::shared_ptr<OVJob> &job, qint64 totalPercent, qint64 totalBytes)
{
    QMutexLocker lock(&m_lock);
    if (isFinished())
        return;
    if (m_waitingForError) {
        // Progress after a cancel asks for the cancel again, with the reported job when none was
        // stored.
        OVPrint::cancelPrint(m_job ? m_job : job);
        return;
    }
    if (const auto print = std::dynamic_pointer_cast<KRMSVPrintRequest>(request())) {
        print->setUploadedPercent(totalPercent);
        print->setUploadedBytes(totalBytes);
        print->notifyDelegateDidUploadBytes(totalBytes, totalPercent);
    }
}

void KRMSVPrintOperation::printComplete(const std::shared_ptr<OVJob> &job)
{
    Q_UNUSED(job);
    QMutexLocker lock(&m_lock);
    if (isFinished())
        return;
    // Completion is passed on even while a cancel awaits its answer, because the print got through
    // first.
    if (const auto print = request())
        print->notifyDelegateDidFinishWithResponse(nullptr);
    finish();
}

void KRMSVPrintOperation::printDidFail(
    const std::shared_ptr<OVJob> &job, qint32 errorEnum, const QString &errorDescription)
{
    Q_UNUSED(job);
    QMutexLocker lock(&m_lock);
    if (isFinished())
        return;
    if (m_waitingForError) {
        // The answer to our own cancel.
        finish();
        return;
    }
    finishWithError(errorWithEnum(errorEnum, errorDescription));
}
