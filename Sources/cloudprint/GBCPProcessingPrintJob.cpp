/*
 * Takes one cloud print job from its settings to its end: create it, upload its documents, then
 * preview or print it, with cancelling on the way. The settings map is copied into the job's
 * objects, submitJob() builds named steps inside one composite operation, and the callbacks
 * recognise the steps by name to move the processing status, fetch data and inform listeners. The
 * status and the held operation decide what a call may do. A job must be owned by a shared
 * pointer, because the create step and the hold during a cancel are given one.
 */
#include "GBCPProcessingPrintJob.h"

#include "GBCloudPrintLink.h"
#include "MPCPPreviewOperation.h"
#include "MPOAuthCenter.h"
#include "MPOAuth1Center.h"

#include <chrono>

namespace {

// These names tie the steps built in submitJob() to the branches of the callbacks, some of which
// cast the operation by its name alone. A name given to a step of another type would make such a
// cast wrong.
const QString processingStepPrint = QStringLiteral("Print");
const QString processingStepPreview = QStringLiteral("Preview");
const QString processingStepCancel = QStringLiteral("Cancel");
const QString processingStepSubmit = QStringLiteral("Submit");
const QString processingStepUpload = QStringLiteral("Upload");
const QString processingStepUploadDocument = QStringLiteral("UploadDocument");
const QString processingStepDocumentsElements = QStringLiteral("DocumentsProcessingElements");
const QString processingStepDocumentElements = QStringLiteral("DocumentProcessingElements");
const QString processingStepStatus = QStringLiteral("Status");
const QString processingStepDocumentPreview = QStringLiteral("DocumentPreview");

// A missing key gives a null string, which callers tell apart from an empty one: a null job name
// gets a default, an empty one is kept.
QString processingString(const QVariantMap &parameters, const QString &key)
{
    const QVariant value = parameters.value(key);
    return value.isValid() ? value.toString() : QString();
}

} // namespace

std::shared_ptr<GBCPProcessingPrintJob> GBCPProcessingPrintJob::processingPrintJob()
{
    auto job = std::make_shared<GBCPProcessingPrintJob>();
    job->resetParameters();
    return job;
}

std::shared_ptr<GBCPProcessingPrintJob> GBCPProcessingPrintJob::printJobWithParameters(const QVariantMap &parameters)
{
    auto job = processingPrintJob();
    job->setParameters(parameters);
    return job;
}

bool GBCPProcessingPrintJob::isOrientationFixedFormat(const QString &format)
{
    static const QStringList formats { QStringLiteral("pdf"), QStringLiteral("doc"), QStringLiteral("docx"),
        QStringLiteral("ppt"), QStringLiteral("pptx") };
    return formats.contains(format);
}

QString GBCPProcessingPrintJob::defaultNameForFormat(const QString &format)
{
    return format.isNull() ? QStringLiteral("File") : QStringLiteral("File.%1").arg(format);
}

// Later calls add to the settings instead of replacing them: if copies 2 and a colour are held, a
// map with just copies 3 gives copies 3 and the same colour. Leaving a key out therefore does not
// clear it. The flag tells "never set" apart from an empty map.
void GBCPProcessingPrintJob::setParameters(const QVariantMap &parameters)
{
    if (m_hasParameters && parameters == m_parameters)
        return;
    if (m_hasParameters) {
        QVariantMap merged = m_parameters;
        for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
            merged.insert(it.key(), it.value());
        m_parameters = merged;
    } else {
        m_parameters = parameters;
        m_hasParameters = true;
    }
    setupParameters();
}

