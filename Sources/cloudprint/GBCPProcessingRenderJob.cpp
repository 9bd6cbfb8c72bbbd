/*
 * Runs a job that has the cloud service turn documents into PDF output: it creates the job,
 * uploads the data, polls the status and downloads the results. Submitting builds one composite
 * operation from these steps, and the composite's callbacks before and after each step move the
 * job's status on, supply data and tell the delegates. Steps are recognised by name, and the
 * current operation held by the steps helper tells live callbacks from stale ones. Cancelling
 * replaces that operation with a separate chain, while aborting just drops it. The job must be
 * owned by a shared pointer, since it hands itself to its operations.
 */
#include "GBCPProcessingRenderJob.h"

#include "GBCPNameMatcher.h"
#include "GBCPProcessingPrintJob.h"
#include "MPOAuth1Center.h"
#include "MPOAuthCenter.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"

#include <chrono>

namespace {

// The callbacks compare these names to tell the steps apart, so each must stay unique. "Upload" is
// the group and "UploadDocument" one document inside it, and likewise for the downloads.
const QString renderStepGeneral = QStringLiteral("General");
const QString renderStepSubmit = QStringLiteral("Submit");
const QString renderStepUpload = QStringLiteral("Upload");
const QString renderStepUploadDocument = QStringLiteral("UploadDocument");
const QString renderStepStatus = QStringLiteral("Status");
const QString renderStepDownload = QStringLiteral("Download");
const QString renderStepDownloadDocument = QStringLiteral("DownloadDocument");
const QString renderStepCancel = QStringLiteral("Cancel");

} // namespace

// Builds the resource tree with exactly one document whose description and processing elements
// already exist, so the caller can fill them in without null checks.
std::shared_ptr<GBCPProcessingRenderJob> GBCPProcessingRenderJob::processingRenderJob()
{
    auto job = std::make_shared<GBCPProcessingRenderJob>();
    job->setJobDescription(std::make_shared<GBCloudPrintRenderJobDescription>());
    job->setProcessingElements(std::make_shared<GBCloudPrintRenderJobProcessingElements>());
    auto document = std::make_shared<GBCloudPrintRenderJobDocument>();
    document->setDocumentDescription(std::make_shared<GBCloudPrintRenderJobDocumentDescription>());
    document->setProcessingElements(std::make_shared<GBCloudPrintRenderJobDocumentProcessingElements>());
    auto documents = std::make_shared<GBCloudPrintRenderJobDocuments>();
    documents->setElements({ document });
    job->setDocuments(documents);
    return job;
}

// Fills the tree from the parameters. The name falls back to a default built from the format. The
// format is lowered only for the document, so "PDF" is sent as "pdf", while the orientation test
// sees it as supplied.
std::shared_ptr<GBCPProcessingRenderJob> GBCPProcessingRenderJob::renderJobWithParameters(const QVariantMap &parameters)
{
    auto job = processingRenderJob();
    const QVariant formatValue = parameters.value(FormatKey);
    const QString format = formatValue.isValid() ? formatValue.toString() : QString();
    const QVariant nameValue = parameters.value(NameKey);
    const QString name
        = nameValue.isValid() ? nameValue.toString() : GBCPProcessingPrintJob::defaultNameForFormat(format);
    job->jobDescription()->setName(name);
    job->jobDescription()->setJobOriginatingUserName(MPOAuthCenter::defaultCenter().emailAddress());
    job->processingElements()->setStartImmediately(true);
    job->processingElements()->setOutputDevice(QStringLiteral("pdf"));
    const auto document = job->documents()->elements().value(0);
    if (document) {
        document->documentDescription()->setName(name);
        document->documentDescription()->setFormat(format.toLower());
        // Formats that keep their own orientation get none set here.
        if (!GBCPProcessingPrintJob::isOrientationFixedFormat(format))
            document->processingElements()->setOrientation(parameters.value(OrientationKey).toString());
        document->processingElements()->setMediaSize(parameters.value(MediaSizeKey).toString());
    }
    return job;
}

