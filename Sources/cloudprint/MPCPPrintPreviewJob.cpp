/*
 * Runs a document preview through a print job on the cloud service and translates its progress
 * into the preview states of the base class. performPreviewGeneration builds the parameters,
 * reuses the held job or makes a new one, and submits it; the job then pulls the document through
 * the data source callback and reports through the delegate callbacks. Those compare the reporting
 * job with m_printJob, so a replaced job cannot change the state. An error is kept in m_error
 * until the finish callback chooses between failure and completion.
 */
#include "MPCPPrintPreviewJob.h"

#include "GBCPPrintService.h"
#include "KRCloudPrintJobHistoryBinding.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "foundation/MIMETypeStringExtension.h"

std::shared_ptr<MPCPPrintPreviewJob> MPCPPrintPreviewJob::create(
    const QString &MIMEType, const GBPrintService::Ptr &printService)
{
    auto cloud = std::dynamic_pointer_cast<GBCPPrintService>(printService);
    if (!cloud)
        return nullptr;
    return std::make_shared<MPCPPrintPreviewJob>(MIMEType, std::move(cloud));
}

MPCPPrintPreviewJob::MPCPPrintPreviewJob(const QString &MIMEType, std::shared_ptr<GBCPPrintService> cloudPrintService)
    : MPPreviewJobBase(MIMEType, std::move(cloudPrintService))
{ }

MPCPPrintPreviewJob::~MPCPPrintPreviewJob()
{
    // The history record goes first, by the ID of the job still held; a null ID skips that step,
    // but the job is cancelled all the same.
    if (m_printJob) {
        const QString jobID = m_printJob->jobID();
        if (!jobID.isNull())
            KRCloudPrintJobHistoryBinding::removeJobWithID(jobID);
        m_printJob->cancelJob();
    }
    setPrintJob(nullptr);
}

std::shared_ptr<GBCPPrintService> MPCPPrintPreviewJob::cloudPrintService() const
{
    return std::dynamic_pointer_cast<GBCPPrintService>(printService());
}

void MPCPPrintPreviewJob::setPrintJob(const std::shared_ptr<GBCPProcessingPrintJob> &printJob)
{
    // Setting the held job again must not register this object as its delegate a second time.
    if (m_printJob == printJob)
        return;
    if (m_printJob) {
        m_printJob->removeDelegate(this);
        // Cleared just when it still points here, so a data source set by someone else stays in
        // place.
        if (m_printJob->dataSource() == this)
            m_printJob->setDataSource(nullptr);
    }
    m_printJob = printJob;
    if (m_printJob) {
        m_printJob->addDelegate(this);
        m_printJob->setDataSource(this);
    }
}

bool MPCPPrintPreviewJob::isCanBePrinted() const
{
    return m_printJob && !m_printJob->isProcessing() && m_printJob->isCanUpdate();
}

void MPCPPrintPreviewJob::performPreviewGeneration()
{
    // An error left from an earlier run would make the finish callback report this run as failed.
    m_error.reset();
    const auto service = cloudPrintService();
    const auto info = printInfo();
    QVariantMap parameters;
    if (service && info)
        parameters = GBCPProcessingPrintJob::printJobParametersForPrintInfo(*info, *service);
    const QString format = MPMIMETypeStringExtension::pathExtensionFromMIMEType(MIMEType());
    if (!format.isNull())
        parameters.insert(GBCPProcessingPrintJob::FormatKey, format);
    if (info && !info->jobName().isEmpty())
        parameters.insert(GBCPProcessingPrintJob::NameKey, info->jobName());

    // An idle job is reused with the new parameters; a missing or busy one gives way to a fresh
    // job in preview mode.
    if (!m_printJob || m_printJob->isProcessing()) {
        if (m_printJob)
            m_printJob->cancelJob();
        auto fresh = GBCPProcessingPrintJob::printJobWithParameters(parameters);
        fresh->setShouldPreview(true);
        setPrintJob(fresh);
    } else {
        m_printJob->setParameters(parameters);
    }
    // Held for the call: a listener may drop the job meanwhile.
    const auto job = m_printJob;
    job->submitJob();
}

void MPCPPrintPreviewJob::cancel()
{
    if (m_printJob)
        m_printJob->cancelPreview();
}

void MPCPPrintPreviewJob::abort()
{
    if (m_printJob)
        m_printJob->abortJob();
}

void MPCPPrintPreviewJob::reset()
{
    MPPreviewJobBase::reset();
    // Detached before the cancel, unlike in the destructor, so that callbacks from the cancel set
    // no state after the base reset. The local copy keeps the job alive meanwhile.
    if (const auto job = m_printJob) {
        setPrintJob(nullptr);
        job->cancelJob();
    }
}

QByteArray MPCPPrintPreviewJob::cloudPrintPrintJobRequiredDataForDocument(
    GBCPProcessingPrintJob *, const std::shared_ptr<GBCloudPrintPrintJobDocument> &, quint64)
{
    return obtainData();
}

void MPCPPrintPreviewJob::cloudPrintPrintJobDidStart(GBCPProcessingPrintJob *job)
{
    if (job == m_printJob.get())
        setState(2);
}

void MPCPPrintPreviewJob::cloudPrintPrintJobStateDidChange(GBCPProcessingPrintJob *job)
{
    if (job != m_printJob.get())
        return;
    // Statuses without a case here leave the state as it was.
    switch (job->processingStatus()) {
    case GBCPProcessingPrintJob::StatusPreviewing:
        setState(3);
        break;
    case GBCPProcessingPrintJob::StatusPreviewDownloading:
        setState(4);
        break;
    case GBCPProcessingPrintJob::StatusPreviewDownloaded:
        setState(5);
        break;
    case GBCPProcessingPrintJob::StatusCancelled:
        setState(6);
        break;
    case GBCPProcessingPrintJob::StatusAborted:
        setState(7);
        break;
    default:
        break;
    }
}

void MPCPPrintPreviewJob::cloudPrintPrintJobDidObtainPreviewForDocument(
    GBCPProcessingPrintJob *job, const std::shared_ptr<GBCloudPrintPrintJobDocument> &, const QString &path)
{
    if (job == m_printJob.get())
        setPreviewFilePath(path);
}

void MPCPPrintPreviewJob::cloudPrintPrintJobErrorOccurred(GBCPProcessingPrintJob *job, const platform::ErrorPtr &error)
{
    if (job != m_printJob.get())
        return;
    // Kept for cloudPrintPrintJobDidFinish, which picks the notification by it; state 7 is shared
    // with an aborted job.
    m_error = error;
    setState(7);
}

void MPCPPrintPreviewJob::cloudPrintPrintJobDidFinish(GBCPProcessingPrintJob *job)
{
    if (job != m_printJob.get())
        return;
    if (m_error)
        notifyDelegateDidFailedWithError(m_error);
    else
        notifyDelegateDidComplete();
}
