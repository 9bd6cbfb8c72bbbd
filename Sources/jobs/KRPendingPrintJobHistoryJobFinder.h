#pragma once

#include "KRPrintJobHistoryJobFinder.h"

#include "KRPrintJobQueue.h"

// Reports the jobs of the local queue that have not started yet, and removes those taken out of
// the queue before they ran. It scans the queue once, at start.
class KRPendingPrintJobHistoryJobFinder : public KRPrintJobHistoryJobFinderBase, public KRPrintJobQueueDelegate
{
public:
    ~KRPendingPrintJobHistoryJobFinder() override;

    QString className() const override { return QStringLiteral("KRPendingPrintJobHistoryJobFinder"); }
    void start() override;
    void stop() override;

    void printJobQueueDidAddQueueItem(KRPrintJobQueue *queue, const KRPrintJobQueueItemPtr &item) override;
    void printJobQueueDidStopQueueItem(KRPrintJobQueue *queue, const KRPrintJobQueueItemPtr &item) override;

protected:
    void find() override;

private:
    void addPendingItem(const KRPrintJobQueueItemPtr &item);

    std::shared_ptr<KRPrintJobQueue> m_queue;
};
