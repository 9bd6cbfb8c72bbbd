/*
 * Presents a cloud print job as an entry of the job history. The getters for name, source, state
 * and date look for a cloud job through cloudPrintJob() and fall back to the queue record when
 * there is none. Once a cloud job is found, its missing parts give null values and the queue
 * record is not asked. Cancelling sends an action through the shared service manager with this
 * object as the delegate, so the destructor has to withdraw it.
 */
#include "MPCPPrintJobHistoryJob.h"

#include "GBCPPrintJobBinding.h"
#include "GBCPPrintServiceMaker.h"
#include "GBPrinter.h"

#include "foundation/DateExtension.h"
#include "platform/Bundle.h"

#include <QtCore/QHash>

namespace {

// The constant exists so that its initialiser runs at static initialisation, which registers the
// class without a call from elsewhere.
const bool registeredMPCPPrintJobHistoryJob = [] {
    KRPrintJobHistoryJob::registerJobHistoryJob(
        { MPCPPrintJobHistoryJob::ClassName, &MPCPPrintJobHistoryJob::canInitWithPrintJob,
            [](const std::shared_ptr<KRPrintJobQueueItem> &item) -> KRPrintJobHistoryJobPtr {
                return std::make_shared<MPCPPrintJobHistoryJob>(item);
            },
            { MPCPPrintJobHistoryJob::ClassName, KRPrintQueueJobHistoryJob::ClassName,
                QStringLiteral("KRPrintJobHistoryJob") } });
    return true;
}();

// Maps cloud state names to text keys. A state absent from this table has no localized text, and
// therefore no status message either.
const QHash<QString, QString> &cloudStateTextKeys()
{
    static const QHash<QString, QString> keys {
        { QStringLiteral("Opened"), QStringLiteral("cJobHistoryStateOpened") },
        { QStringLiteral("TimedOut"), QStringLiteral("cJobHistoryStateTimedOut") },
        { QStringLiteral("Pending"), QStringLiteral("cJobHistoryStatePending") },
        { QStringLiteral("Processing"), QStringLiteral("cJobHistoryStateProcessing") },
        { QStringLiteral("Completed"), QStringLiteral("cJobHistoryStateCompleted") },
        { QStringLiteral("Cancelled"), QStringLiteral("cJobHistoryStateCancelled") },
        { QStringLiteral("Canceling"), QStringLiteral("cJobHistoryStateCanceling") },
        { QStringLiteral("Aborted"), QStringLiteral("cJobHistoryStateAborted") },
        { QStringLiteral("CompletedWithError"), QStringLiteral("cJobHistoryStateCompletedWithError") },
    };
    return keys;
}

} // namespace

bool MPCPPrintJobHistoryJob::canInitWithPrintJob(const GBPrintJob &job)
{
    // The pointer form of the cast gives null for another kind of job, where the reference form
    // would throw.
    return dynamic_cast<const GBCPPrintJobBinding *>(&job) != nullptr;
}

MPCPPrintJobHistoryJob::MPCPPrintJobHistoryJob(const std::shared_ptr<KRPrintJobQueueItem> &item)
    : KRPrintQueueJobHistoryJob(item)
{ }

// A null cloud job gives a null identifier, which makes jobID() fall back to the queue record.
MPCPPrintJobHistoryJob::MPCPPrintJobHistoryJob(const std::shared_ptr<GBCloudPrintPrintJob> &cloudPrintJob)
    : MPCPPrintJobHistoryJob(cloudPrintJob, cloudPrintJob ? cloudPrintJob->jobID() : QString())
{ }

// The base gets no queue item here, so the identifier is kept separately for jobID() to return.
MPCPPrintJobHistoryJob::MPCPPrintJobHistoryJob(
    const std::shared_ptr<GBCloudPrintPrintJob> &cloudPrintJob, const QString &identifier)
    : KRPrintQueueJobHistoryJob(nullptr)
    , m_cloudPrintJob(cloudPrintJob)
    , m_identifier(identifier)
{ }

