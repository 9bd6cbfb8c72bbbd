/*
 * Presents a print-location job as a history record. Status, creation date and cancelling go
 * through MSVJob(), which prefers the SDK job set on the record and otherwise takes the one behind
 * the queued print job; with neither, the queue record's own behaviour applies. A record made from
 * an SDK job has no queue item and carries its own identifier and name. One made from a queue item
 * leaves both null, and the base class supplies them.
 */
#include "KRMSVPrintJobHistoryJob.h"

#include "GBPrinter.h"
#include "KRMSVPrintJob.h"

#include "foundation/StringExtension.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/Scheduler.h"

namespace {

// Registers, during static initialisation, the test that claims a queued print job and the factory
// that wraps its queue item. The names listed last are this class followed by its base classes.
const bool registeredKRMSVPrintJobHistoryJob = [] {
    KRPrintJobHistoryJob::registerJobHistoryJob(
        { KRMSVPrintJobHistoryJob::ClassName, &KRMSVPrintJobHistoryJob::canInitWithPrintJob,
            [](const std::shared_ptr<KRPrintJobQueueItem> &item) -> KRPrintJobHistoryJobPtr {
                return std::make_shared<KRMSVPrintJobHistoryJob>(item);
            },
            { KRMSVPrintJobHistoryJob::ClassName, KRPrintQueueJobHistoryJob::ClassName,
                QStringLiteral("KRPrintJobHistoryJob") } });
    return true;
}();

QString MSVJobNameForFiles(const QList<OVFileInfoPtr> &files)
{
    // No files give a null name, which makes name() fall back to the base class. One file gives
    // its decoded name, and two or more give a localised text with the count.
    if (files.size() < 2) {
        if (files.isEmpty())
            return QString();
        const QString name = files.first() ? files.first()->name() : QString();
        const QString decoded = MPExtension::persentDecodedString(name);
        // A name that does not decode is shown as it came.
        return decoded.isNull() ? name : decoded;
    }
    const bool tablet = platform::Device::current().userInterfaceIdiom() == platform::Device::UserInterfaceIdiom::Pad;
    const QString key = tablet ? QStringLiteral("cNumberFilesWithoutParentheses") : QStringLiteral("cNumberFiles");
    return platform::localizedString(key).arg(files.size());
}

} // namespace

bool KRMSVPrintJobHistoryJob::canInitWithPrintJob(const GBPrintJob &job)
{
    // KRMSVPrintJob is not derived from GBPrintJob, so this casts across to an interface that the
    // job's class may also implement.
    return dynamic_cast<const KRMSVPrintJob *>(&job) != nullptr;
}

QString KRMSVPrintJobHistoryJob::generateJobIDForJob(const std::shared_ptr<OVJob> &job)
{
    if (!job)
        return QString();
    // Directory "12" and job "345" give "KRMSVPrintJobHistoryJob.12.345". Passing the three values
    // in one arg() call keeps a "%1" inside an ID from being replaced.
    return QStringLiteral("%1.%2.%3").arg(ClassName, job->directoryId(), job->jobId());
}

KRMSVPrintJobHistoryJob::KRMSVPrintJobHistoryJob(const std::shared_ptr<KRPrintJobQueueItem> &item)
    : KRPrintQueueJobHistoryJob(item)
{ }

KRMSVPrintJobHistoryJob::KRMSVPrintJobHistoryJob(const std::shared_ptr<OVJob> &job, const std::shared_ptr<OVUser> &user)
    : KRMSVPrintJobHistoryJob(job, user, generateJobIDForJob(job))
{ }

KRMSVPrintJobHistoryJob::KRMSVPrintJobHistoryJob(
    const std::shared_ptr<OVJob> &job, const std::shared_ptr<OVUser> &user, const QString &identifier)
    : KRPrintQueueJobHistoryJob(nullptr)
    , m_MSVJob(job)
    , m_MSVUser(user)
    , m_identifier(identifier)
{
    // Worked out once: a later setMSVJob() changes neither this name nor the identifier.
    if (job)
        m_MSVJobName = MSVJobNameForFiles(job->files());
}

std::shared_ptr<OVJob> KRMSVPrintJobHistoryJob::MSVJob() const
{
    if (m_MSVJob)
        return m_MSVJob;
    // Casting a null pointer gives null, so a record without a print job falls through to the null
    // result.
    if (const auto *locationJob = dynamic_cast<const KRMSVPrintJob *>(job().get()))
        return locationJob->job();
    return nullptr;
}

QString KRMSVPrintJobHistoryJob::jobID() const
{
    // The test is for null, not empty: an identifier given as "" is returned as it is.
    return m_identifier.isNull() ? KRPrintQueueJobHistoryJob::jobID() : m_identifier;
}

QString KRMSVPrintJobHistoryJob::name() const
{
    return m_MSVJobName.isNull() ? KRPrintQueueJobHistoryJob::name() : m_MSVJobName;
}

QString KRMSVPrintJobHistoryJob::state() const
{
    // Changed only through setState(); it is not derived from stateCode().
    return m_MSVState;
}

void KRMSVPrintJobHistoryJob::setState(const QString &state)
{
    m_MSVState = state;
}

quint64 KRMSVPrintJobHistoryJob::stateCodeForStatusCode(qint64 statusCode)
{
    // The detail screen compares against these numbers, 4 being the ready code it tests for. 6 is
    // not produced here, and an unknown status gives 0.
    switch (statusCode) {
    case OVJob::Created:
        return 1;
    case OVJob::InProgress:
        return 2;
    case OVJob::Processing:
        return 3;
    case OVJob::Ready:
        return 4;
    case OVJob::Cancelled:
        return 5;
    case OVJob::Denied:
        return 7;
    case OVJob::Aborted:
        return 8;
    default:
        return 0;
    }
}