// Puts the job back to new with fresh objects, so links and status of an earlier run are not
// carried over. The settings map is kept and applied again by setupParameters(), which needs the
// documents in place. The status comes last, so listeners told of the change find the job rebuilt.
void GBCPProcessingPrintJob::resetParameters()
{
    setLink(nullptr);
    setStatus(nullptr);
    setPrint(nullptr);
    setCancel(nullptr);
    m_uploadedBytesCount = 0;
    m_currentDocumentUploadedBytesCount = 0;
    setJobDescription(std::make_shared<GBCloudPrintPrintJobDescription>());
    setProcessingElements(std::make_shared<GBCloudPrintPrintJobProcessingElements>());
    auto documents = std::make_shared<GBCloudPrintPrintJobDocuments>();
    std::optional<quint64> count;
    if (m_dataSource)
        count = m_dataSource->cloudPrintPrintJobNumberOfDocuments(this);
    // Without a data source or an answer there is one document; an answer of 0 is taken as it is
    // and gives an empty list.
    m_numberOfDocuments = count.value_or(1);
    QList<std::shared_ptr<GBCloudPrintPrintJobDocument>> elements;
    for (quint64 index = 0; index < m_numberOfDocuments; ++index) {
        auto document = std::make_shared<GBCloudPrintPrintJobDocument>();
        document->setDocumentDescription(std::make_shared<GBCloudPrintPrintJobDocumentDescription>());
        document->setProcessingElements(std::make_shared<GBCloudPrintPrintJobDocumentProcessingElements>());
        elements.append(document);
    }
    documents->setElements(elements);
    setDocuments(documents);
    setupParameters();
    setProcessingStatus(StatusNew);
}

void GBCPProcessingPrintJob::setupParameters()
{
    const QString format = processingString(m_parameters, FormatKey);
    QString name = processingString(m_parameters, NameKey);
    if (name.isNull())
        name = defaultNameForFormat(format);

    if (const auto description = jobDescription()) {
        description->setName(name);
        description->setJobOriginatingUserName(MPOAuthCenter::defaultCenter().emailAddress());
    }
    if (const auto elements = processingElements()) {
        // Creating the job does not start it: submitJob() asks for printing with a step of its
        // own, which a preview run leaves out.
        elements->setStartImmediately(false);
        const QString printerID = processingString(m_parameters, PrinterIDKey);
        // A printer ID wins over an e-mail address, and the other field is blanked, so merged
        // settings do not leave the job addressed in both ways.
        if (!printerID.isEmpty()) {
            elements->setDeviceID(printerID);
            elements->setDeviceEmailID(QString());
        } else {
            elements->setDeviceID(QString());
            elements->setDeviceEmailID(processingString(m_parameters, PrinterEmailKey));
        }
        // The requested copies are set on each document below, while the job itself stays at one.
        elements->setNumberOfCopies(1);
    }

    const auto list = documents();
    if (!list)
        return;
    const auto documentList = list->elements();
    for (qsizetype index = 0; index < documentList.size(); ++index) {
        const auto &document = documentList.at(index);
        auto elements = document->processingElements();
        if (!elements) {
            elements = std::make_shared<GBCloudPrintPrintJobDocumentProcessingElements>();
            document->setProcessingElements(elements);
        }
        auto description = document->documentDescription();
        if (!description) {
            description = std::make_shared<GBCloudPrintPrintJobDocumentDescription>();
            document->setDocumentDescription(description);
        }
        const QVariant copies = m_parameters.value(NumberOfCopiesKey);
        elements->setNumberOfCopies(copies.isValid() ? copies.toLongLong() : 1);

        // The data source may title each document; no answer, or an empty one, falls back to the
        // job's name.
        std::optional<QString> title;
        if (m_dataSource)
            title = m_dataSource->cloudPrintPrintJobRequiredTitleDocument(this, document, quint64(index));
        QString documentName = title ? *title : name;
        if (documentName.isEmpty())
            documentName = name;
        description->setName(documentName);

        QString documentFormat = format;
        if (documentFormat.isNull() && m_dataSource) {
            if (const auto answered
                = m_dataSource->cloudPrintPrintJobRequiredFormatDocument(this, document, quint64(index)))
                documentFormat = *answered;
        }
        description->setFormat(documentFormat.toLower());
        if (!isOrientationFixedFormat(documentFormat))
            elements->setOrientation(processingString(m_parameters, OrientationKey));
        elements->setMediaSize(processingString(m_parameters, MediaSizeKey));
        elements->setPrintQuality(processingString(m_parameters, QualityKey));
        elements->setMediaType(processingString(m_parameters, MediaTypeKey));
        elements->setInputBin(processingString(m_parameters, InputBinKey));
        elements->setColor(processingString(m_parameters, ColorKey));
        elements->setMarginsType(processingString(m_parameters, MarginTypeKey));
        elements->setPlex(processingString(m_parameters, PlexKey));
    }
}

