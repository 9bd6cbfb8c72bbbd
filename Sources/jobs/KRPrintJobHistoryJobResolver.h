#pragma once

#include "KRPrintJobHistoryJob.h"

#include "platform/Error.h"

#include <functional>
#include <memory>

class KRPrintJobHistoryJobResolver;

// What a resolver reports; both are optional.
class KRPrintJobHistoryJobResolverDelegate
{
public:
    virtual ~KRPrintJobHistoryJobResolverDelegate() = default;
    virtual void printJobHistoryResolverDidResolveJob(
        KRPrintJobHistoryJobResolver *resolver, const KRPrintJobHistoryJobPtr &job)
    {
        Q_UNUSED(resolver);
        Q_UNUSED(job);
    }
    virtual void printJobHistoryResolverDidFailToResolveJob(
        KRPrintJobHistoryJobResolver *resolver, const KRPrintJobHistoryJobPtr &job, const platform::ErrorPtr &error)
    {
        Q_UNUSED(resolver);
        Q_UNUSED(job);
        Q_UNUSED(error);
    }
};

// Brings the records of one print path up to date, one at a time. Each print path registers its
// resolver class from its own source file; the history manager makes one of each. Main thread.
class KRPrintJobHistoryJobResolver
{
public:
    using Maker = std::function<std::shared_ptr<KRPrintJobHistoryJobResolver>()>;

    virtual ~KRPrintJobHistoryJobResolver() = default;

    static void registerJobHistoryJobResolver(const QString &className, Maker maker);
    static QList<std::shared_ptr<KRPrintJobHistoryJobResolver>> newRegisteredResolvers();
    static QStringList registeredResolverNames();

    virtual QString className() const = 0;
    virtual KRPrintJobHistoryJobResolverDelegate *delegate() const = 0;
    virtual void setDelegate(KRPrintJobHistoryJobResolverDelegate *delegate) = 0;

    virtual void start() { }
    virtual void stop() { }
    virtual bool canResolveJob(const KRPrintJobHistoryJob &job) const
    {
        Q_UNUSED(job);
        return false;
    }
    // Priority 0 queues the record last, any other first.
    virtual void resolveJob(const KRPrintJobHistoryJobPtr &job, int priority)
    {
        Q_UNUSED(job);
        Q_UNUSED(priority);
    }
};

// The resolver every print path derives from: a queue of waiting records, one in work at a time.
class KRPrintJobHistoryJobResolverBase : public KRPrintJobHistoryJobResolver
{
public:
    KRPrintJobHistoryJobResolverDelegate *delegate() const override { return m_delegate; }
    void setDelegate(KRPrintJobHistoryJobResolverDelegate *delegate) override { m_delegate = delegate; }

    void start() override;
    void stop() override;
    void resolveJob(const KRPrintJobHistoryJobPtr &job, int priority) override;

    bool isStarted() const { return m_started; }
    // Waiting records, front first, with the one in work.
    QList<KRPrintJobHistoryJobPtr> jobsToResolve() const { return m_jobsToResolve; }
    QList<KRPrintJobHistoryJobPtr> resolvingQueue() const { return m_resolvingQueue; }

protected:
    // Takes the next waiting record into work and answers it; null when there is none or one is
    // in work. Print paths start their work on the answered record when it is theirs.
    virtual KRPrintJobHistoryJobPtr processNextJob();
    KRPrintJobHistoryJobPtr nextJob() const;
    void processResolvedJob(const KRPrintJobHistoryJobPtr &job);
    void processFailedJob(const KRPrintJobHistoryJobPtr &job, const platform::ErrorPtr &error);

private:
    void removeEverywhere(const KRPrintJobHistoryJobPtr &job);

    bool m_started = false;
    KRPrintJobHistoryJobResolverDelegate *m_delegate = nullptr;
    QList<KRPrintJobHistoryJobPtr> m_jobsToResolve;
    QList<KRPrintJobHistoryJobPtr> m_resolvingQueue;
};
