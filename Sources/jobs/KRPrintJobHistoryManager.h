#pragma once

#include "KRPrintJobHistoryJobFinder.h"
#include "KRPrintJobHistoryJobResolver.h"

#include "foundation/GBDelegateMultiplexer.h"
#include "platform/Scheduler.h"

#include <QtCore/QSet>

#include <limits>
#include <memory>

namespace platform {
class UserDefaults;
}

class KRPrintJobHistoryManager;

// The history's listeners; every method is optional.
class KRPrintJobHistoryManagerDelegate
{
public:
    virtual ~KRPrintJobHistoryManagerDelegate() = default;
    virtual void printJobHistoryManagerDidStart(KRPrintJobHistoryManager *manager) { Q_UNUSED(manager); }
    virtual void printJobHistoryManagerDidStop(KRPrintJobHistoryManager *manager) { Q_UNUSED(manager); }
    virtual void printJobHistoryManagerDidAddJob(KRPrintJobHistoryManager *manager, const KRPrintJobHistoryJobPtr &job)
    {
        Q_UNUSED(manager);
        Q_UNUSED(job);
    }
    virtual void printJobHistoryManagerDidUpdateJob(
        KRPrintJobHistoryManager *manager, const KRPrintJobHistoryJobPtr &job)
    {
        Q_UNUSED(manager);
        Q_UNUSED(job);
    }
    virtual void printJobHistoryManagerDidRemoveJob(
        KRPrintJobHistoryManager *manager, const KRPrintJobHistoryJobPtr &job)
    {
        Q_UNUSED(manager);
        Q_UNUSED(job);
    }
    virtual void printJobHistoryManagerJobStatusDidChange(
        KRPrintJobHistoryManager *manager, const KRPrintJobHistoryJobPtr &job)
    {
        Q_UNUSED(manager);
        Q_UNUSED(job);
    }
};

// The one job history of the process: gathers the records the finders report, has each resolved
// by the resolver that takes it, keeps the resolved ones newest first, refreshes the unfinished
// ones every 5 seconds and remembers across launches the job IDs removed from it. Records
// waiting for their release at the printer are asked about every minute, on the return to the
// foreground and whenever the history list is about to show. Main thread.
class KRPrintJobHistoryManager : public KRPrintJobHistoryJobFinderDelegate, public KRPrintJobHistoryJobResolverDelegate
{
public:
    static inline const QString RemovedJobsKey = QStringLiteral("RemovedJobsKey");
    static inline const QString DateKey = QStringLiteral("dateKey");
    static inline const QString StateInfoKey = QStringLiteral("stateInfoKey");
    static inline const QString StateCodeInfoKey = QStringLiteral("stateCodeInfoKey");
    static inline const QString CancelingState = QStringLiteral("Canceling");
    static constexpr std::chrono::milliseconds BrowseInterval { 5000 };
    // Whether a record was waiting for its release before it was asked about again.
    static inline const QString WaitingForReleaseInfoKey = QStringLiteral("waitingForReleaseInfoKey");
    // How often records waiting for their release are asked about, as often as the finders scan.
    static constexpr std::chrono::milliseconds WaitingForReleaseInterval { 60000 };
    static constexpr quint64 DefaultJobsLimit = quint64(std::numeric_limits<qint64>::max());
    static constexpr double DefaultJobsTimeInterval = 604800.0;

    // Made on first use with the registered finders and resolvers and the standard defaults.
    static KRPrintJobHistoryManager &defaultManager();
    // Drops the shared one; the next use makes a new one. For tests.
    static void resetDefaultManager();
    // The shared one when it has been made, else null; never makes one.
    static KRPrintJobHistoryManager *existingDefaultManager();
    // Makes the given one the shared one (null drops it). For tests.
    static void setDefaultManager(std::unique_ptr<KRPrintJobHistoryManager> manager);

    // The registered finders and resolvers.
    explicit KRPrintJobHistoryManager(platform::UserDefaults &defaults);
    // The given ones, in that order.
    KRPrintJobHistoryManager(platform::UserDefaults &defaults,
        QList<std::shared_ptr<KRPrintJobHistoryJobFinder>> finders,
        QList<std::shared_ptr<KRPrintJobHistoryJobResolver>> resolvers);
    ~KRPrintJobHistoryManager() override;
    KRPrintJobHistoryManager(const KRPrintJobHistoryManager &) = delete;
    KRPrintJobHistoryManager &operator=(const KRPrintJobHistoryManager &) = delete;