void GBCPProcessingPrintJob::setProcessingStatus(quint64 status)
{
    if (m_processingStatus == status)
        return;
    m_processingStatus = status;
    tell(&GBCPProcessingPrintJobDelegate::cloudPrintPrintJobStateDidChange);
}

// The hold gives m_steps a shared pointer to the job, so it outlives its owner letting go before
// the cancel is answered. The job then refers to itself, and this must be undone when the cancel
// ends or fails, or it would not be freed; the finish and failure callbacks do so.
void GBCPProcessingPrintJob::setShouldReleaseCancelOperation(bool release)
{
    m_shouldReleaseCancelOperation = release;
    if (release)
        m_steps.holdJob(weak_from_this().lock());
    else
        m_steps.releaseJob();
}

// True when the documents are uploaded, or a preview is downloaded, and no operation is held.
// submitJob() then sends the settings alone instead of creating the job and uploading again.
bool GBCPProcessingPrintJob::isCanUpdate() const
{
    return (m_processingStatus == StatusUploaded || m_processingStatus == StatusPreviewDownloaded)
        && !m_steps.operation();
}

// Makes the action objects that the steps take when they are built, so it must run before
// submitJob() builds them. Actions already there are kept. Upload, download and preview are made
// together, so testing the upload action covers the three.
void GBCPProcessingPrintJob::setup()
{
    if (!print())
        setPrint(std::make_shared<GBCloudPrintPOSTAction>());
    if (!cancel())
        setCancel(std::make_shared<GBCloudPrintPUTAction>());
    const auto list = documents();
    if (!list)
        return;
    for (const auto &document : list->elements()) {
        auto description = document->documentDescription();
        if (!description) {
            description = std::make_shared<GBCloudPrintPrintJobDocumentDescription>();
            document->setDocumentDescription(description);
        }
        if (!description->upload()) {
            description->setUpload(std::make_shared<GBCloudPrintPUTAction>());
            description->setDownload(std::make_shared<GBCloudPrintGETAction>());
            description->setPreview(std::make_shared<GBCloudPrintPOSTAction>());
        }
    }
}

