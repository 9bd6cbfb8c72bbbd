/*
 * Joins the application's print job to the processing job that talks to the cloud service.
 * Creation collects the documents, starts writing image files in the background, then registers
 * this object as the processing job's data source and delegate. After submit, the processing job
 * pulls data, format and title by document index, and its delegate calls are turned into job
 * notifications. Status is mostly read from the processing job, with m_completedSuccessfully
 * overriding it once the print is accepted. The document list is emptied on error and on finish,
 * after which index lookups find nothing.
 */
#include "GBCPPrintJob.h"

#include "GBCPImageDocument.h"
#include "GBCPPrintService.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "Spoolcraft/PrintService/core/GBPrintJobState.h"
#include "foundation/NumberExtension.h"
#include "platform/Bundle.h"

#include <QtCore/QFileInfo>

std::shared_ptr<GBCPPrintJob> GBCPPrintJob::create(const std::shared_ptr<GBPrintInfo> &printInfo,
    const std::shared_ptr<GBCPPrintService> &printService, const QList<DocumentPtr> &documents)
{
    if (!printInfo || !printService)
        return nullptr;
    auto job = std::make_shared<GBCPPrintJob>(printInfo);
    for (const DocumentPtr &document : documents) {
        if (document)
            job->m_jobDocuments.append(document);
    }
    // The documents must be in the list by now: this step counts them, and setupProcessingJob
    // reads their format and has the processing job ask for their number.
    prepareDocumentFiles(job);
    job->setupProcessingJob(*printService, nullptr);
    return job;
}

std::shared_ptr<GBCPPrintJob> GBCPPrintJob::create(const std::shared_ptr<GBPrintInfo> &printInfo,
    const std::shared_ptr<GBCPPrintService> &printService, const DocumentPtr &document)
{
    // A null document is skipped by the list version, which gives a job without documents rather
    // than no job.
    return create(printInfo, printService, QList<DocumentPtr> { document });
}

std::shared_ptr<GBCPPrintJob> GBCPPrintJob::create(const std::shared_ptr<GBPrintInfo> &printInfo,
    const std::shared_ptr<GBCPPrintService> &printService,
    const std::shared_ptr<GBCPProcessingPrintJob> &processingPrintJob)
{
    if (!printInfo || !printService || !processingPrintJob)
        return nullptr;
    auto job = std::make_shared<GBCPPrintJob>(printInfo);
    job->setupProcessingJob(*printService, processingPrintJob);
    return job;
}

GBCPPrintJob::GBCPPrintJob(std::shared_ptr<GBPrintInfo> printInfo)
    : GBPrintJobBase(std::move(printInfo))
{ }

GBCPPrintJob::~GBCPPrintJob()
{
    // The processing job holds plain pointers to this object, so both links are cut before
    // cancelJob; otherwise a callback it set off could reach a half-destroyed job. The data source
    // is cleared only if it is still this one.
    if (const auto job = m_printJob) {
        job->removeDelegate(this);
        if (job->dataSource() == this)
            job->setDataSource(nullptr);
        job->cancelJob();
    }
}

// An image document's PDF is drawn, compressed and written on the background queue, not here on
// the interface thread: the total is counted once every file is there, and a submit meanwhile
// waits for it.
void GBCPPrintJob::prepareDocumentFiles(const std::shared_ptr<GBCPPrintJob> &job)
{
    QList<std::shared_ptr<GBCPImageDocument>> images;
    for (const DocumentPtr &document : std::as_const(job->m_jobDocuments)) {
        if (auto image = std::dynamic_pointer_cast<GBCPImageDocument>(document))
            images.append(std::move(image));
    }
    if (images.isEmpty()) {
        job->countTotalDataSize();
        return;
    }
    // Set to the full number before any request, because a document whose file exists calls back
    // at once. Counting up inside the loop could reach zero after the first of two images and
    // finish too early.
    job->m_documentsPreparing = images.size();
    // Held weakly, since the job owns the documents and they keep the callbacks: a strong
    // reference would form a cycle while a file is being written.
    const std::weak_ptr<GBCPPrintJob> weak = job;
    // A document dropped meanwhile (the job ended) never calls back.
    for (const auto &image : std::as_const(images)) {
        image->prepareDocumentURL([weak](const QUrl &) {
            const auto self = weak.lock();
            if (self && --self->m_documentsPreparing == 0)
                self->documentFilesPrepared();
        });
    }
}

void GBCPPrintJob::documentFilesPrepared()
{
    // Counted before the held submit goes out, so that progress has its total from the first
    // uploaded byte.
    countTotalDataSize();
    // Cancelled or aborted while the files were written: nothing goes to the service.
    if (std::exchange(m_submitWaiting, false) && !isCompleted() && m_printJob)
        m_printJob->submitJob();
}

