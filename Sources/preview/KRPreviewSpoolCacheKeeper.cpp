/*
 * Defers clearing the spool caches while printing may still need them. A request clears them at
 * once when idle; otherwise it sets a pending flag and registers with the shared print queue, and
 * each stopped job repeats the idle check until it passes and the registration ends.
 */
#include "KRPreviewSpoolCacheKeeper.h"

#include "Sources/jobs/KRPrintProgressController.h"
#include "documents/Spooling/KRDocumentSpoolGenerator.h"

KRPreviewSpoolCacheKeeper &KRPreviewSpoolCacheKeeper::shared()
{
    static KRPreviewSpoolCacheKeeper keeper;
    return keeper;
}

KRPreviewSpoolCacheKeeper::~KRPreviewSpoolCacheKeeper()
{
    if (const auto observed = m_observedQueue.lock())
        observed->removeDelegate(this);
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
        // The pending state ends before the caches go, so a later job stop does not drop them
        // again.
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
    const auto observed = m_observedQueue.lock();
    // Repeated calls change nothing, so the keeper registers once; an expired queue counts as not
    // observed.
    if (observe == (observed != nullptr))
        return;
    if (observe) {
        const auto queue = KRPrintJobQueue::sharedQueue();
        if (!queue)
            return;
        queue->addDelegate(this);
        m_observedQueue = queue;
    } else {
        observed->removeDelegate(this);
        m_observedQueue.reset();
    }
}

void KRPreviewSpoolCacheKeeper::printJobQueueDidStopQueueItem(KRPrintJobQueue *, const KRPrintJobQueueItemPtr &)
{
    if (m_pending)
        resetOrWait();
}
