/*
 * Refreshes print history records whose print job lives in a cloud service. A job taken from the
 * base queue goes out as a request to the service manager, and the answers come back through the
 * two delegate callbacks. The first answer is the print job and triggers a second request for its
 * status; the status ends the work. m_currentJob ties the callbacks to the record in progress, and
 * they do nothing while it is empty.
 */
#include "MPCPPrintJobHistoryJobResolver.h"

#include "MPCPPrintJobHistoryJob.h"

namespace {

// The variable exists for its initializer, which registers the factory under the class name during
// static initialization.
const bool registeredMPCPPrintJobHistoryJobResolver = [] {
    KRPrintJobHistoryJobResolver::registerJobHistoryJobResolver(QStringLiteral("MPCPPrintJobHistoryJobResolver"),
        [] { return std::make_shared<MPCPPrintJobHistoryJobResolver>(); });
    return true;
}();

} // namespace

MPCPPrintJobHistoryJobResolver::~MPCPPrintJobHistoryJobResolver()
{
    GBCloudPrintServiceManager::defaultServiceManager()->dismissSender(this);
}

bool MPCPPrintJobHistoryJobResolver::canResolveJob(const KRPrintJobHistoryJob &job) const
{
    return dynamic_cast<const MPCPPrintJobHistoryJob *>(&job) != nullptr;
}

void MPCPPrintJobHistoryJobResolver::stop()
{
    // The requests carry a plain pointer to this object, so they are withdrawn before the record
    // is let go.
    GBCloudPrintServiceManager::defaultServiceManager()->dismissSender(this);
    m_currentJob.reset();
    KRPrintJobHistoryJobResolverBase::stop();
}

KRPrintJobHistoryJobPtr MPCPPrintJobHistoryJobResolver::processNextJob()
{
    auto job = KRPrintJobHistoryJobResolverBase::processNextJob();
    auto cloudRecord = std::dynamic_pointer_cast<MPCPPrintJobHistoryJob>(job);
    if (!cloudRecord)
        return job;
    m_currentJob = cloudRecord;
    const auto cloudJob = cloudRecord->cloudPrintJob();
    if (!cloudJob) {
        // Emptied before the failure is reported, so that a next job started from within that call
        // would keep its own record.
        m_currentJob.reset();
        processFailedJob(job, GBCloudPrintServiceManager::requestNotMadeError());
        return job;
    }
    // The second request resolves the status object, so one must exist even when the job came
    // without it.
    if (!cloudJob->status())
        cloudJob->setStatus(std::make_shared<GBCloudPrintPrintJobStatus>());
    GBCloudPrintServiceManager::defaultServiceManager()->resolveObject(cloudJob, this);
    return job;
}

void MPCPPrintJobHistoryJobResolver::serviceManagerDidResolveObject(
    GBCloudPrintServiceManager *manager, const std::shared_ptr<GBCloudPrintObject> &object)
{
    Q_UNUSED(manager);
    if (!m_currentJob)
        return;
    if (auto cloudJob = std::dynamic_pointer_cast<GBCloudPrintPrintJob>(object)) {
        m_currentJob->setCloudPrintJob(cloudJob);
        if (!cloudJob->status())
            cloudJob->setStatus(std::make_shared<GBCloudPrintPrintJobStatus>());
        GBCloudPrintServiceManager::defaultServiceManager()->resolveObject(cloudJob->status(), this);
        return;
    }
    if (auto status = std::dynamic_pointer_cast<GBCloudPrintPrintJobStatus>(object)) {
        if (const auto cloudJob = m_currentJob->cloudPrintJob())
            cloudJob->setStatus(status);
        // Emptying the member first makes a late callback return early.
        KRPrintJobHistoryJobPtr done = std::exchange(m_currentJob, nullptr);
        processResolvedJob(done);
    }
}

void MPCPPrintJobHistoryJobResolver::serviceManagerDidFailWithError(
    GBCloudPrintServiceManager *manager, const platform::ErrorPtr &error, const QVariantMap &info)
{
    Q_UNUSED(manager);
    Q_UNUSED(info);
    if (!m_currentJob)
        return;
    KRPrintJobHistoryJobPtr failed = std::exchange(m_currentJob, nullptr);
    processFailedJob(failed, error);
}