// Only orientation and paper size are produced, each left out when nothing matches. No printer is
// involved, so there is no list of offered values to restrict the match. A name or format has to
// be added by the caller before the job is made.
QVariantMap GBCPProcessingRenderJob::renderJobParametersForPrintInfo(const GBPrintInfo &printInfo)
{
    QVariantMap parameters;
    const auto matcher = GBCPNameMatcher::defaultNameMatcher();
    if (!matcher)
        return parameters;
    const QString orientation = matcher->matchedCPValueForSettingName(
        QStringLiteral("orientation"), QVariant::fromValue<quint64>(printInfo.printOrientation()), std::nullopt);
    if (!orientation.isNull())
        parameters.insert(OrientationKey, orientation);
    if (const std::optional<GBPaper> paper = printInfo.paper()) {
        QString paperName = paper->name();
        if (paper->isBorderless())
            paperName.remove(QStringLiteral("-borderless"));
        const QString size
            = matcher->matchedCPValueForSettingName(QStringLiteral("paper-option"), paperName, std::nullopt);
        if (!size.isNull())
            parameters.insert(MediaSizeKey, size);
    }
    return parameters;
}

// Setting the same status again is silent, so delegates hear of real changes only.
void GBCPProcessingRenderJob::setProcessingStatus(quint64 status)
{
    if (m_processingStatus == status)
        return;
    m_processingStatus = status;
    tell(&GBCPProcessingRenderJobDelegate::cloudPrintRenderJobStateDidChange);
}

// Creates the parts that are absent and keeps those already there. It must run before the
// operations are built, because they take the upload and download actions from the document
// descriptions.
void GBCPProcessingRenderJob::setup()
{
    if (!render())
        setRender(std::make_shared<GBCloudPrintPOSTAction>());
    if (!cancel())
        setCancel(std::make_shared<GBCloudPrintPUTAction>());
    if (!documents())
        return;
    for (const auto &document : documents()->elements()) {
        auto description = document->documentDescription();
        if (!description) {
            description = std::make_shared<GBCloudPrintRenderJobDocumentDescription>();
            document->setDocumentDescription(description);
        }
        if (!description->upload()) {
            description->setUpload(std::make_shared<GBCloudPrintPUTAction>());
            description->setDownload(std::make_shared<GBCloudPrintGETAction>());
        }
    }
}

// Does nothing unless the job is new and has no operation, so a job can be submitted once.
void GBCPProcessingRenderJob::submitJob()
{
    if (m_processingStatus != StatusNew || m_steps.operation())
        return;
    setup();
    const auto documentList
        = documents() ? documents()->elements() : QList<std::shared_ptr<GBCloudPrintRenderJobDocument>>();
    QList<MPCPOperationPtr> uploads;
    QList<MPCPOperationPtr> downloads;
    for (const auto &document : documentList) {
        const auto description = document->documentDescription();
        // The upload starts out with empty data. The real bytes are asked from the data source
        // just before this document's turn, so they need not all be in memory at once.
        uploads.append(
            GBCPProcessingSteps::named(std::make_shared<MPCPUploadActionOperation>(description->upload(), QByteArray()),
                renderStepUploadDocument));
        downloads.append(GBCPProcessingSteps::named(
            std::make_shared<MPCPDownloadActionOperation>(description->download()), renderStepDownloadDocument));
    }
    // The poll has no object yet; it gets the job's status object just before it runs. It repeats
    // until the callback after a poll turns repeating off.
    auto status = std::make_shared<MPCPResolveOperation>();
    status->setRepeats(true);
    status->setDelay(StatusPollInterval);
    auto general = std::make_shared<MPCPCompositeOperation>(QList<MPCPOperationPtr> {
        GBCPProcessingSteps::named(std::make_shared<MPCPCreateOperation>(weak_from_this().lock()), renderStepSubmit),
        GBCPProcessingSteps::named(std::make_shared<MPCPCompositeOperation>(uploads), renderStepUpload),
        GBCPProcessingSteps::named(status, renderStepStatus),
        GBCPProcessingSteps::named(std::make_shared<MPCPCompositeOperation>(downloads), renderStepDownload) });
    general->setName(renderStepGeneral);
    // The operation is registered before it starts, because the start callback compares against
    // the registered one and would otherwise not announce the job's start.
    setOperation(general);
    general->start();
}