void GBCPPrintJob::countTotalDataSize()
{
    m_totalDataSize = 0;
    for (const DocumentPtr &document : std::as_const(m_jobDocuments)) {
        // For an image this returns the result of the background attempt, even a failed one, so
        // nothing is drawn here on the interface thread.
        const QUrl url = document->documentURL();
        // A document without a local file adds nothing. Files of 200000 and 50000 bytes give a
        // total of 250000.
        if (url.isLocalFile())
            m_totalDataSize += quint64(qMax<qint64>(0, QFileInfo(url.toLocalFile()).size()));
    }
}

void GBCPPrintJob::setupProcessingJob(
    const GBCPPrintService &service, const std::shared_ptr<GBCPProcessingPrintJob> &given)
{
    QVariantMap parameters;
    if (const auto info = printInfo())
        parameters = GBCPProcessingPrintJob::printJobParametersForPrintInfo(*info, service);
    if (given) {
        given->setParameters(parameters);
        m_printJob = given;
    } else {
        // One format can describe the job only when there is exactly one document; with several,
        // each format is asked for by index.
        if (m_jobDocuments.size() == 1 && !m_jobDocuments.first()->format().isNull())
            parameters.insert(GBCPProcessingPrintJob::FormatKey, m_jobDocuments.first()->format());
        m_printJob = GBCPProcessingPrintJob::printJobWithParameters(parameters);
    }
    m_printJob->setShouldPreview(false);
    m_printJob->setDataSource(this);
    m_printJob->addDelegate(this);
    // The documents' number, titles and formats are known to it only now.
    if (!given)
        m_printJob->resetParameters();
}

std::shared_ptr<GBCloudPrintPrintJob> GBCPPrintJob::cloudPrintJob() const
{
    // Null until the processing job has an ID, so callers never get a job they cannot identify.
    return m_printJob && !m_printJob->jobID().isNull() ? m_printJob : nullptr;
}

void GBCPPrintJob::submit()
{
    m_pending = false;
    // The request is only remembered here, and repeated calls still lead to one submit when the
    // last file is ready.
    if (m_documentsPreparing > 0) {
        m_submitWaiting = true;
        return;
    }
    if (const auto job = m_printJob)
        job->submitJob();
}

QString GBCPPrintJob::name() const
{
    const auto info = printInfo();
    return info ? info->jobName() : QString();
}

double GBCPPrintJob::progressLevel() const
{
    const quint64 uploaded = m_printJob ? m_printJob->uploadedBytesCount() : 0;
    // The total stays zero while image files are being written, so this also guards the division.
    // Afterwards 50000 of 200000 bytes gives 25.0.
    if (!uploaded || !m_totalDataSize)
        return 0.0;
    return double(uploaded) * 100.0 / double(m_totalDataSize);
}

QString GBCPPrintJob::progressMessage() const
{
    const quint64 uploaded = m_printJob ? m_printJob->uploadedBytesCount() : 0;
    if (m_printJob && m_printJob->processingStatus() == GBCPProcessingPrintJob::StatusUploading && uploaded
        && m_totalDataSize)
        return platform::localizedString(QStringLiteral("cTransferringNumberOfNumber"))
            .arg(KRExtension::fileSizeStringRepresentation(uploaded),
                KRExtension::fileSizeStringRepresentation(m_totalDataSize));
    return platform::localizedString(QStringLiteral("cSendingJobToOrvio"));
}

QString GBCPPrintJob::jobID() const
{
    const QString serviceID = m_printJob ? m_printJob->jobID() : QString();
    // The base class's ID stands in until the service has given one, so the answer can change
    // during a job's life; do not use it as a lasting key.
    return serviceID.isNull() ? GBPrintJobBase::jobID() : serviceID;
}

std::shared_ptr<GBDocument> GBCPPrintJob::jobDocument() const
{
    return m_jobDocuments.size() == 1 ? std::dynamic_pointer_cast<GBDocument>(m_jobDocuments.first()) : nullptr;
}

QList<std::shared_ptr<GBDocument>> GBCPPrintJob::jobDocuments() const
{
    QList<std::shared_ptr<GBDocument>> documents;
    for (const DocumentPtr &document : m_jobDocuments) {
        // A cross-cast between the two bases of a document class; a document that is not also a
        // GBDocument is left out.
        if (auto base = std::dynamic_pointer_cast<GBDocument>(document))
            documents.append(base);
    }
    return documents;
}

bool GBCPPrintJob::isProcessing() const
{
    return m_printJob && m_printJob->processingStatus() != GBCPProcessingPrintJob::StatusNew && !isCompleted();
}

bool GBCPPrintJob::isCompleted() const
{
    if (isCancelled() || isAborted() || isStopped())
        return true;
    return m_completedSuccessfully;
}

