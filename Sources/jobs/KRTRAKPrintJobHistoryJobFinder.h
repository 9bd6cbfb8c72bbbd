#pragma once

#include "KRPrintJobHistoryJobFinder.h"

#include "GBPrintersManager.h"
#include "KRPrintJobQueue.h"

// Reports the raster driver's jobs of the local queue once they started, and follows their
// printers' availability and their ends. It scans the queue once, at start.
class KRTRAKPrintJobHistoryJobFinder : public KRPrintJobHistoryJobFinderBase,
                                       public KRPrintJobQueueDelegate,
                                       public GBPrintersManagerDelegate
{
public:
    ~KRTRAKPrintJobHistoryJobFinder() override;

    QString className() const override { return QStringLiteral("KRTRAKPrintJobHistoryJobFinder"); }
    void start() override;
    void stop() override;

    void printJobQueueDidStartQueueItem(KRPrintJobQueue *queue, const KRPrintJobQueueItemPtr &item) override;
    // The job ended: its record is reported updated, so the history shows the end at once.
    void printJobQueueDidStopQueueItem(KRPrintJobQueue *queue, const KRPrintJobQueueItemPtr &item) override;
    void printersManagerPrinterAvailabilityDidChange(
        GBPrintersManager *manager, const GBPrinter::Ptr &printer, qint32 availability) override;

protected:
    void find() override;

private:
    void addStartedItem(const KRPrintJobQueueItemPtr &item);

    std::shared_ptr<KRPrintJobQueue> m_queue;
};