// The flag has two uses: it marks that a held reference must be dropped later, and it tells the
// callback after creation that a cancel is waiting.
void GBCPProcessingRenderJob::holdSelfForCancel()
{
    m_shouldReleaseCancelOperation = true;
    m_steps.holdJob(weak_from_this().lock());
}

// May give up the last reference to the job, so callers first take a shared pointer of their own.
void GBCPProcessingRenderJob::dropSelfReference()
{
    m_shouldReleaseCancelOperation = false;
    m_steps.releaseJob();
}

// Takes the place of the general operation. From then on a finish or failure of the old one no
// longer matches the current operation and is ignored.
void GBCPProcessingRenderJob::startCancelOperation()
{
    const MPCPOperationPtr composite = GBCPProcessingSteps::cancelChain(cancel(), renderStepCancel);
    setOperation(composite);
    composite->start();
}

// What happens depends on how far the job has got. A new job is unknown to the service and
// finishes locally, within this call. A running one is cancelled at the service. With no general
// operation running, for example when the cancel chain is already under way, the call does
// nothing.
void GBCPProcessingRenderJob::cancelJob()
{
    if (m_processingStatus == StatusNew) {
        setOperation(nullptr);
        setProcessingStatus(StatusCancelled);
        tell(&GBCPProcessingRenderJobDelegate::cloudPrintRenderJobDidFinish);
        return;
    }
    if (!m_steps.isRunning(renderStepGeneral))
        return;
    holdSelfForCancel();
    // The cancel needs the job's address: while the job is created it waits for it.
    if (m_processingStatus != StatusCreating)
        startCancelOperation();
}

// Ends the job locally without telling the service. The status change is reported at once, but the
// finish goes through the helper's scheduler with a zero delay.
void GBCPProcessingRenderJob::abortJob()
{
    setOperation(nullptr);
    setProcessingStatus(StatusAborted);
    m_steps.scheduleFinish(0, [this] { tell(&GBCPProcessingRenderJobDelegate::cloudPrintRenderJobDidFinish); });
}

std::shared_ptr<GBCloudPrintRenderJobDocument> GBCPProcessingRenderJob::documentOwning(GBCloudPrintObject *object) const
{
    return GBCPProcessingSteps::documentOwning<GBCloudPrintRenderJobDocument>(object, documents());
}

// The name check keeps the cancel chain from announcing a second start.
void GBCPProcessingRenderJob::operationWillStart(MPCPOperation *operation)
{
    if (operation == m_steps.operation().get() && operation->name() == renderStepGeneral)
        tell(&GBCPProcessingRenderJobDelegate::cloudPrintRenderJobDidStart);
}

// Serves both the general operation and the cancel chain. Child steps and replaced operations fail
// the first comparison and are ignored.
void GBCPProcessingRenderJob::operationDidFinish(MPCPOperation *operation)
{
    if (operation != m_steps.operation().get())
        return;
    // Keeps the job alive to the end of the method, as dropping the self reference may release the
    // last other owner.
    const auto keep = weak_from_this().lock();
    if (m_shouldReleaseCancelOperation && operation->name() == renderStepCancel)
        dropSelfReference();
    tell(&GBCPProcessingRenderJobDelegate::cloudPrintRenderJobDidFinish);
    setOperation(nullptr);
}

void GBCPProcessingRenderJob::operationDidFailWithError(MPCPOperation *operation, const platform::ErrorPtr &error)
{
    if (operation != m_steps.operation().get())
        return;
    fail(error);
}

// Shared by failed operations and by jobs the service ended without output. The status is written
// directly, not through the setter, so that delegates hear the error first and the state change
// after it, with the aborted status already readable in both calls.
void GBCPProcessingRenderJob::fail(const platform::ErrorPtr &error)
{
    const auto keep = weak_from_this().lock();
    if (m_shouldReleaseCancelOperation)
        dropSelfReference();
    setOperation(nullptr);
    m_processingStatus = StatusAborted;
    tell(&GBCPProcessingRenderJobDelegate::cloudPrintRenderJobErrorOccurred, error);
    tell(&GBCPProcessingRenderJobDelegate::cloudPrintRenderJobStateDidChange);
    tell(&GBCPProcessingRenderJobDelegate::cloudPrintRenderJobDidFinish);
}