bool KRMSVPrintJobHistoryJob::isCompleted() const
{
    const auto sdkJob = MSVJob();
    if (!sdkJob)
        return KRPrintQueueJobHistoryJob::isCompleted();
    const qint64 code = sdkJob->statusCode();
    // Whatever is not one of these three counts as completed, including Ready and unknown
    // statuses. A ready job can therefore be completed and still waiting for release, and
    // canBeCanceled() refuses it.
    return code != OVJob::Created && code != OVJob::InProgress && code != OVJob::Processing;
}

bool KRMSVPrintJobHistoryJob::isWaitingForRelease() const
{
    // A release leaves the job ready and adds the release session to its history.
    const auto sdkJob = MSVJob();
    if (!sdkJob || sdkJob->statusCode() != OVJob::Ready || sdkJob->historySessionReleaseDate().isValid())
        return false;
    const QDateTime expiration = sdkJob->releaseCodeExpiration();
    // A code without an expiration does not run out. An expiration equal to now counts as expired,
    // which is why expireRelease() can end the wait by setting it to the current time.
    return !expiration.isValid() || expiration > platform::Scheduler::current().now();
}

void KRMSVPrintJobHistoryJob::expireRelease()
{
    const auto sdkJob = MSVJob();
    if (!sdkJob)
        return;
    const QDateTime now = platform::Scheduler::current().now();
    const QDateTime expiration = sdkJob->releaseCodeExpiration();
    // An expiration already past is kept, so repeated calls do not move it. The change is made on
    // the shared SDK job, so other holders of that job see it too.
    if (!expiration.isValid() || expiration > now)
        sdkJob->setReleaseCodeExpiration(now);
}

bool KRMSVPrintJobHistoryJob::canBeCanceled() const
{
    return MSVJob() ? !isCompleted() : KRPrintQueueJobHistoryJob::canBeCanceled();
}

quint64 KRMSVPrintJobHistoryJob::stateCode() const
{
    const auto sdkJob = MSVJob();
    return sdkJob ? stateCodeForStatusCode(sdkJob->statusCode()) : KRPrintQueueJobHistoryJob::stateCode();
}

QString KRMSVPrintJobHistoryJob::source() const
{
    const auto sdkJob = MSVJob();
    if (!sdkJob)
        return KRPrintQueueJobHistoryJob::source();
    // With an SDK job but no selected service the source is null; the queue record's source is not
    // consulted.
    return sdkJob->serviceSelected() ? sdkJob->serviceSelected()->name() : QString();
}

QDateTime KRMSVPrintJobHistoryJob::dateTimeAtCreation() const
{
    const auto sdkJob = MSVJob();
    return sdkJob ? sdkJob->timestamp() : KRPrintQueueJobHistoryJob::dateTimeAtCreation();
}

QString KRMSVPrintJobHistoryJob::statusMessage() const
{
    const auto sdkJob = MSVJob();
    return sdkJob ? sdkJob->statusMessage() : KRPrintQueueJobHistoryJob::statusMessage();
}

QString KRMSVPrintJobHistoryJob::detailedStatusMessage() const
{
    const auto sdkJob = MSVJob();
    return sdkJob ? sdkJob->statusDetailedMessage() : KRPrintQueueJobHistoryJob::detailedStatusMessage();
}

QString KRMSVPrintJobHistoryJob::statusLinkText() const
{
    const auto sdkJob = MSVJob();
    return sdkJob ? sdkJob->statusLinkText() : QString();
}

QUrl KRMSVPrintJobHistoryJob::statusLinkURL() const
{
    const auto sdkJob = MSVJob();
    if (!sdkJob || sdkJob->statusLinkUrl().isEmpty())
        return QUrl();
    return QUrl(sdkJob->statusLinkUrl());
}

QString KRMSVPrintJobHistoryJob::printServiceType() const
{
    return GBPrintService::MSRPrintServiceType;
}

std::shared_ptr<GBPrintService> KRMSVPrintJobHistoryJob::printService() const
{
    const auto sdkJob = MSVJob();
    if (!sdkJob)
        return printer() ? printer()->printServiceWithType(GBPrintService::MSRPrintServiceType) : nullptr;
    // Built anew on each call from the job's two IDs and the record's user. That user is null on a
    // record made from a queue item until setMSVUser() is called.
    auto service = std::make_shared<OVService>();
    service->setServiceId(sdkJob->serviceId());
    service->setDirectoryId(sdkJob->directoryId());
    service->setUser(m_MSVUser);
    return KRMSVServiceManager::MSRPrintServiceWithOVService(service);
}

void KRMSVPrintJobHistoryJob::cancel()
{
    const auto sdkJob = MSVJob();
    if (!sdkJob) {
        KRPrintQueueJobHistoryJob::cancel();
        return;
    }
    // Nothing in the record is changed here; its status continues to be read from the SDK job.
    KRMSVServiceManager::cancelPrint(sdkJob);
}

bool KRMSVPrintJobHistoryJob::isEqual(const KRPrintJobHistoryJob &other) const
{
    if (KRPrintJobHistoryJob::isEqual(other))
        return true;
    const auto *locationOther = dynamic_cast<const KRMSVPrintJobHistoryJob *>(&other);
    if (!locationOther)
        return false;
    const QString mine = generateJobIDForJob(MSVJob());
    // A queue record and a listed record can stand for one job under different jobID() values, so
    // directory and job IDs are compared instead. Two null strings compare equal, and the null
    // check keeps two records without SDK jobs from matching.
    return !mine.isNull() && mine == generateJobIDForJob(locationOther->MSVJob());
}
