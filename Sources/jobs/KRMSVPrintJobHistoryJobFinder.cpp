#include "KRMSVPrintJobHistoryJobFinder.h"

#include "KRMSVPrintJobHistoryJob.h"

namespace {

const bool registeredKRMSVPrintJobHistoryJobFinder = [] {
    KRPrintJobHistoryJobFinder::registerJobHistoryJobFinder(QStringLiteral("KRMSVPrintJobHistoryJobFinder"),
        [] { return std::make_shared<KRMSVPrintJobHistoryJobFinder>(); });
    return true;
}();

} // namespace

KRMSVPrintJobHistoryJobFinder::KRMSVPrintJobHistoryJobFinder()
    : m_accountManager(KRPrintServicesAccountManagerBinding::defaultManager())
{
    if (m_accountManager)
        m_accountManager->addDelegate(this);
}

KRMSVPrintJobHistoryJobFinder::~KRMSVPrintJobHistoryJobFinder()
{
    KRMSVServiceManager::cancelRequestsForDelegate(this);
    if (m_accountManager)
        m_accountManager->removeDelegate(this);
}

void KRMSVPrintJobHistoryJobFinder::stop()
{
    KRMSVServiceManager::cancelRequestsForDelegate(this);
    KRPrintJobHistoryJobFinderBase::stop();
}

void KRMSVPrintJobHistoryJobFinder::printServicesAccountManagerDidChangeMSRUser(
    KRPrintServicesAccountManagerBinding *manager)
{
    Q_UNUSED(manager);
    if (!isStarted())
        return;
    stop();
    start();
}

void KRMSVPrintJobHistoryJobFinder::find()
{
    if (allJobsObtained())
        return;
    m_notHandledUsers.clear();
    if (auto user = KRMSVServiceManager::MSRUser())
        m_notHandledUsers.append(user);
    const auto users = m_notHandledUsers;
    for (const auto &user : users) {
        auto request = std::make_shared<KRMSVJobsFindRequest>(user);
        request->setDelegate(this);
        // A refused request never answers: count its user as handled, as a failed one.
        if (!KRMSVServiceManager::submitRequest(request))
            userHandled(user);
    }
}

void KRMSVPrintJobHistoryJobFinder::MSVRequestDidFinishWithResponse(
    KRMSVRequest *request, const std::shared_ptr<KRMSVResponse> &response)
{
    if (!request)
        return;
    const QDateTime cutOff
        = platform::Scheduler::current().now().addMSecs(-static_cast<qint64>(jobsTimeInterval() * 1000.0));
    if (const auto found = std::dynamic_pointer_cast<KRMSVJobsFindResponse>(response)) {
        for (const auto &job : found->jobs) {
            if (!job)
                continue;
            if (job->timestamp().isValid() && job->timestamp() < cutOff)
                break;
            addJob(std::make_shared<KRMSVPrintJobHistoryJob>(job, request->user()));
        }
    }
    userHandled(request->user());
}

void KRMSVPrintJobHistoryJobFinder::MSVRequestDidFailWithError(KRMSVRequest *request, const platform::ErrorPtr &error)
{
    Q_UNUSED(error);
    if (request)
        userHandled(request->user());
}

void KRMSVPrintJobHistoryJobFinder::userHandled(const std::shared_ptr<OVUser> &user)
{
    m_notHandledUsers.removeOne(user);
    if (m_notHandledUsers.isEmpty())
        setAllJobsObtained(true);
}
