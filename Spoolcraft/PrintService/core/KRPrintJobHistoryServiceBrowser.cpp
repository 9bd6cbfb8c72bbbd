/*
 * Keeps one service for the history jobs that share a printer and pins the waiting records on the
 * search info of that service's owner. A new job is matched by its ID in the cache, then by
 * comparing its service with the held ones, and otherwise brings in its own service to be
 * resolved. The cache and the pinned maps change under m_lock, which is let go before a service is
 * added, updated, resolved or removed.
 */
#include "KRPrintJobHistoryServiceBrowser.h"

#include "GBPrintServiceBase.h"
#include "KRServiceBrowserFactory.h"

namespace {

const bool registeredKRPrintJobHistoryServiceBrowser = KRServiceBrowserFactory::registerServiceBrowserClass<KRPrintJobHistoryServiceBrowser>(
    QStringLiteral("KRPrintJobHistoryServiceBrowser"));

// Empty when the service is of another kind, has no owner or has nothing pinned, so callers need
// no checks of their own.
QVariantMap jobsOf(const std::shared_ptr<MPService> &service)
{
    auto printService = std::dynamic_pointer_cast<GBPrintServiceBase>(service);
    auto owner = printService ? printService->owner() : nullptr;
    return owner ? owner->searchInfo().value(KRPrintJobHistoryServiceBrowser::HistoryJobsKey).toMap() : QVariantMap();
}

void setJobsOf(const std::shared_ptr<MPService> &service, const QVariantMap &jobs)
{
    auto printService = std::dynamic_pointer_cast<GBPrintServiceBase>(service);
    if (auto owner = printService ? printService->owner() : nullptr)
        owner->searchInfo().insert(KRPrintJobHistoryServiceBrowser::HistoryJobsKey, jobs);
}

} // namespace

void KRPrintJobHistoryServiceBrowser::addServiceForHistoryJob(const KRPrintJobHistoryRecordPtr &job)
{
    Q_UNUSED(registeredKRPrintJobHistoryServiceBrowser);
    if (!job)
        return;
    std::unique_lock lock(m_lock);
    const QString jobID = job->jobID();
    auto cached = m_jobsHistoryServicesCache.value(jobID);
    if (!cached) {
        // A job on a service the browser already holds for another job waits on that service,
        // so both jobs are answered with one printer.
        if (auto recordService = job->printService()) {
            for (const auto &candidate : services()) {
                if (servicesEqual(candidate, recordService) && jobsOf(candidate).size() > 0) {
                    cached = candidate;
                    m_jobsHistoryServicesCache.insert(jobID, cached);
                    break;
                }
            }
        }
    }
    if (cached) {
        // The map is a copy, so it has to be written back; a job added twice under one ID replaces
        // its earlier record.
        QVariantMap jobs = jobsOf(cached);
        jobs.insert(jobID, QVariant::fromValue(job));
        setJobsOf(cached, jobs);
        lock.unlock();
        updateService(cached);
        // A service resolved earlier is announced again, so that the job just pinned gets its
        // answer too.
        if (resolvedServices().contains(cached))
            notifyDelegateDidResolveService(cached);
        else
            resolveServices({ cached });
        return;
    }
    auto service = std::dynamic_pointer_cast<GBPrintServiceBase>(job->printService());
    if (!service)
        return;
    auto owner = printServiceOwner();
    // The job is pinned before resolving starts, so a resolution result already finds it through
    // historyJobs().
    owner->searchInfo().insert(HistoryJobsKey, QVariantMap { { jobID, QVariant::fromValue(job) } });
    service->setOwner(owner);
    m_jobsHistoryServicesCache.insert(jobID, service);
    lock.unlock();
    addUnresolvedService(service);
    resolveServices({ service });
}

void KRPrintJobHistoryServiceBrowser::removeServiceForHistoryJob(const KRPrintJobHistoryRecordPtr &job)
{
    auto service = job ? job->printService() : nullptr;
    if (!service)
        return;
    std::shared_ptr<MPService> heldService;
    for (const auto &candidate : services()) {
        if (servicesEqual(candidate, service)) {
            heldService = candidate;
            break;
        }
    }
    if (!heldService)
        return;
    std::unique_lock lock(m_lock);
    QVariantMap jobs = jobsOf(heldService);
    jobs.remove(job->jobID());
    setJobsOf(heldService, jobs);
    if (!jobs.isEmpty())
        return;
    // Several job IDs can lead to one service, so entries are cleared by value. With jobs A and B
    // on it, removing A keeps the service for B; removing B then drops both entries and the
    // service.
    m_jobsHistoryServicesCache.removeIf([&](const auto &entry) { return entry.value() == heldService; });
    lock.unlock();
    removeService(heldService);
}

KRPrintJobHistoryServiceBrowser::~KRPrintJobHistoryServiceBrowser()
{
    unpinHistoryJobs();
}

void KRPrintJobHistoryServiceBrowser::unpinHistoryJobs()
{
    const auto held = services();
    std::lock_guard lock(m_lock);
    m_jobsHistoryServicesCache.clear();
    // A record pinned on a service holds that service: left there, the two keep each other.
    for (const auto &service : held)
        setJobsOf(service, {});
}

void KRPrintJobHistoryServiceBrowser::removeAllServices()
{
    // Has to come first: the pins are found through services(), which must still list the
    // services.
    unpinHistoryJobs();
    GBManualPrintServiceBrowser::removeAllServices();
}

QHash<QString, KRPrintJobHistoryRecordPtr> KRPrintJobHistoryServiceBrowser::historyJobs(
    const std::shared_ptr<MPService> &service) const
{
    std::lock_guard lock(m_lock);
    QHash<QString, KRPrintJobHistoryRecordPtr> copy;
    const QVariantMap jobs = jobsOf(service);
    for (auto it = jobs.cbegin(); it != jobs.cend(); ++it)
        copy.insert(it.key(), it.value().value<KRPrintJobHistoryRecordPtr>());
    return copy;
}

QHash<QString, std::shared_ptr<MPService>> KRPrintJobHistoryServiceBrowser::jobsHistoryServicesCache() const
{
    std::lock_guard lock(m_lock);
    return m_jobsHistoryServicesCache;
}