void GBCPProcessingPrintJob::submitJob()
{
    if (m_steps.operation())
        return;
    // The reset sets the status to new, so the second isCanUpdate() test below gives the same
    // answer as this one: the job is either rebuilt and created, or kept and updated.
    if (!isCanUpdate())
        resetParameters();
    // A finish still waiting from an earlier cancel or abort would otherwise be reported during
    // the new run.
    m_steps.cancelFinish();
    setup();

    QList<MPCPOperationPtr> steps;
    const auto documentList = documents() ? documents()->elements() : QList<std::shared_ptr<GBCloudPrintPrintJobDocument>>();
    if (isCanUpdate()) {
        QList<MPCPOperationPtr> updates;
        for (const auto &document : documentList) {
            const auto elements = document->processingElements();
            // The settings are written on their own, away from the document: they are addressed
            // by a link of their own, the document's path with "processingelements/".
            if (elements && !elements->link()) {
                const QString path = elements->entryPoint();
                if (!path.isNull()) {
                    auto link = std::make_shared<GBCloudPrintLink>();
                    link->setHref(path);
                    elements->setLink(link);
                }
            }
            updates.append(GBCPProcessingSteps::named(
                std::make_shared<MPCPUpdateOperation>(elements), processingStepDocumentElements));
        }
        steps.append(GBCPProcessingSteps::named(
            std::make_shared<MPCPCompositeOperation>(updates), processingStepDocumentsElements));
    } else {
        steps.append(GBCPProcessingSteps::named(
            std::make_shared<MPCPCreateOperation>(weak_from_this().lock()), processingStepSubmit));
        QList<MPCPOperationPtr> uploads;
        for (qsizetype index = 0; index < documentList.size(); ++index) {
            const auto description = documentList.at(index)->documentDescription();
            // Built without bytes: compositeOperationWillPerformOperation() fetches them just
            // before this upload, so the documents need not be read up front. The index tells the
            // data source which document is meant.
            auto upload = std::make_shared<MPCPUploadActionOperation>(description->upload(), QByteArray());
            upload->setIndex(quint64(index));
            uploads.append(GBCPProcessingSteps::named(upload, processingStepUploadDocument));
        }
        steps.append(
            GBCPProcessingSteps::named(std::make_shared<MPCPCompositeOperation>(uploads), processingStepUpload));
    }
    if (m_shouldPreview) {
        QList<MPCPOperationPtr> previews;
        for (const auto &document : documentList) {
            // A preview whose creation was stopped has no address: it is made again.
            if (const auto held = document->documentPreview();
                held && (!held->statusURI() || held->statusURI()->URI().isEmpty()))
                document->setDocumentPreview(nullptr);
            previews.append(GBCPProcessingSteps::named(
                std::make_shared<MPCPPreviewOperation>(document), processingStepDocumentPreview));
        }
        steps.append(
            GBCPProcessingSteps::named(std::make_shared<MPCPCompositeOperation>(previews), processingStepPreview));
    } else {
        steps.append(GBCPProcessingSteps::named(std::make_shared<MPCPActionOperation>(print()), processingStepPrint));
        // Has no object yet; it gets one when its turn comes. It repeats with this delay until
        // compositeOperationDidPerformOperation() sees a final state and switches the repeating
        // off.
        auto status = std::make_shared<MPCPResolveOperation>();
        status->setRepeats(true);
        status->setDelay(StatusPollInterval);
        steps.append(GBCPProcessingSteps::named(status, processingStepStatus));
    }
    auto general = std::make_shared<MPCPCompositeOperation>(steps);
    // operationWillStart() tells listeners of a start by this outer name. The inner preview step
    // shares the name but is not the held operation, so it does not announce a second start.
    general->setName(m_shouldPreview ? processingStepPreview : processingStepPrint);
    setOperation(general);
    general->start();
}

MPCPOperationPtr GBCPProcessingPrintJob::makeCancelOperation()
{
    return GBCPProcessingSteps::cancelChain(cancel(), processingStepCancel);
}

void GBCPProcessingPrintJob::startCancelOperation()
{
    const MPCPOperationPtr cancelOperation = makeCancelOperation();
    setOperation(cancelOperation);
    cancelOperation->start();
}

void GBCPProcessingPrintJob::cancelJob()
{
    switch (m_processingStatus) {
    // The job has not been sent yet, so it is cancelled locally, and since no operation is left to
    // report the end, the finish is scheduled.
    case StatusNew:
        setOperation(nullptr);
        setProcessingStatus(StatusCancelled);
        scheduleLocalFinish();
        return;
    case StatusCreating:
        // The cancel needs the job's address: it is sent as soon as the job exists.
        setShouldReleaseCancelOperation(true);
        return;
    case StatusCompleted:
    case StatusCancelling:
    case StatusCancelled:
    case StatusAborted:
        return;
    default:
        setShouldReleaseCancelOperation(true);
        startCancelOperation();
        return;
    }
}

// Until the upload is done the whole job is cancelled. After it, just the preview is dropped and
// the status returns to uploaded, so the next submitJob() can update the settings and skip the
// upload. The operation is cleared before the status changes, so that isCanUpdate() already holds
// when listeners hear of it.
void GBCPProcessingPrintJob::cancelPreview()
{
    if (!m_steps.isRunning(processingStepPreview))
        return;
    if (!m_dataUploaded) {
        cancelJob();
        return;
    }
    setOperation(nullptr);
    setProcessingStatus(StatusUploaded);
    scheduleLocalFinish();
}

