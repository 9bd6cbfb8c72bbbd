/*
 * Carries a print service's jobs from submission to completion. Each submit method asks a subclass
 * hook for a job, and a non-null one goes into the job list with the service as its delegate; the
 * job's completion callback takes it out again. Nothing here starts a job.
 */
#include "GBPrintServiceBase.h"

#include "GBModelInfoManager.h"
#include "GBPrintJobBase.h"

#include "foundation/MIMETypeStringExtension.h"

GBPrintServiceBase::~GBPrintServiceBase()
{
    // Jobs are shared and may outlive the service, so they must not keep a delegate pointer to it.
    removeAllJobs();
}

bool GBPrintServiceBase::canPrintContentOfMIMEType(const QString &MIMEType) const
{
    return MPMIMETypeStringExtension::documentTypeFromMIMEType(MIMEType) != MPDocumentTypeUnknown;
}

QString GBPrintServiceBase::identifier() const
{
    const QString serial = serialNumber();
    // Only a null serial number falls back to the name; an empty one that is not null is returned
    // as it is.
    return serial.isNull() ? name() : serial;
}

std::shared_ptr<GBModelInfo> GBPrintServiceBase::modelInfo() const
{
    const QString name = makeAndModelName();
    if (name.isNull())
        return nullptr;
    return GBModelInfoManager::defaultManager().modelInfoForName(name);
}

GBPrintService::JobPtr GBPrintServiceBase::registered(JobPtr job)
{
    if (job)
        addJob(job);
    return job;
}

GBPrintService::JobPtr GBPrintServiceBase::submitJobWithPrintableContent(
    const PrintableContentPtr &content, const PrintInfoPtr &info)
{
    return registered(newJobWithPrintableContent(content, info));
}

GBPrintService::JobPtr GBPrintServiceBase::submitJobWithPrintableContents(
    const QList<PrintableContentPtr> &contents, const PrintInfoPtr &info)
{
    return registered(newJobWithPrintableContents(contents, info));
}

GBPrintService::JobPtr GBPrintServiceBase::submitJobForPreviewJob(
    const PreviewJobPtr &previewJob, const PrintInfoPtr &info)
{
    if (!previewJob)
        return nullptr;
    return registered(newJobWithPreviewJob(previewJob, info));
}

GBPrintService::JobPtr GBPrintServiceBase::submitJobWithPrintJob(const JobPtr &job, const PrintInfoPtr &info)
{
    return registered(newJobWithPrintJob(job, info));
}

void GBPrintServiceBase::addJob(const JobPtr &job)
{
    if (!job)
        return;
    job->addDelegate(this);
    m_jobs.append(job);
}

void GBPrintServiceBase::removeJob(const JobPtr &job)
{
    if (!job)
        return;
    // The caller may hold the job only through this list.
    const JobPtr keep = job;
    keep->removeDelegate(this);
    m_jobs.removeAll(keep);
}

void GBPrintServiceBase::removeAllJobs()
{
    const QList<JobPtr> jobs = m_jobs;
    for (const JobPtr &job : jobs) {
        // Detached before the cancel, so a completion it sets off does not come back to
        // jobDidComplete and change the list.
        job->removeDelegate(this);
        if (job->isProcessing())
            job->cancel();
    }
    m_jobs.clear();
}

void GBPrintServiceBase::jobDidComplete(GBPrintJob *job)
{
    for (const JobPtr &held : std::as_const(m_jobs)) {
        if (held.get() == job) {
            // held refers into the list that removeJob shrinks, so the method returns at once
            // instead of going on with the loop.
            removeJob(held);
            return;
        }
    }
}

void GBPrintServiceBase::printServiceBecameUnavailable()
{
    // A copy, because a failing job may complete and leave m_jobs during the loop.
    const QList<JobPtr> jobs = m_jobs;
    for (const JobPtr &job : jobs)
        if (auto base = std::dynamic_pointer_cast<GBPrintJobBase>(job))
            base->handleServiceError();
}

QList<GBPrintPresetPtr> GBPrintServiceBase::buildSupportedPresets()
{
    return GBPrintPreset::defaultPresets().values();
}

std::optional<QList<GBPaper>> GBPrintServiceBase::availablePapers()
{
    // An empty list is a value and stays cached; only nullopt leads to another build.
    if (!m_availablePapers)
        m_availablePapers = buildAvailablePapers();
    return m_availablePapers;
}
