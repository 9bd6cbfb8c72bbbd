#include "KRMSVPrintJobHistoryJobResolver.h"

#include "KRMSVPrintJobHistoryJob.h"

namespace {

const bool registeredKRMSVPrintJobHistoryJobResolver = [] {
    KRPrintJobHistoryJobResolver::registerJobHistoryJobResolver(QStringLiteral("KRMSVPrintJobHistoryJobResolver"),
        [] { return std::make_shared<KRMSVPrintJobHistoryJobResolver>(); });
    return true;
}();

} // namespace

KRMSVPrintJobHistoryJobResolver::~KRMSVPrintJobHistoryJobResolver()
{
    KRMSVServiceManager::cancelRequestsForDelegate(this);
}

bool KRMSVPrintJobHistoryJobResolver::canResolveJob(const KRPrintJobHistoryJob &job) const
{
    return dynamic_cast<const KRMSVPrintJobHistoryJob *>(&job) != nullptr;
}

void KRMSVPrintJobHistoryJobResolver::stop()
{
    KRMSVServiceManager::cancelRequestsForDelegate(this);
    m_currentJob.reset();
    KRPrintJobHistoryJobResolverBase::stop();
}

KRPrintJobHistoryJobPtr KRMSVPrintJobHistoryJobResolver::processNextJob()
{
    auto job = KRPrintJobHistoryJobResolverBase::processNextJob();
    auto record = std::dynamic_pointer_cast<KRMSVPrintJobHistoryJob>(job);
    if (!record)
        return job;
    if (record->isCompleted() && !record->isWaitingForRelease()) {
        processResolvedJob(job);
        return job;
    }
    auto request = KRMSVJobFetchRequest::requestWithUser(record->MSVUser(), record->MSVJob());
    if (!request) {
        processFailedJob(job, nullptr);
        return job;
    }
    m_currentJob = record;
    request->setDelegate(this);
    platform::ErrorPtr error;
    // A request the client refuses never answers: report it failed rather than wait for ever.
    if (!KRMSVServiceManager::submitRequest(request, &error)) {
        m_currentJob.reset();
        processFailedJob(job, error);
    }
    return job;
}

void KRMSVPrintJobHistoryJobResolver::MSVRequestDidFinishWithResponse(
    KRMSVRequest *request, const std::shared_ptr<KRMSVResponse> &response)
{
    Q_UNUSED(request);
    if (!m_currentJob)
        return;
    const auto fetched = std::dynamic_pointer_cast<KRMSVJobFetchResponse>(response);
    if (fetched && fetched->job) {
        m_currentJob->setMSVJob(fetched->job);
        fetched->job->setUser(m_currentJob->MSVUser());
    }
    KRPrintJobHistoryJobPtr done = std::exchange(m_currentJob, nullptr);
    processResolvedJob(done);
}

void KRMSVPrintJobHistoryJobResolver::MSVRequestDidFailWithError(KRMSVRequest *request, const platform::ErrorPtr &error)
{
    Q_UNUSED(request);
    if (!m_currentJob)
        return;
    KRPrintJobHistoryJobPtr failed = std::exchange(m_currentJob, nullptr);
    processFailedJob(failed, error);
}
