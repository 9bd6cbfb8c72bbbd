#pragma once

#include "GBPrintJob.h"
#include "GBPrintJobQueueBinding.h"

#include "foundation/GBDelegateMultiplexer.h"
#include "foundation/MPBackgroundTask.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QVariantMap>

#include <memory>
#include <optional>

class GBPrinter;
class KRPrintJobQueue;

// One entry of the print job queue: a job, the printer it was queued for, when it was queued
// and the last state the job reported.
class KRPrintJobQueueItem : public GBPrintJobDelegate
{
public:
    KRPrintJobQueueItem(std::shared_ptr<GBPrintJob> job, std::shared_ptr<GBPrinter> printer);
    ~KRPrintJobQueueItem() override;
    KRPrintJobQueueItem(const KRPrintJobQueueItem &) = delete;
    KRPrintJobQueueItem &operator=(const KRPrintJobQueueItem &) = delete;

    const std::shared_ptr<GBPrintJob> &job() const { return m_job; }
    const std::shared_ptr<GBPrinter> &printer() const { return m_printer; }
    QDateTime timestamp() const { return m_timestamp; }
    // Nothing until the job reports its first state.
    std::optional<QVariantMap> jobState() const { return m_jobState; }
    bool isPending() const { return m_job->isPending(); }

    // Asks the printer's services in turn to start the job; false when none accepts it.
    bool start();
    // Cancels the job.
    void stop();

    void jobStateDidChange(GBPrintJob *job, const QVariantMap &state) override;

private:
    friend class KRPrintJobQueue;
    std::shared_ptr<GBPrintJob> m_job;
    std::shared_ptr<GBPrinter> m_printer;
    QDateTime m_timestamp;
    std::optional<QVariantMap> m_jobState;
    // The job has reported its end while this item was known to the queue.
    bool m_ended = false;
};

using KRPrintJobQueueItemPtr = std::shared_ptr<KRPrintJobQueueItem>;

// The queue's listeners; every callback is optional and comes on the main thread.
class KRPrintJobQueueDelegate
{
public:
    virtual ~KRPrintJobQueueDelegate() = default;
    virtual void printJobQueueDidAddQueueItem(KRPrintJobQueue *queue, const KRPrintJobQueueItemPtr &item)
    {
        Q_UNUSED(queue);
        Q_UNUSED(item);
    }
    virtual void printJobQueueDidStartQueueItem(KRPrintJobQueue *queue, const KRPrintJobQueueItemPtr &item)
    {
        Q_UNUSED(queue);
        Q_UNUSED(item);
    }
    virtual void printJobQueueDidStopQueueItem(KRPrintJobQueue *queue, const KRPrintJobQueueItemPtr &item)
    {
        Q_UNUSED(queue);
        Q_UNUSED(item);
    }
};

// The one queue of print jobs of the application. It runs one job at a time, in queue order,
// whatever printer the jobs belong to, keeps removed running jobs until they end (the next job
// waits for that), and relays each job's start, states and end to its printer. Main thread only.
class KRPrintJobQueue : public GBPrintJobQueueBinding,
                        public GBPrintJobDelegate,
                        public MPBackgroundTask,
                        public std::enable_shared_from_this<KRPrintJobQueue>
{
public:
    KRPrintJobQueue();
    ~KRPrintJobQueue() override;
    KRPrintJobQueue(const KRPrintJobQueue &) = delete;
    KRPrintJobQueue &operator=(const KRPrintJobQueue &) = delete;

    // Made on first use; printers submit to it unless a stand-in is installed.
    static std::shared_ptr<KRPrintJobQueue> sharedQueue();

    void addDelegate(KRPrintJobQueueDelegate *delegate) { m_delegatesHolder.addDelegate(delegate); }
    void removeDelegate(KRPrintJobQueueDelegate *delegate) { m_delegatesHolder.removeDelegate(delegate); }

    bool addJob(const std::shared_ptr<GBPrintJob> &job, const std::shared_ptr<GBPrinter> &printer,
        const std::shared_ptr<KRPrintJobQueueItem> &afterItem) override;
    void removeLastJobForPrinter(const GBPrinter *printer) override;
    // Takes the item out of the queue. A waiting item's job is not cancelled (the caller does
    // that); a running one is moved to the cancelling items and cancelled.
    void removeJobForQueueItem(const KRPrintJobQueueItemPtr &item);
    void resolveCurrentJobWarningForPrinter(const GBPrinter *printer) override;
    bool hasJobsForPrinter(const GBPrinter *printer) override;
    bool hasJobs() const { return !m_activeQueueItems.isEmpty() || !m_cancelingQueueItems.isEmpty(); }
    // The items being cancelled, then the running and waiting ones.
    QList<KRPrintJobQueueItemPtr> queueItems() const { return m_cancelingQueueItems + m_activeQueueItems; }
    std::shared_ptr<KRPrintJobQueueItem> queueItemForJob(const std::shared_ptr<GBPrintJob> &job) override;
    KRPrintJobQueueItemPtr activeQueueItem() const { return m_activeQueueItem; }

    // Background time: the queue keeps the application alive while it holds jobs. When the time
    // runs out every job is cancelled, so each one reports its end.
    // Registered with the background task manager from creation to destruction.
    std::optional<bool> hasBackgroundActivity() override { return hasJobs(); }
    void finishBackgroundActivity() override;
    void backgroundTaskWillEnterForeground() override { }

    void jobDidStart(GBPrintJob *job) override;
    void jobStateDidChange(GBPrintJob *job, const QVariantMap &state) override;
    void jobDidComplete(GBPrintJob *job) override;

    // The error a job gets when none of its printer's services would start it.
    static platform::ErrorPtr jobNotAcceptedError();

private:
    void processJobs();
    void scheduleProcessJobs();
    bool containsJob(const GBPrintJob *job) const;
    // Cancels a waiting item's job while still listening, so its end reaches the printer.
    void cancelWaitingItem(const KRPrintJobQueueItemPtr &item);
    void trackWarning(GBPrintJob *job);
    void trackSuccess(const KRPrintJobQueueItemPtr &item);
    void trackDocuments(const GBPrintJob &job, const QString &transactionID, const QString &printerName,
        double pricePerPage, quint64 count, const QString &category);

    GBDelegateMultiplexer<KRPrintJobQueueDelegate> m_delegatesHolder;
    QList<KRPrintJobQueueItemPtr> m_activeQueueItems;
    QList<KRPrintJobQueueItemPtr> m_cancelingQueueItems;
    KRPrintJobQueueItemPtr m_activeQueueItem;
    // Pending deferred runs of the scheduling step hold this weakly; destruction drops them.
    std::shared_ptr<int> m_aliveToken = std::make_shared<int>(0);
};
