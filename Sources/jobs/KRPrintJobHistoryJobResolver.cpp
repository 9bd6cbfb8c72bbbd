#include "KRPrintJobHistoryJobResolver.h"

#include <mutex>

namespace {

struct JobHistoryResolverRegistry
{
    std::mutex mutex;
    QList<QPair<QString, KRPrintJobHistoryJobResolver::Maker>> classes;
};

JobHistoryResolverRegistry &jobHistoryResolverRegistry()
{
    static JobHistoryResolverRegistry registry;
    return registry;
}

} // namespace

void KRPrintJobHistoryJobResolver::registerJobHistoryJobResolver(const QString &className, Maker maker)
{
    if (className.isEmpty() || !maker)
        return;
    auto &registry = jobHistoryResolverRegistry();
    std::lock_guard lock(registry.mutex);
    for (auto &known : registry.classes) {
        if (known.first == className) {
            known.second = std::move(maker);
            return;
        }
    }
    registry.classes.append({ className, std::move(maker) });
}

QList<std::shared_ptr<KRPrintJobHistoryJobResolver>> KRPrintJobHistoryJobResolver::newRegisteredResolvers()
{
    QList<Maker> makers;
    {
        auto &registry = jobHistoryResolverRegistry();
        std::lock_guard lock(registry.mutex);
        for (const auto &known : registry.classes)
            makers.append(known.second);
    }
    QList<std::shared_ptr<KRPrintJobHistoryJobResolver>> resolvers;
    for (const auto &make : makers) {
        if (auto resolver = make())
            resolvers.append(resolver);
    }
    return resolvers;
}

QStringList KRPrintJobHistoryJobResolver::registeredResolverNames()
{
    auto &registry = jobHistoryResolverRegistry();
    std::lock_guard lock(registry.mutex);
    QStringList names;
    for (const auto &known : registry.classes)
        names.append(known.first);
    return names;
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
    if (id.isNull()) {
        if (m_delegate)
            m_delegate->printJobHistoryResolverDidFailToResolveJob(this, job, nullptr);
        return;
    }
    for (const auto &waiting : m_jobsToResolve) {
        if (waiting->jobID() == id)
            return;
    }
    if (priority != 0)
        m_jobsToResolve.prepend(job);
    else
        m_jobsToResolve.append(job);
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
    if (job)
        m_resolvingQueue.append(job);
    return job;
}

void KRPrintJobHistoryJobResolverBase::removeEverywhere(const KRPrintJobHistoryJobPtr &job)
{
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
        const auto keep = job;
        removeEverywhere(keep);
        if (m_delegate)
            m_delegate->printJobHistoryResolverDidFailToResolveJob(this, keep, error);
    }
    processNextJob();
}