// Ends the job on this side alone: no cancel request is sent, unlike cancelJob() for a job that
// has been created.
void GBCPProcessingPrintJob::abortJob()
{
    setOperation(nullptr);
    setProcessingStatus(StatusAborted);
    scheduleLocalFinish();
}

// Takes the place of operationDidFinish() where no operation is left to call it. Being scheduled,
// it can still be withdrawn by submitJob().
void GBCPProcessingPrintJob::scheduleLocalFinish()
{
    m_steps.scheduleFinish(
        LocalFinishDelay, [this] { tell(&GBCPProcessingPrintJobDelegate::cloudPrintPrintJobDidFinish); });
}

std::shared_ptr<GBCloudPrintPrintJobDocument> GBCPProcessingPrintJob::documentOwning(GBCloudPrintObject *object) const
{
    return GBCPProcessingSteps::documentOwning<GBCloudPrintPrintJobDocument>(object, documents());
}

// Callbacks -----------------------------------------------------------------------------------

void GBCPProcessingPrintJob::operationWillStart(MPCPOperation *operation)
{
    if (operation != m_steps.operation().get())
        return;
    if (operation->name() == processingStepPreview || operation->name() == processingStepPrint)
        tell(&GBCPProcessingPrintJobDelegate::cloudPrintPrintJobDidStart);
}

void GBCPProcessingPrintJob::operationDidFinish(MPCPOperation *operation)
{
    if (operation != m_steps.operation().get())
        return;
    if (m_shouldReleaseCancelOperation && operation->name() == processingStepCancel) {
        m_shouldReleaseCancelOperation = false;
        m_steps.releaseJob();
    }
    // The job may be released by a listener; keep it for the rest of this call.
    const auto keep = weak_from_this().lock();
    tell(&GBCPProcessingPrintJobDelegate::cloudPrintPrintJobDidFinish);
    setOperation(nullptr);
}

void GBCPProcessingPrintJob::operationDidFailWithError(MPCPOperation *operation, const platform::ErrorPtr &error)
{
    if (operation != m_steps.operation().get())
        return;
    const auto keep = weak_from_this().lock();
    // The failing operation is the outer one, so a failed creation shows by the status still being
    // creating, and this test must come before the status is overwritten below. A cancel waiting
    // for the job then has nothing to act on, so the hold is given up, as it is when the cancel
    // itself fails.
    if (m_shouldReleaseCancelOperation
        && (operation->name() == processingStepCancel || operation->name() == processingStepSubmit
            || m_processingStatus == StatusCreating)) {
        m_shouldReleaseCancelOperation = false;
        m_steps.releaseJob();
    }
    setOperation(nullptr);
    // Assigned directly, because setProcessingStatus() would tell listeners of the state before
    // the error. With the status aborted, the next submitJob() creates and uploads from the start.
    m_processingStatus = StatusAborted;
    m_dataUploaded = false;
    tell(&GBCPProcessingPrintJobDelegate::cloudPrintPrintJobErrorOccurred, error);
    tell(&GBCPProcessingPrintJobDelegate::cloudPrintPrintJobStateDidChange);
    tell(&GBCPProcessingPrintJobDelegate::cloudPrintPrintJobDidFinish);
}

void GBCPProcessingPrintJob::operationDidSendBytes(MPCPOperation *operation, quint64 count)
{
    if (operation->name() != processingStepUploadDocument)
        return;
    // The count replaces the last one for the current document and joins the total when that
    // document is done. With 1000 bytes sent for the first document and 300 so far for the second,
    // the total is 1000 and the current count 300.
    m_currentDocumentUploadedBytesCount = count;
    tell(&GBCPProcessingPrintJobDelegate::cloudPrintPrintJobStateDidChange);
}

