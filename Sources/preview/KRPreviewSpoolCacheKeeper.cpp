#include "KRPreviewSpoolCacheKeeper.h"

#include "Sources/jobs/KRPrintProgressController.h"
#include "documents/Spooling/KRDocumentSpoolGenerator.h"

KRPreviewSpoolCacheKeeper &KRPreviewSpoolCacheKeeper::shared()
{
    static KRPreviewSpoolCacheKeeper keeper;
    return keeper;
}

void KRPreviewSpoolCacheKeeper::resetCachesWhenIdle()
{
    shared().resetOrWait();
}

bool KRPreviewSpoolCacheKeeper::isIdle()
{
    const auto queue = KRPrintJobQueue::sharedQueue();
    return !(queue && queue->hasJobs()) && !KRPrintProgressController::isActive();
}

void KRPreviewSpoolCacheKeeper::resetOrWait()
{
    if (isIdle()) {
        m_pending = false;
        observeQueue(false);
        KRDocumentSpoolGenerator::resetCaches();
        return;
    }
    m_pending = true;
    observeQueue(true);
}

void KRPreviewSpoolCacheKeeper::observeQueue(bool observe)
{
    if (observe == m_observing)
        return;
    const auto queue = KRPrintJobQueue::sharedQueue();
    if (!queue)
        return;
    m_observing = observe;
    if (observe)
        queue->addDelegate(this);
    else
        queue->removeDelegate(this);
}

void KRPreviewSpoolCacheKeeper::printJobQueueDidStopQueueItem(KRPrintJobQueue *, const KRPrintJobQueueItemPtr &)
{
    if (m_pending)
        resetOrWait();
}