void GBCPProcessingRenderJob::compositeOperationWillPerformOperation(MPCPCompositeOperation *, MPCPOperation *operation)
{
    const QString &name = operation->name();
    if (name == renderStepSubmit) {
        setProcessingStatus(StatusCreating);
    } else if (name == renderStepUpload) {
        setProcessingStatus(StatusUploading);
    } else if (name == renderStepUploadDocument) {
        auto *upload = static_cast<MPCPUploadActionOperation *>(operation);
        const auto document = documentOwning(upload->action().get());
        // Without a data source, or when no document owns this action, the upload goes ahead with
        // empty data.
        QByteArray data;
        if (m_dataSource && document)
            data = m_dataSource->cloudPrintRenderJobRequiredDataForDocument(this, document);
        upload->setData(data);
    } else if (name == renderStepStatus) {
        auto *resolve = static_cast<MPCPResolveOperation *>(operation);
        // The poll reads into the job's own status object, which is why the callback after each
        // poll can look at status() for the result. An object that is already set is kept.
        if (!resolve->object()) {
            if (!status())
                setStatus(std::make_shared<GBCloudPrintRenderJobStatus>());
            resolve->setObject(status());
        }
    } else if (name == renderStepDownload) {
        setProcessingStatus(StatusDownloading);
    } else if (name == renderStepCancel) {
        setProcessingStatus(StatusCancelling);
    }
}

void GBCPProcessingRenderJob::compositeOperationDidPerformOperation(MPCPCompositeOperation *, MPCPOperation *operation)
{
    const QString &name = operation->name();
    if (name == renderStepSubmit) {
        setProcessingStatus(StatusCreated);
        // Starts a cancel that was requested while the job was being created. The check on the
        // general operation ensures that it is still the current one.
        if (m_shouldReleaseCancelOperation && m_steps.isRunning(renderStepGeneral))
            startCancelOperation();
    } else if (name == renderStepUpload) {
        // Delegates get two changes in a row here, since rendering has no step of its own; it is
        // the time spent polling.
        setProcessingStatus(StatusUploaded);
        setProcessingStatus(StatusRendering);
    } else if (name == renderStepStatus) {
        const QString state = status() ? status()->state() : QString();
        // Any final state of the job stops the polling, but only "Completed" lets the chain go on
        // to the downloads.
        if (completedStates().contains(state)) {
            operation->setRepeats(false);
            if (state != QLatin1String("Completed")) {
                // Ended by the service without an output: a failure that says how it ended.
                fail(std::make_shared<platform::Error>(ErrorDomain, ErrorJobNotCompleted,
                    QVariantMap { { JobStateErrorKey, state },
                        { platform::Error::LocalizedDescriptionKey,
                            QStringLiteral("The document was not rendered: the job ended as %1.").arg(state) } }));
                // The failure has already dropped the operation and told the delegates that the
                // job finished, so nothing below may run.
                return;
            }
        }
        // Only the last document is looked at. When its state is "completed", polling stops even
        // if the job itself has not reported a final state; with no documents, the job's state
        // alone decides.
        const auto documentList = documents() ? documents()->elements() : QList<std::shared_ptr<GBCloudPrintRenderJobDocument>>();
        const auto last = documentList.isEmpty() ? nullptr : documentList.last();
        const auto documentStatus = last ? last->status() : nullptr;
        if (documentStatus && documentStatus->state() == QLatin1String("completed")) {
            operation->setRepeats(false);
            setProcessingStatus(StatusRendered);
        }
    } else if (name == renderStepDownload) {
        setProcessingStatus(StatusDownloaded);
    } else if (name == renderStepDownloadDocument) {
        auto *download = static_cast<MPCPDownloadActionOperation *>(operation);
        // Reported once per document as its download ends, before the whole group is marked as
        // downloaded. The action leads back to the document it belongs to.
        tell(&GBCPProcessingRenderJobDelegate::cloudPrintRenderJobDidObtainOutputForDocument,
            documentOwning(download->action().get()), download->filePath());
    } else if (name == renderStepCancel) {
        setProcessingStatus(StatusCancelled);
    }
}