void GBCPProcessingPrintJob::compositeOperationWillPerformOperation(MPCPCompositeOperation *, MPCPOperation *operation)
{
    const QString &name = operation->name();
    if (name == processingStepSubmit) {
        setProcessingStatus(StatusCreating);
    } else if (name == processingStepUpload) {
        setProcessingStatus(StatusUploading);
    } else if (name == processingStepUploadDocument) {
        auto *upload = static_cast<MPCPUploadActionOperation *>(operation);
        // Stays empty if there is no data source or no document owns the action; the upload is
        // then given empty data.
        QByteArray data;
        const auto document = documentOwning(upload->action().get());
        if (m_dataSource && document)
            data = m_dataSource->cloudPrintPrintJobRequiredDataForDocument(this, document, upload->index());
        upload->setData(data);
    } else if (name == processingStepDocumentElements) {
        setProcessingStatus(StatusUpdating);
    } else if (name == processingStepDocumentPreview) {
        setProcessingStatus(StatusPreviewing);
    } else if (name == MPCPPreviewOperation::DownloadPreviewStep) {
        setProcessingStatus(StatusPreviewDownloadStarting);
        setProcessingStatus(StatusPreviewDownloading);
    } else if (name == processingStepPrint) {
        setProcessingStatus(StatusPrintRequested);
    } else if (name == processingStepCancel) {
        setProcessingStatus(StatusCancelling);
    } else if (name == processingStepStatus) {
        auto *resolve = static_cast<MPCPResolveOperation *>(operation);
        // The status object is attached once and kept for later polls, so status() gives what the
        // latest poll read.
        if (!resolve->object()) {
            if (!status())
                setStatus(std::make_shared<GBCloudPrintPrintJobStatus>());
            resolve->setObject(status());
        }
    }
}

void GBCPProcessingPrintJob::compositeOperationDidPerformOperation(MPCPCompositeOperation *, MPCPOperation *operation)
{
    const QString &name = operation->name();
    if (name == processingStepSubmit) {
        setProcessingStatus(StatusCreated);
        // A cancel asked for during creation is sent now. A listener told of the created status
        // may already have called cancelJob(), which starts the cancel itself, so the name check
        // prevents a second one; it may also have aborted the job, which leaves no operation.
        if (m_shouldReleaseCancelOperation && m_steps.operation()
            && m_steps.operation()->name() != processingStepCancel)
            startCancelOperation();
    } else if (name == processingStepUpload) {
        // Set when the step that holds the uploads is done, not after each document;
        // cancelPreview() relies on that.
        m_dataUploaded = true;
        setProcessingStatus(StatusUploaded);
    } else if (name == processingStepUploadDocument) {
        m_uploadedBytesCount += m_currentDocumentUploadedBytesCount;
        m_currentDocumentUploadedBytesCount = 0;
        tell(&GBCPProcessingPrintJobDelegate::cloudPrintPrintJobStateDidChange);
    } else if (name == processingStepDocumentElements) {
        setProcessingStatus(StatusUpdated);
    } else if (name == MPCPPreviewOperation::DownloadPreviewStep) {
        setProcessingStatus(StatusPreviewDownloaded);
    } else if (name == processingStepDocumentPreview) {
        auto *preview = static_cast<MPCPPreviewOperation *>(operation);
        tell(&GBCPProcessingPrintJobDelegate::cloudPrintPrintJobDidObtainPreviewForDocument,
            preview->printJobDocument(), preview->outputFilePath());
    } else if (name == processingStepPrint) {
        setProcessingStatus(StatusPrintAccepted);
    } else if (name == processingStepCancel) {
        setProcessingStatus(StatusCancelled);
    } else if (name == processingStepStatus) {
        const QString state = status() ? status()->state() : QString();
        // Other states leave the step repeating. A final state ends the polling so that the
        // composite can finish, and one that is neither Completed nor Cancelled counts as aborted.
        if (completedStates().contains(state)) {
            operation->setRepeats(false);
            if (state == QLatin1String("Completed"))
                setProcessingStatus(StatusCompleted);
            else if (state == QLatin1String("Cancelled"))
                setProcessingStatus(StatusCancelled);
            else
                setProcessingStatus(StatusAborted);
        }
    }
}
