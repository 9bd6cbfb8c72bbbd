#include "KRMSVPrintJobHistoryJobResolver.h"

#include "KRMSVPrintJobHistoryJob.h"

#include "OVPrintDelegate.h"
#include "TaskExecutor.h"

namespace {

const bool registeredKRMSVPrintJobHistoryJobResolver = [] {
    KRPrintJobHistoryJobResolver::registerJobHistoryJobResolver(QStringLiteral("KRMSVPrintJobHistoryJobResolver"),
        [] { return std::make_shared<KRMSVPrintJobHistoryJobResolver>(); });
    return true;
}();

// The fetch's answers that say the job, or its user, is no longer at the service: not found
// (HTTP 404), no such job in the answer, the user not stored or no longer authorised (HTTP 403).
bool isGoneError(const platform::ErrorPtr &error)
{
    if (!error || error->domain() != KRMSVServiceManager::MSVSDKErrorDomain)
        return false;
    switch (error->code()) {
    case JobFetchNotFound:
    case JobFetchNoJob:
    case TaskExecutor::UserNotStored:
    case TaskExecutor::AuthenticationReset:
    case TaskExecutor::NotAuthorized:
    case TaskExecutor::AppNotAuthorized:
        return true;
    default:
        return false;
    }
}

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
    // A job waiting for its release whose user is gone can never be released.
    if (record->isWaitingForRelease() && !record->MSVUser()) {
        record->expireRelease();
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
    const auto asked = m_currentJob->MSVJob();
    const bool answered = fetched && fetched->job && (!asked || fetched->job->jobId() == asked->jobId());
    if (!answered && m_currentJob->isWaitingForRelease()) {
        // An answer without the job: the service no longer has it.
        m_currentJob->expireRelease();
    } else if (fetched && fetched->job) {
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
    auto record = std::static_pointer_cast<KRMSVPrintJobHistoryJob>(failed);
    if (record->isWaitingForRelease() && isGoneError(error)) {
        // Kept in the history, no longer waiting; a passing failure leaves it to the next question.
        record->expireRelease();
        processResolvedJob(failed);
        return;
    }
    processFailedJob(failed, error);
}
