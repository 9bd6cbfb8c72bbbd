/*
 * Feeds the history with records for the raster driver's jobs in the shared print queue: items
 * found by the scan, then those the queue reports as started. start() subscribes to the queue and
 * the printers manager, and stop() or the destructor undoes that. Queue stops and availability
 * changes add no records; they look up the matching ones in jobs() and report them as updated.
 */
#include "KRTRAKPrintJobHistoryJobFinder.h"

#include "KRTRAKPrintJobHistoryJob.h"

namespace {

const bool registeredKRTRAKPrintJobHistoryJobFinder = [] {
    KRPrintJobHistoryJobFinder::registerJobHistoryJobFinder(QStringLiteral("KRTRAKPrintJobHistoryJobFinder"),
        [] { return std::make_shared<KRTRAKPrintJobHistoryJobFinder>(); });
    return true;
}();

} // namespace

KRTRAKPrintJobHistoryJobFinder::~KRTRAKPrintJobHistoryJobFinder()
{
    // stop() resets m_queue, so after a stop, or without a start, there is nothing left to
    // unregister.
    if (m_queue) {
        m_queue->removeDelegate(this);
        GBPrintersManager::defaultManager().removeDelegate(this);
    }
}

void KRTRAKPrintJobHistoryJobFinder::start()
{
    if (isStarted())
        return;
    KRPrintJobHistoryJobFinderBase::start();
    m_queue = KRPrintJobQueue::sharedQueue();
    m_queue->addDelegate(this);
    GBPrintersManager::defaultManager().addDelegate(this);
}

void KRTRAKPrintJobHistoryJobFinder::stop()
{
    if (!isStarted())
        return;
    if (m_queue)
        m_queue->removeDelegate(this);
    m_queue.reset();
    GBPrintersManager::defaultManager().removeDelegate(this);
    KRPrintJobHistoryJobFinderBase::stop();
}

void KRTRAKPrintJobHistoryJobFinder::find()
{
    // Asks for the shared queue directly, because start() sets m_queue only after the base start
    // has returned.
    for (const auto &item : KRPrintJobQueue::sharedQueue()->queueItems())
        addStartedItem(item);
}

void KRTRAKPrintJobHistoryJobFinder::printJobQueueDidStartQueueItem(
    KRPrintJobQueue *queue, const KRPrintJobQueueItemPtr &item)
{
    Q_UNUSED(queue);
    addStartedItem(item);
}

void KRTRAKPrintJobHistoryJobFinder::printJobQueueDidStopQueueItem(
    KRPrintJobQueue *queue, const KRPrintJobQueueItemPtr &item)
{
    Q_UNUSED(queue);
    if (!item || !item->job())
        return;
    for (const auto &job : jobs()) {
        const auto *record = dynamic_cast<KRTRAKPrintJobHistoryJob *>(job.get());
        if (record && record->job() == item->job())
            notifyDidUpdateJob(job);
    }
}

void KRTRAKPrintJobHistoryJobFinder::addStartedItem(const KRPrintJobQueueItemPtr &item)
{
    // Pending items are left out here; they can come in later through
    // printJobQueueDidStartQueueItem().
    if (!item || !item->job() || item->isPending() || !KRTRAKPrintJobHistoryJob::canInitWithPrintJob(*item->job()))
        return;
    addJob(std::make_shared<KRTRAKPrintJobHistoryJob>(item));
}

void KRTRAKPrintJobHistoryJobFinder::printersManagerPrinterAvailabilityDidChange(
    GBPrintersManager *manager, const GBPrinter::Ptr &printer, qint32 availability)
{
    Q_UNUSED(manager);
    Q_UNUSED(availability);
    if (!printer)
        return;
    for (const auto &job : jobs()) {
        auto *record = dynamic_cast<KRTRAKPrintJobHistoryJob *>(job.get());
        if (!record || !record->printer() || !record->printer()->isEqual(*printer))
            continue;
        // The record takes the reported printer before the notification, so whoever reads it in
        // response sees the new state.
        record->updateWithPrinter(printer);
        notifyDidUpdateJob(job);
    }
}