    void addDelegate(KRPrintJobHistoryManagerDelegate *delegate) { m_delegatesHolder.addDelegate(delegate); }
    void removeDelegate(KRPrintJobHistoryManagerDelegate *delegate) { m_delegatesHolder.removeDelegate(delegate); }

    bool isStarted() const { return m_started; }
    void start();
    void stop();

    // The resolved records, newest first; undated ones after them in the order they came.
    QList<KRPrintJobHistoryJobPtr> jobs() const { return m_resolvedJobs; }
    QList<KRPrintJobHistoryJobPtr> foundJobs() const { return m_foundJobs; }
    QSet<QString> removedJobs();

    void registerJob(const KRPrintJobHistoryJobPtr &job);
    void removeJob(const KRPrintJobHistoryJobPtr &job);
    void removeJobWithID(const QString &jobID);
    void removeJobsWithPrintServiceType(const QString &printServiceType);
    void cancelJob(const KRPrintJobHistoryJobPtr &job);

    quint64 jobsLimit() const { return m_jobsLimit; }
    void setJobsLimit(quint64 limit);
    double jobsTimeInterval() const { return m_jobsTimeInterval; }
    void setJobsTimeInterval(double interval);

    const QList<std::shared_ptr<KRPrintJobHistoryJobFinder>> &jobFinders() const { return m_jobFinders; }
    const QList<std::shared_ptr<KRPrintJobHistoryJobResolver>> &jobResolvers() const { return m_jobResolvers; }

    void printJobHistoryFinderDidFindJob(
        KRPrintJobHistoryJobFinder *finder, const KRPrintJobHistoryJobPtr &job) override;
    void printJobHistoryFinderDidUpdateJob(
        KRPrintJobHistoryJobFinder *finder, const KRPrintJobHistoryJobPtr &job) override;
    void printJobHistoryFinderDidRemoveJob(
        KRPrintJobHistoryJobFinder *finder, const KRPrintJobHistoryJobPtr &job) override;
    void printJobHistoryResolverDidResolveJob(
        KRPrintJobHistoryJobResolver *resolver, const KRPrintJobHistoryJobPtr &job) override;

    void browse();
    // Has every record waiting for its release resolved again.
    void refreshWaitingJobs();

private:
    void applicationDidResetSettings();
    void resolveJob(const KRPrintJobHistoryJobPtr &job, int priority);
    // Stores an unfinished record's state and code and has it resolved again.
    void refreshJob(const KRPrintJobHistoryJobPtr &job, int priority);
    void processResolvedJob(const KRPrintJobHistoryJobPtr &job);
    void insertResolvedJob(const KRPrintJobHistoryJobPtr &job);
    QDateTime orderingDate(KRPrintJobHistoryJob &job) const;
    void loadRemovedJobs();
    void synchronizeRemovedJobs();
    bool isRemoved(const KRPrintJobHistoryJob &job);

    platform::UserDefaults &m_defaults;
    bool m_started = false;
    GBDelegateMultiplexer<KRPrintJobHistoryManagerDelegate> m_delegatesHolder;
    quint64 m_jobsLimit = 0;
    double m_jobsTimeInterval = 0;
    QList<KRPrintJobHistoryJobPtr> m_foundJobs;
    QList<KRPrintJobHistoryJobPtr> m_resolvedJobs;
    std::optional<QSet<QString>> m_removedJobs;
    std::unique_ptr<platform::Timer> m_browseTimer;
    std::unique_ptr<platform::Timer> m_waitingTimer;
    // Records last seen waiting for their release, to tell when one stops waiting unasked.
    QSet<QString> m_waitingJobIDs;
    QMetaObject::Connection m_foregroundConnection;
    QList<std::shared_ptr<KRPrintJobHistoryJobFinder>> m_jobFinders;
    QList<std::shared_ptr<KRPrintJobHistoryJobResolver>> m_jobResolvers;
};
