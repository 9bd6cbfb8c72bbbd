/*
 * Produces a preview through a cloud render job, with a new job for each run.
 * performPreviewGeneration puts the job in place with setRenderJob and submits it; document data
 * goes out through obtainData, and the delegate callbacks turn the job's statuses into preview
 * states, then a file path and a final notification. Reports from a job other than m_renderJob are
 * ignored, so a replaced job cannot disturb the current preview.
 */
#include "MPCPRenderPreviewJob.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "foundation/MIMETypeStringExtension.h"

MPCPRenderPreviewJob::MPCPRenderPreviewJob(const QString &MIMEType, GBPrintService::Ptr printService)
    : MPPreviewJobBase(MIMEType, std::move(printService))
{ }

MPCPRenderPreviewJob::~MPCPRenderPreviewJob()
{
    setRenderJob(nullptr);
}

void MPCPRenderPreviewJob::setRenderJob(const std::shared_ptr<GBCPProcessingRenderJob> &renderJob)
{
    if (m_renderJob == renderJob)
        return;
    // The old job loses its delegate and data source before it is cancelled, so the cancel does
    // not report back here as state 6.
    if (const auto old = m_renderJob) {
        old->removeDelegate(this);
        if (old->dataSource() == this)
            old->setDataSource(nullptr);
        old->cancelJob();
    }
    m_renderJob = renderJob;
    if (m_renderJob) {
        m_renderJob->addDelegate(this);
        m_renderJob->setDataSource(this);
    }
}

void MPCPRenderPreviewJob::performPreviewGeneration()
{
    m_error.reset();
    QVariantMap parameters;
    if (const auto info = printInfo())
        parameters = GBCPProcessingRenderJob::renderJobParametersForPrintInfo(*info);
    const QString format = MPMIMETypeStringExtension::pathExtensionFromMIMEType(MIMEType());
    if (!format.isNull())
        parameters.insert(GBCPProcessingRenderJob::FormatKey, format);
    // Put in place before submitJob, since a callback made during the submit is accepted just for
    // the job in m_renderJob. The local pointer keeps the job alive if a listener replaces it.
    const auto job = GBCPProcessingRenderJob::renderJobWithParameters(parameters);
    setRenderJob(job);
    job->submitJob();
}

void MPCPRenderPreviewJob::cancel()
{
    // The job stays attached, so its cancelled status can still arrive and set state 6.
    if (const auto job = m_renderJob)
        job->cancelJob();
}

void MPCPRenderPreviewJob::abort()
{
    if (const auto job = m_renderJob)
        job->abortJob();
}

void MPCPRenderPreviewJob::reset()
{
    MPPreviewJobBase::reset();
    // Cancels the job as well, through setRenderJob.
    setRenderJob(nullptr);
}

QByteArray MPCPRenderPreviewJob::cloudPrintRenderJobRequiredDataForDocument(
    GBCPProcessingRenderJob *, const std::shared_ptr<GBCloudPrintRenderJobDocument> &)
{
    return obtainData();
}

void MPCPRenderPreviewJob::cloudPrintRenderJobDidStart(GBCPProcessingRenderJob *job)
{
    if (job == m_renderJob.get())
        setState(2);
}

void MPCPRenderPreviewJob::cloudPrintRenderJobStateDidChange(GBCPProcessingRenderJob *job)
{
    if (job != m_renderJob.get())
        return;
    switch (job->processingStatus()) {
    case GBCPProcessingRenderJob::StatusRendering:
        setState(3);
        break;
    case GBCPProcessingRenderJob::StatusDownloading:
        setState(4);
        break;
    case GBCPProcessingRenderJob::StatusDownloaded:
        setState(5);
        break;
    case GBCPProcessingRenderJob::StatusCancelled:
        setState(6);
        break;
    case GBCPProcessingRenderJob::StatusAborted:
        setState(7);
        break;
    default:
        break;
    }
}

void MPCPRenderPreviewJob::cloudPrintRenderJobDidObtainOutputForDocument(
    GBCPProcessingRenderJob *job, const std::shared_ptr<GBCloudPrintRenderJobDocument> &, const QString &path)
{
    if (job == m_renderJob.get())
        setPreviewFilePath(path);
}

void MPCPRenderPreviewJob::cloudPrintRenderJobErrorOccurred(GBCPProcessingRenderJob *job, const platform::ErrorPtr &error)
{
    if (job != m_renderJob.get())
        return;
    // Held until cloudPrintRenderJobDidFinish, where its presence turns the end into a failure.
    m_error = error;
    setState(7);
}

void MPCPRenderPreviewJob::cloudPrintRenderJobDidFinish(GBCPProcessingRenderJob *job)
{
    if (job != m_renderJob.get())
        return;
    if (m_error)
        notifyDelegateDidFailedWithError(m_error);
    else
        notifyDelegateDidComplete();
}