MPCPPrintJobHistoryJob::~MPCPPrintJobHistoryJob()
{
    // cancel() hands this raw pointer to the manager, which must not call back into a destroyed
    // object.
    GBCloudPrintServiceManager::defaultServiceManager()->dismissSender(this);
}

std::shared_ptr<GBCloudPrintPrintJob> MPCPPrintJobHistoryJob::cloudPrintJob() const
{
    // A job set explicitly wins over the one carried by the queue record.
    if (m_cloudPrintJob)
        return m_cloudPrintJob;
    if (const auto *cloudJob = dynamic_cast<const GBCPPrintJobBinding *>(job().get()))
        return cloudJob->cloudPrintJob();
    return nullptr;
}

QString MPCPPrintJobHistoryJob::jobID() const
{
    // The test is for null, not empty: an identifier that is empty but not null is still returned.
    return m_identifier.isNull() ? KRPrintQueueJobHistoryJob::jobID() : m_identifier;
}

bool MPCPPrintJobHistoryJob::isCompleted() const
{
    const auto cloudJob = cloudPrintJob();
    return cloudJob ? cloudJob->isCompleted() : KRPrintQueueJobHistoryJob::isCompleted();
}

bool MPCPPrintJobHistoryJob::canBeCanceled() const
{
    return cloudPrintJob() ? !isCompleted() : KRPrintQueueJobHistoryJob::canBeCanceled();
}

QString MPCPPrintJobHistoryJob::name() const
{
    const auto cloudJob = cloudPrintJob();
    if (!cloudJob)
        return KRPrintQueueJobHistoryJob::name();
    // A cloud job without a description has a null name, even if the queue record could supply
    // one.
    return cloudJob->jobDescription() ? cloudJob->jobDescription()->name() : QString();
}

QString MPCPPrintJobHistoryJob::source() const
{
    const auto cloudJob = cloudPrintJob();
    if (!cloudJob)
        return KRPrintQueueJobHistoryJob::source();
    return cloudJob->processingElements() ? cloudJob->processingElements()->deviceEmailID() : QString();
}

QString MPCPPrintJobHistoryJob::state() const
{
    const auto cloudJob = cloudPrintJob();
    if (!cloudJob)
        return KRPrintQueueJobHistoryJob::state();
    return cloudJob->status() ? cloudJob->status()->state() : QString();
}

void MPCPPrintJobHistoryJob::setState(const QString &state)
{
    const auto cloudJob = cloudPrintJob();
    if (!cloudJob) {
        KRPrintQueueJobHistoryJob::setState(state);
        return;
    }
    // A job not resolved yet has no status to hold the state.
    if (cloudJob->status())
        cloudJob->status()->setState(state);
}

QDateTime MPCPPrintJobHistoryJob::dateTimeAtCreation() const
{
    const auto cloudJob = cloudPrintJob();
    if (!cloudJob)
        return KRPrintQueueJobHistoryJob::dateTimeAtCreation();
    // Without a status the result is an invalid date, which callers can detect with isValid().
    return cloudJob->status() ? MPExtension::dateFromXMLString(cloudJob->status()->dateTimeAtCreation()) : QDateTime();
}

// Names must match exactly, including case and spelling: "Cancelled" gives 5 and "Canceling" gives
// 6. Names not listed, such as "TimedOut", and a null state give 0.
quint64 MPCPPrintJobHistoryJob::stateCodeForState(const QString &state)
{
    static const QHash<QString, quint64> codes {
        { QStringLiteral("Opened"), 1 },
        { QStringLiteral("Processing"), 2 },
        { QStringLiteral("Pending"), 3 },
        { QStringLiteral("Completed"), 4 },
        { QStringLiteral("Cancelled"), 5 },
        { QStringLiteral("Canceling"), 6 },
        { QStringLiteral("Aborted"), 8 },
    };
    return codes.value(state, 0);
}

quint64 MPCPPrintJobHistoryJob::stateCode() const
{
    return cloudPrintJob() ? stateCodeForState(state()) : KRPrintQueueJobHistoryJob::stateCode();
}

