#include "KRMSVRequest.h"

KRMSVRequest::KRMSVRequest(std::shared_ptr<OVUser> user)
    : m_user(std::move(user))
{ }

KRMSVRequest::~KRMSVRequest() = default;

platform::RunLoop *KRMSVRequest::delegateThread() const
{
    QMutexLocker lock(&m_threadMutex);
    return m_delegateThread.data();
}

void KRMSVRequest::setDelegateThread(platform::RunLoop *thread)
{
    QMutexLocker lock(&m_threadMutex);
    m_delegateThread = thread;
}

void KRMSVRequest::notifyDelegateDidStart()
{
    performDelegateInvocation([this](KRMSVRequestDelegate *delegate) { delegate->MSVRequestDidStart(this); });
}

void KRMSVRequest::notifyDelegateDidFailWithError(const platform::ErrorPtr &error)
{
    performDelegateInvocation(
        [this, error](KRMSVRequestDelegate *delegate) { delegate->MSVRequestDidFailWithError(this, error); });
}

void KRMSVRequest::notifyDelegateDidFinishWithResponse(const std::shared_ptr<KRMSVResponse> &response)
{
    performDelegateInvocation([this, response](KRMSVRequestDelegate *delegate) {
        delegate->MSVRequestDidFinishWithResponse(this, response);
    });
}

void KRMSVRequest::performDelegateInvocation(std::function<void(KRMSVRequestDelegate *)> invocation)
{
    if (!invocation || !delegate())
        return;
    platform::RunLoop *thread = delegateThread();
    if (thread && !thread->isCurrent()) {
        // The queued call holds the request, so it outlives the operation that notified.
        std::shared_ptr<KRMSVRequest> self = weak_from_this().lock();
        if (!self)
            return;
        thread->perform([self, invocation = std::move(invocation)] {
            if (KRMSVRequestDelegate *current = self->delegate())
                invocation(current);
        });
        return;
    }
    if (KRMSVRequestDelegate *current = delegate())
        invocation(current);
}
