#pragma once

#include "Spoolcraft/PrintService/core/KRPrintJobQueue.h"

// Drops the preview and print spools once nothing may still read them. A print sent to the
// background keeps reading its spool after the preview closed, so while the print queue holds a
// job or a print progress screen is up the drop waits for the queue's last job to end. Main thread.
class KRPreviewSpoolCacheKeeper : public KRPrintJobQueueDelegate
{
public:
    static KRPreviewSpoolCacheKeeper &shared();

    // Drops the caches now when idle, else once the queue runs empty.
    static void resetCachesWhenIdle();
    // A drop is waiting for the queue.
    bool isResetPending() const { return m_pending; }

    void printJobQueueDidStopQueueItem(KRPrintJobQueue *queue, const KRPrintJobQueueItemPtr &item) override;

    ~KRPreviewSpoolCacheKeeper() override;

private:
    KRPreviewSpoolCacheKeeper() = default;
    static bool isIdle();
    void resetOrWait();
    void observeQueue(bool observe);

    bool m_pending = false;
    // The queue observed; gone once the queue is.
    std::weak_ptr<KRPrintJobQueue> m_observedQueue;
};
