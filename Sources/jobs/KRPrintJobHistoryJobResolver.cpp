/*
 * Registers resolver classes by name and runs the queue that print paths use to refresh records
 * one by one. resolveJob() queues a record, and the virtual processNextJob() marks the next one as
 * in work, which is where a subclass starts its request. The subclass ends each request through
 * processResolvedJob() or processFailedJob(); these tell the delegate, drop the record and move
 * on. Until one of them runs or stop() clears the queues, no other record is taken.
 */
#include "KRPrintJobHistoryJobResolver.h"

#include "KRNamedMakerRegistry.h"

namespace {

KRNamedMakerRegistry<KRPrintJobHistoryJobResolver> &jobHistoryResolverRegistry()
{
    static KRNamedMakerRegistry<KRPrintJobHistoryJobResolver> registry;
    return registry;
}

} // namespace

void KRPrintJobHistoryJobResolver::registerJobHistoryJobResolver(const QString &className, Maker maker)
{
    jobHistoryResolverRegistry().add(className, std::move(maker));
}

QList<std::shared_ptr<KRPrintJobHistoryJobResolver>> KRPrintJobHistoryJobResolver::newRegisteredResolvers()
{
    return jobHistoryResolverRegistry().makeAll();
}

QStringList KRPrintJobHistoryJobResolver::registeredResolverNames()
{
    return jobHistoryResolverRegistry().names();
}

void KRPrintJobHistoryJobResolverBase::start()
{
    if (m_started)
        return;
    m_started = true;
    processNextJob();
}

void KRPrintJobHistoryJobResolverBase::stop()
{
    if (!m_started)
        return;
    m_started = false;
    m_jobsToResolve.clear();
    m_resolvingQueue.clear();
}

void KRPrintJobHistoryJobResolverBase::resolveJob(const KRPrintJobHistoryJobPtr &job, int priority)
{
    if (!job)
        return;
    const QString id = job->jobID();
    // The queue recognizes records by ID, so one without an ID fails at once, with a null error,
    // even while stopped.
    if (id.isNull()) {
        if (m_delegate)
            m_delegate->printJobHistoryResolverDidFailToResolveJob(this, job, nullptr);
        return;
    }
    for (const auto &waiting : m_jobsToResolve) {
        // The record in work is still in this list, so asking for it again is dropped too. A
        // repeated request with a nonzero priority does not move the waiting record forward.
        if (waiting->jobID() == id)
            return;
    }
    if (priority != 0)
        m_jobsToResolve.prepend(job);
    else
        m_jobsToResolve.append(job);
    // While stopped this does nothing; the record waits until start().
    processNextJob();
}

KRPrintJobHistoryJobPtr KRPrintJobHistoryJobResolverBase::nextJob() const
{
    for (const auto &job : m_jobsToResolve) {
        if (!m_resolvingQueue.contains(job))
            return job;
    }
    return nullptr;
}

KRPrintJobHistoryJobPtr KRPrintJobHistoryJobResolverBase::processNextJob()
{
    if (!m_started || !m_resolvingQueue.isEmpty())
        return nullptr;
    auto job = nextJob();
    // The record stays in m_jobsToResolve as well; removeEverywhere() later takes it out of both
    // lists.
    if (job)
        m_resolvingQueue.append(job);
    return job;
}

void KRPrintJobHistoryJobResolverBase::removeEverywhere(const KRPrintJobHistoryJobPtr &job)
{
    // Compares with isEqual() rather than the ID alone, so a print path's own equality rule can
    // remove several entries.
    const auto isEqualToJob = [&job](const KRPrintJobHistoryJobPtr &other) { return job->isEqual(*other); };
    m_resolvingQueue.removeIf(isEqualToJob);
    m_jobsToResolve.removeIf(isEqualToJob);
}

void KRPrintJobHistoryJobResolverBase::processResolvedJob(const KRPrintJobHistoryJobPtr &job)
{
    if (job) {
        // The report may stop the resolver or ask for more; the record leaves the queues after it.
        const auto keep = job;
        if (m_delegate)
            m_delegate->printJobHistoryResolverDidResolveJob(this, keep);
        removeEverywhere(keep);
    }
    processNextJob();
}

void KRPrintJobHistoryJobResolverBase::processFailedJob(
    const KRPrintJobHistoryJobPtr &job, const platform::ErrorPtr &error)
{
    if (job) {
        // Own reference, as the argument may refer to an element of the very queue being emptied.
        const auto keep = job;
        // Removed before the report, the reverse of processResolvedJob(), so the delegate can
        // queue the same record again from its callback without it being dropped as a duplicate.
        removeEverywhere(keep);
        if (m_delegate)
            m_delegate->printJobHistoryResolverDidFailToResolveJob(this, keep, error);
    }
    processNextJob();
}
