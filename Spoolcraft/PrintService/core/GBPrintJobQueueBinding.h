#pragma once

#include <memory>

class GBPrinter;
class GBPrintJob;
class KRPrintJobQueueItem;

// What the printer asks of the application-wide print job queue: the one installed (a stand-in),
// else the application's queue, made on first use.
class GBPrintJobQueueBinding
{
public:
    virtual ~GBPrintJobQueueBinding() = default;

    static void setSharedQueue(std::shared_ptr<GBPrintJobQueueBinding> queue);
    static std::shared_ptr<GBPrintJobQueueBinding> sharedQueue();

    virtual std::shared_ptr<KRPrintJobQueueItem> queueItemForJob(const std::shared_ptr<GBPrintJob> &job) = 0;
    // Queues the job for the printer after the item, or at the end without one; false when
    // nothing was queued (a null or already queued job, an item no longer in the queue).
    virtual bool addJob(const std::shared_ptr<GBPrintJob> &job, const std::shared_ptr<GBPrinter> &printer,
        const std::shared_ptr<KRPrintJobQueueItem> &afterItem)
        = 0;
    virtual bool hasJobsForPrinter(const GBPrinter *printer) = 0;
    virtual void removeLastJobForPrinter(const GBPrinter *printer) = 0;
    virtual void resolveCurrentJobWarningForPrinter(const GBPrinter *printer) = 0;
};