bool GBCPPrintJob::isCancelled() const
{
    // When a processing job exists its status alone decides, and m_cancelled counts only without
    // one.
    if (m_printJob)
        return m_printJob->processingStatus() == GBCPProcessingPrintJob::StatusCancelled;
    return m_cancelled;
}

bool GBCPPrintJob::isAborted() const
{
    // An accepted job is ended through abortJob, so the processing status alone would report a
    // successful print as aborted.
    if (m_completedSuccessfully)
        return false;
    return m_printJob && m_printJob->processingStatus() == GBCPProcessingPrintJob::StatusAborted;
}

void GBCPPrintJob::cancel()
{
    if (const auto job = m_printJob) {
        // Only passed on: the documents stay until the processing job reports an error or its
        // finish.
        job->cancelJob();
        return;
    }
    // Set before the notification, so that a listener asking isCancelled or isCompleted already
    // gets true.
    m_cancelled = true;
    m_jobDocuments.clear();
    notifyJobCompleted();
}

void GBCPPrintJob::abort()
{
    if (const auto job = m_printJob)
        job->abortJob();
}

GBCPPrintJob::DocumentPtr GBCPPrintJob::documentAt(quint64 index) const
{
    // Compared as unsigned before the narrowing cast, so an index past the end, or any index once
    // the list is emptied, gives null.
    return index < quint64(m_jobDocuments.size()) ? m_jobDocuments.at(qsizetype(index)) : nullptr;
}

QByteArray GBCPPrintJob::cloudPrintPrintJobRequiredDataForDocument(
    GBCPProcessingPrintJob *, const std::shared_ptr<GBCloudPrintPrintJobDocument> &, quint64 index)
{
    const DocumentPtr document = documentAt(index);
    return document ? document->data() : QByteArray();
}

std::optional<QString> GBCPPrintJob::cloudPrintPrintJobRequiredFormatDocument(
    GBCPProcessingPrintJob *, const std::shared_ptr<GBCloudPrintPrintJobDocument> &, quint64 index)
{
    const DocumentPtr document = documentAt(index);
    // Null means there is no such document, while a document without a format still gives a value
    // holding a null string.
    return document ? std::optional<QString>(document->format()) : std::nullopt;
}

std::optional<QString> GBCPPrintJob::cloudPrintPrintJobRequiredTitleDocument(
    GBCPProcessingPrintJob *, const std::shared_ptr<GBCloudPrintPrintJobDocument> &, quint64 index)
{
    const DocumentPtr document = documentAt(index);
    return document ? std::optional<QString>(document->title()) : std::nullopt;
}

std::optional<quint64> GBCPPrintJob::cloudPrintPrintJobNumberOfDocuments(GBCPProcessingPrintJob *)
{
    return quint64(m_jobDocuments.size());
}

void GBCPPrintJob::cloudPrintPrintJobDidStart(GBCPProcessingPrintJob *)
{
    notifyJobStarted();
}

void GBCPPrintJob::cloudPrintPrintJobStateDidChange(GBCPProcessingPrintJob *job)
{
    if (job->processingStatus() == GBCPProcessingPrintJob::StatusPrintAccepted) {
        // Printed as far as the device goes: the job does not wait for the printer.
        m_completedSuccessfully = true;
        // The flag has to be set first: if the abort reports a state change from within this call,
        // isAborted must already answer false.
        job->abortJob();
        return;
    }
    reportState();
}

void GBCPPrintJob::cloudPrintPrintJobErrorOccurred(GBCPProcessingPrintJob *, const platform::ErrorPtr &error)
{
    // Emptied before the report, so a listener finds no documents in it. The error is kept in a
    // member so that later reports carry it too.
    m_jobDocuments.clear();
    m_error = error;
    reportState();
}

void GBCPPrintJob::cloudPrintPrintJobDidFinish(GBCPProcessingPrintJob *)
{
    // Listeners are told first, while jobDocuments can still give them the documents.
    notifyJobCompleted();
    m_jobDocuments.clear();
}

void GBCPPrintJob::reportState()
{
    QVariantMap state;
    const QString jobName = name();
    // A missing name is sent as an invalid variant, which a receiver can tell from an empty name.
    state.insert(GBPrintJobState::NameKey, jobName.isNull() ? QVariant() : QVariant(jobName));
    state.insert(GBPrintJobState::ProgressMessageKey, progressMessage());
    state.insert(GBPrintJobState::IsCompletedKey, isCompleted());
    state.insert(GBPrintJobState::IsCancelledKey, isCancelled());
    state.insert(GBPrintJobState::ProgressLevelKey, progressLevel());
    if (m_error)
        state.insert(GBPrintJobState::ErrorInfoKey, QVariant::fromValue(m_error));
    notifyJobStateChanged(state);
}
