/*
 * Collects the cloud account's jobs one page at a time. find() requests the current page; the
 * answer arrives in serviceManagerDidResolveObject(), which adds the jobs and calls find() again
 * for the next page. The loop ends once all jobs are marked as obtained: at a job that is too old,
 * the page limit, the last page or an error.
 */
#include "MPCPPrintJobHistoryJobFinder.h"

#include "GBCloudPrintPrintJobs.h"
#include "MPCPPrintJobHistoryJob.h"

#include "foundation/DateExtension.h"

namespace {

const bool registeredMPCPPrintJobHistoryJobFinder = [] {
    KRPrintJobHistoryJobFinder::registerJobHistoryJobFinder(QStringLiteral("MPCPPrintJobHistoryJobFinder"),
        [] { return std::make_shared<MPCPPrintJobHistoryJobFinder>(); });
    return true;
}();

} // namespace

MPCPPrintJobHistoryJobFinder::MPCPPrintJobHistoryJobFinder(quint64 maxNumberOfPages)
    : KRPrintJobHistoryJobFinderBase(maxNumberOfPages)
    , m_accountManager(KRPrintServicesAccountManagerBinding::defaultManager())
{
    // The manager is given a raw pointer, which the destructor takes back.
    if (m_accountManager)
        m_accountManager->addDelegate(this);
}

MPCPPrintJobHistoryJobFinder::~MPCPPrintJobHistoryJobFinder()
{
    GBCloudPrintServiceManager::defaultServiceManager()->dismissSender(this);
    if (m_accountManager)
        m_accountManager->removeDelegate(this);
}

void MPCPPrintJobHistoryJobFinder::stop()
{
    GBCloudPrintServiceManager::defaultServiceManager()->dismissSender(this);
    KRPrintJobHistoryJobFinderBase::stop();
}

void MPCPPrintJobHistoryJobFinder::printServicesAccountManagerDidChangeCloudUser(
    KRPrintServicesAccountManagerBinding *manager)
{
    Q_UNUSED(manager);
    // A finder that is not running stays idle; a running one restarts to list the new user's jobs.
    if (!isStarted())
        return;
    stop();
    start();
}

void MPCPPrintJobHistoryJobFinder::find()
{
    // Without a cloud user no request is made, and the search is not marked as finished.
    if (!m_accountManager || m_accountManager->cloudUser().isEmpty() || allJobsObtained())
        return;
    auto list = std::make_shared<GBCloudPrintPrintJobs>();
    list->setResultsPerPage(qint64(ResultsPerPage));
    list->setPageNumber(qint64(currentPage()));
    GBCloudPrintServiceManager::defaultServiceManager()->resolveObject(list, this);
}

void MPCPPrintJobHistoryJobFinder::serviceManagerDidResolveObject(
    GBCloudPrintServiceManager *manager, const std::shared_ptr<GBCloudPrintObject> &object)
{
    Q_UNUSED(manager);
    const auto list = std::dynamic_pointer_cast<GBCloudPrintPrintJobs>(object);
    // An answer that comes after stopping is dropped.
    if (!list || !isStarted())
        return;
    // The interval is in seconds: 3600 puts the cut-off 3,600,000 milliseconds before now.
    const QDateTime cutOff
        = platform::Scheduler::current().now().addMSecs(-static_cast<qint64>(jobsTimeInterval() * 1000.0));
    for (const auto &reference : list->jobReferences()) {
        if (!reference)
            continue;
        // An unreadable date counts as recent.
        const QDateTime created = MPExtension::dateFromXMLString(reference->dateTimeAtCreation());
        // This relies on the newest-first order: everything after the first old job is skipped,
        // along with the remaining pages.
        if (created.isValid() && created < cutOff) {
            setAllJobsObtained(true);
            break;
        }
        addJob(std::make_shared<MPCPPrintJobHistoryJob>(GBCloudPrintPrintJob::createWithReference(reference)));
    }
    if (currentPage() >= maxNumberOfPages())
        setAllJobsObtained(true);
    if (allJobsObtained())
        return;
    // With four pages, page 3 leads to a request for page 4, and page 4 ends the search. A missing
    // page count reads as 0 and ends it too.
    if (qint64(currentPage()) < list->numberOfPages().value_or(0)) {
        setCurrentPage(currentPage() + 1);
        find();
    } else {
        setAllJobsObtained(true);
    }
}

void MPCPPrintJobHistoryJobFinder::serviceManagerDidFailWithError(
    GBCloudPrintServiceManager *manager, const platform::ErrorPtr &error, const QVariantMap &info)
{
    Q_UNUSED(manager);
    Q_UNUSED(error);
    Q_UNUSED(info);
    // A failed request ends the search without a retry.
    setAllJobsObtained(true);
}
