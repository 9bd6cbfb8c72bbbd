#pragma once

#include "KRPrintJobHistoryJob.h"

#include "platform/Scheduler.h"

#include <functional>
#include <limits>
#include <memory>

class KRPrintJobHistoryJobFinder;

// What a finder reports; every method is optional.
class KRPrintJobHistoryJobFinderDelegate
{
public:
    virtual ~KRPrintJobHistoryJobFinderDelegate() = default;
    virtual void printJobHistoryFinderDidFindJob(KRPrintJobHistoryJobFinder *finder, const KRPrintJobHistoryJobPtr &job)
    {
        Q_UNUSED(finder);
        Q_UNUSED(job);
    }
    virtual void printJobHistoryFinderDidUpdateJob(
        KRPrintJobHistoryJobFinder *finder, const KRPrintJobHistoryJobPtr &job)
    {
        Q_UNUSED(finder);
        Q_UNUSED(job);
    }
    virtual void printJobHistoryFinderDidRemoveJob(
        KRPrintJobHistoryJobFinder *finder, const KRPrintJobHistoryJobPtr &job)
    {
        Q_UNUSED(finder);
        Q_UNUSED(job);
    }
};

// Discovers the jobs of one print path. Each print path registers its finder class from its own
// source file; the history manager makes one of each. Main thread only.
class KRPrintJobHistoryJobFinder
{
public:
    using Maker = std::function<std::shared_ptr<KRPrintJobHistoryJobFinder>()>;

    virtual ~KRPrintJobHistoryJobFinder() = default;

    // Adds a class by name; an empty name or maker is ignored, a known name is replaced.
    static void registerJobHistoryJobFinder(const QString &className, Maker maker);
    // One new instance of every registered class, in registration order; a class that makes
    // nothing is skipped.
    static QList<std::shared_ptr<KRPrintJobHistoryJobFinder>> newRegisteredFinders();
    static QStringList registeredFinderNames();

    virtual QString className() const = 0;
    virtual KRPrintJobHistoryJobFinderDelegate *delegate() const = 0;
    virtual void setDelegate(KRPrintJobHistoryJobFinderDelegate *delegate) = 0;
    virtual double jobsTimeInterval() const = 0;
    virtual void setJobsTimeInterval(double interval) = 0;
    virtual quint64 maxNumberOfPages() const = 0;
    virtual void setMaxNumberOfPages(quint64 pages) = 0;

    virtual void start() { }
    virtual void stop() { }
};

// The finder every print path derives from: a rescan every 60 seconds that never overlaps a
// running scan, and the records it reported, each once while it runs.
class KRPrintJobHistoryJobFinderBase : public KRPrintJobHistoryJobFinder
{
public:
    static constexpr std::chrono::milliseconds RescanInterval { 60000 };
    // The rescan interval of the finders started from now on (RescanInterval unless set): a test
    // of the running application shortens it so as not to wait a minute for a rescan. Main thread.
    static std::chrono::milliseconds rescanInterval();
    static void setRescanInterval(std::chrono::milliseconds interval);

    // Finders start with no page limit; a path may start lower.
    explicit KRPrintJobHistoryJobFinderBase(quint64 maxNumberOfPages = std::numeric_limits<quint64>::max());
    ~KRPrintJobHistoryJobFinderBase() override;

    KRPrintJobHistoryJobFinderDelegate *delegate() const override { return m_delegate; }
    void setDelegate(KRPrintJobHistoryJobFinderDelegate *delegate) override { m_delegate = delegate; }
    double jobsTimeInterval() const override { return m_jobsTimeInterval; }
    void setJobsTimeInterval(double interval) override { m_jobsTimeInterval = interval; }
    quint64 maxNumberOfPages() const override { return m_maxNumberOfPages; }
    void setMaxNumberOfPages(quint64 pages) override;

    void start() override;
    void stop() override;

    bool isStarted() const { return m_started; }
    bool allJobsObtained() const { return m_allJobsObtained; }
    quint64 currentPage() const { return m_currentPage; }
    bool containsJob(const KRPrintJobHistoryJob &job) const;
    // The records reported and not removed, in the order they were reported.
    QList<KRPrintJobHistoryJobPtr> jobs() const { return m_jobs; }

protected:
    virtual void find() { }
    void onTimer();

    void setAllJobsObtained(bool obtained) { m_allJobsObtained = obtained; }
    void setCurrentPage(quint64 page) { m_currentPage = page; }

    // Stores and reports the record unless it has no job ID or one of that ID was reported.
    void addJob(const KRPrintJobHistoryJobPtr &job);
    // Forgets the record of that job ID; the forgotten one, or null.
    KRPrintJobHistoryJobPtr takeJobWithID(const QString &jobID);

    void notifyDidFindJob(const KRPrintJobHistoryJobPtr &job);
    void notifyDidUpdateJob(const KRPrintJobHistoryJobPtr &job);
    void notifyDidRemoveJob(const KRPrintJobHistoryJobPtr &job);

private:
    bool m_started = false;
    bool m_allJobsObtained = false;
    std::unique_ptr<platform::Timer> m_timer;
    KRPrintJobHistoryJobFinderDelegate *m_delegate = nullptr;
    quint64 m_maxNumberOfPages = std::numeric_limits<quint64>::max();
    double m_jobsTimeInterval = 5.0;
    quint64 m_currentPage = 0;
    QList<KRPrintJobHistoryJobPtr> m_jobs;
};
