#include "KRPendingPrintJobHistoryJobFinder.h"

#include "KRPrintQueueJobHistoryJob.h"

namespace {

const bool registeredKRPendingPrintJobHistoryJobFinder = [] {
    KRPrintJobHistoryJobFinder::registerJobHistoryJobFinder(QStringLiteral("KRPendingPrintJobHistoryJobFinder"),
        [] { return std::make_shared<KRPendingPrintJobHistoryJobFinder>(); });
    return true;
}();

} // namespace

KRPendingPrintJobHistoryJobFinder::~KRPendingPrintJobHistoryJobFinder()
{
    if (m_queue)
        m_queue->removeDelegate(this);
}

void KRPendingPrintJobHistoryJobFinder::start()
{
    if (isStarted())
        return;
    KRPrintJobHistoryJobFinderBase::start();
    m_queue = KRPrintJobQueue::sharedQueue();
    m_queue->addDelegate(this);
}

void KRPendingPrintJobHistoryJobFinder::stop()
{
    if (!isStarted())
        return;
    if (m_queue)
        m_queue->removeDelegate(this);
    m_queue.reset();
    KRPrintJobHistoryJobFinderBase::stop();
}

void KRPendingPrintJobHistoryJobFinder::find()
{
    for (const auto &item : KRPrintJobQueue::sharedQueue()->queueItems())
        addPendingItem(item);
}

void KRPendingPrintJobHistoryJobFinder::printJobQueueDidAddQueueItem(
    KRPrintJobQueue *queue, const KRPrintJobQueueItemPtr &item)
{
    Q_UNUSED(queue);
    addPendingItem(item);
}

void KRPendingPrintJobHistoryJobFinder::addPendingItem(const KRPrintJobQueueItemPtr &item)
{
    if (!item || !item->job() || !item->isPending())
        return;
    addJob(KRPrintQueueJobHistoryJob::printJobHistoryWithQueueItem(item));
}

void KRPendingPrintJobHistoryJobFinder::printJobQueueDidStopQueueItem(
    KRPrintJobQueue *queue, const KRPrintJobQueueItemPtr &item)
{
    Q_UNUSED(queue);
    if (!item || !item->job() || !item->isPending())
        return;
    // A plain record tells the job ID the history knows the entry by.
    auto plain = std::make_shared<KRPrintQueueJobHistoryJob>(item);
    if (takeJobWithID(plain->jobID()))
        notifyDidRemoveJob(plain);
}