QString MPCPPrintJobHistoryJob::localizedState() const
{
    if (!cloudPrintJob())
        return KRPrintQueueJobHistoryJob::localizedState();
    // "Pending" finds the key "cJobHistoryStatePending". An unknown state finds an empty key and
    // returns a null string, which statusMessage() relies on to leave out its sentence.
    const QString key = cloudStateTextKeys().value(state());
    return key.isEmpty() ? QString() : platform::localizedString(key);
}

QString MPCPPrintJobHistoryJob::statusMessage() const
{
    if (!cloudPrintJob())
        return KRPrintQueueJobHistoryJob::statusMessage();
    const QString localized = localizedState();
    if (localized.isNull())
        return QString();
    return platform::localizedString(QStringLiteral("cCurrentStateIs")).arg(localized);
}

QString MPCPPrintJobHistoryJob::printServiceType() const
{
    return GBPrintService::GBCPPrintServiceType;
}

// With a cloud job, the service is made from the device IDs in its processing elements, with no
// need for a printer object. Without one, the printer's own service of this type is used, or null
// if there is no printer.
std::shared_ptr<GBPrintService> MPCPPrintJobHistoryJob::printService() const
{
    const auto cloudJob = cloudPrintJob();
    if (!cloudJob)
        return printer() ? printer()->printServiceWithType(GBPrintService::GBCPPrintServiceType) : nullptr;
    const auto elements = cloudJob->processingElements();
    return elements ? GBCPPrintServiceMaker::create(elements->deviceID(), elements->deviceEmailID()) : nullptr;
}

void MPCPPrintJobHistoryJob::setCloudPrintJobDeviceID(const QString &deviceID)
{
    const auto cloudJob = cloudPrintJob();
    if (!cloudJob)
        return;
    // The processing elements are created on demand so that the ID has somewhere to go;
    // printService() then reads it from there.
    if (!cloudJob->processingElements())
        cloudJob->setProcessingElements(std::make_shared<GBCloudPrintPrintJobProcessingElements>());
    cloudJob->processingElements()->setDeviceID(deviceID);
}

void MPCPPrintJobHistoryJob::cancel()
{
    const auto cloudJob = cloudPrintJob();
    if (!cloudJob) {
        KRPrintQueueJobHistoryJob::cancel();
        return;
    }
    // A cancel action the job already has is reused. Otherwise one is built from the entry point
    // and stored on the job: both "jobs/7" and "jobs/7/" lead to "jobs/7/cancel/".
    if (!cloudJob->cancel()) {
        auto action = std::make_shared<GBCloudPrintPUTAction>();
        QString uri = cloudJob->entryPoint();
        if (!uri.endsWith(QLatin1Char('/')))
            uri += QLatin1Char('/');
        action->setURI(uri + QStringLiteral("cancel/"));
        cloudJob->setCancel(action);
    }
    // The state changes before the request is sent, so the entry reads as being cancelled without
    // waiting for an answer.
    if (cloudJob->status())
        cloudJob->status()->setState(QStringLiteral("Canceling"));
    GBCloudPrintServiceManager::defaultServiceManager()->performAction(cloudJob->cancel(), this);
}

bool MPCPPrintJobHistoryJob::isEqual(const KRPrintJobHistoryJob &other) const
{
    // The base comparison comes first; the cloud IDs can still match two entries it tells apart,
    // such as a queue record and a listed job.
    if (KRPrintJobHistoryJob::isEqual(other))
        return true;
    const auto *cloudOther = dynamic_cast<const MPCPPrintJobHistoryJob *>(&other);
    if (!cloudOther)
        return false;
    const auto mine = cloudPrintJob();
    const auto theirs = cloudOther->cloudPrintJob();
    // Null IDs are excluded, as two jobs without an ID would otherwise count as the same one.
    return mine && theirs && !mine->jobID().isNull() && mine->jobID() == theirs->jobID();
}
