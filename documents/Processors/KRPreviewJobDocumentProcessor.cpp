/*
 * Has a document rendered to PDF by a preview job instead of drawing it here. A run looks for a
 * job in the cache, then asks the print service, then the installed factory, and starts the first
 * one found with itself as delegate and data source. The job fetches the document's bytes from the
 * processor and reports back, and its completion or failure ends the run. Callbacks count only
 * while the processor is started and only from its current job.
 */
#include "documents/Processors/KRPreviewJobDocumentProcessor.h"

#include "documents/DocumentInfos/KRFileDocumentInfo.h"
#include "documents/Processors/KRPrintProcessorsContext.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "foundation/KRAutoremovableFile.h"
#include "platform/Bundle.h"

#include <QtCore/QFile>

#include <mutex>

namespace {

const bool registeredKRPreviewJobDocumentProcessor = [] {
    static const KRDocumentProcessorClassOf<KRPreviewJobDocumentProcessor> processorClass;
    KRDocumentProcessorBase::registerDocumentProcessorClass(&processorClass);
    return true;
}();

// Guards the factory below, which may be set and read from different threads.
std::mutex previewFactoryMutex;
KRPreviewJobDocumentProcessor::RenderPreviewJobFactory &renderFactory()
{
    // A local static is built on first use, so it is ready even if called during static
    // initialisation.
    static KRPreviewJobDocumentProcessor::RenderPreviewJobFactory factory;
    return factory;
}

// Null without print info, without a current service, or when the printer is not a GBPrinter.
GBPrintService::Ptr currentPrintService(const std::shared_ptr<GBPrintInfo> &info)
{
    const auto printer = info ? std::dynamic_pointer_cast<GBPrinter>(info->printer()) : nullptr;
    return printer ? printer->currentPrintService() : nullptr;
}

platform::ErrorPtr previewUnknownError()
{
    return std::make_shared<platform::Error>(QStringLiteral("NSUnknownDomain"), 0);
}

} // namespace

void KRPreviewJobDocumentProcessor::setRenderPreviewJobFactory(RenderPreviewJobFactory factory)
{
    std::lock_guard lock(previewFactoryMutex);
    renderFactory() = std::move(factory);
}

KRPreviewJobDocumentProcessor::KRPreviewJobDocumentProcessor(const KRDocumentProcessorClass *processorClass,
    const KRDocumentInfoPtr &input, const KRProcessorsContextPtr &context)
    : KRDocumentProcessorBase(processorClass, input, context)
{
    setExternalRenderingRequired(true);
}

KRPreviewJobDocumentProcessor::~KRPreviewJobDocumentProcessor()
{
    // Must come before the job is dropped, since releaseJob finds it through previewJob().
    releaseJob();
    setPreviewJob(nullptr);
}

KRDocumentInfoPtr KRPreviewJobDocumentProcessor::outputDocumentWithInputDocument(
    const KRDocumentInfoPtr &input, const KRProcessorsContext &context)
{
    const auto *print = dynamic_cast<const KRPrintProcessorsContext *>(&context);
    if (!input || !print || !print->isExternalRenderingEnabled()
        || !print->externalRenderingAvailableForDocumentInfo(*input))
        return nullptr;
    auto output = std::make_shared<KRFileDocumentInfo>();
    output->setUTI(KRUTI::PDFUTI());
    output->setID(input->ID());
    // Paper and orientation are recorded on the output so that outputDocumentInfoIsValid can later
    // tell whether a kept PDF still fits the print settings.
    if (const auto &info = print->printInfo()) {
        if (const auto paper = info->paper())
            output->setProperty(paper->name(), PaperNameKey);
        output->setProperty(QVariant::fromValue<quint64>(info->printOrientation()), OrientationKey);
    }
    return output;
}

GBPrintService::PreviewJobPtr KRPreviewJobDocumentProcessor::cachedPreviewJob() const
{
    const KRProcessorsCachePtr c = cache();
    return c ? c->cachedPropertyForKey(PreviewJobKey, this).value<GBPrintService::PreviewJobPtr>() : nullptr;
}

void KRPreviewJobDocumentProcessor::setCachedPreviewJob(const GBPrintService::PreviewJobPtr &job)
{
    const KRProcessorsCachePtr c = cache();
    if (!c)
        return;
    // A null job empties only this processor's entry; the document-wide entry keeps the last job
    // stored.
    c->cacheProperty(job ? QVariant::fromValue(job) : QVariant(), PreviewJobKey, this);
    if (job)
        c->cacheProperty(QVariant::fromValue(job), DocumentPreviewJobKey);
}

bool KRPreviewJobDocumentProcessor::outputDocumentInfoIsValid(
    const KRDocumentInfoPtr &output, const KRProcessorsContextPtr &context)
{
    if (!KRDocumentProcessorBase::outputDocumentInfoIsValid(output, context))
        return false;
    const auto print = std::dynamic_pointer_cast<KRPrintProcessorsContext>(context);
    const auto info = print ? print->printInfo() : nullptr;
    if (!info)
        return false;
    const auto paper = info->paper();
    // No paper now and none recorded compare as two empty strings, which counts as a match.
    if (output->propertyForKey(PaperNameKey).toString() != (paper ? paper->name() : QString()))
        return false;
    const QVariant orientation = output->propertyForKey(OrientationKey);
    // An output that carries no orientation is accepted with whatever orientation is set.
    return !orientation.isValid() || orientation.toULongLong() == info->printOrientation();
}

void KRPreviewJobDocumentProcessor::performDocumentProcessing()
{
    const auto print = printContext();
    const auto info = print ? print->printInfo() : nullptr;
    const auto input = inputDocumentInfo();
    // Set ahead of the early exits, so that finishing after a failure does not take up the cached
    // job.
    m_performed = true;
    if (!info || !input) {
        setError(previewUnknownError());
        finishDocumentProcessing();
        return;
    }
    info->setJobName(input->title());
    const GBPrintService::Ptr service = currentPrintService(info);
    if (print->isPreviewJobAvailable()) {
        const GBPrintService::PreviewJobPtr cached = cachedPreviewJob();
        const GBPrintService::Ptr cachedService = cached ? cached->printService() : nullptr;
        // A cached job is reused only if its print service equals the printer's current one; after
        // a change of service the entry is cleared and a new job is asked for.
        if (cachedService && service && cachedService->isEqual(*service))
            setPreviewJob(cached);
        else
            setCachedPreviewJob(nullptr);
        if (!previewJob() && service) {
            const GBPrintService::PreviewJobPtr offered = service->previewJobWithMIMEType(input->MIMEType());
            setPreviewJob(offered);
            if (offered)
                setCachedPreviewJob(offered);
        }
    }
    if (!previewJob()) {
        // Copied under the lock and called outside it, so a factory may take its time or install
        // another factory without deadlock.
        RenderPreviewJobFactory factory;
        {
            std::lock_guard lock(previewFactoryMutex);
            factory = renderFactory();
        }
        if (factory)
            setPreviewJob(factory(input->MIMEType(), service));
    }
    const GBPrintService::PreviewJobPtr job = previewJob();
    if (!job) {
        // No service can render it: end now rather than wait for a job that never comes.
        setError(previewUnknownError());
        finishDocumentProcessing();
        return;
    }
    // Both links are made before the start, because the job may ask for data or report back from
    // within it.
    job->setDelegate(this);
    job->setDataSource(this);
    job->startWithPrintInfo(info);
    // The job may already have ended the run during the start; a progress text set now would then
    // be left standing.
    if (isStarted())
        setState(platform::localizedString(QStringLiteral("cProcessingEllipsis")));
}

QByteArray KRPreviewJobDocumentProcessor::previewJobRequiresData(MPPreviewJobBase *)
{
    // A missing or unreadable file gives empty data rather than an error.
    const auto input = inputDocumentInfo();
    const auto file = input ? input->file() : nullptr;
    if (!file || file->path().isEmpty())
        return {};
    QFile content(file->path());
    if (!content.open(QIODevice::ReadOnly))
        return {};
    return content.readAll();
}

void KRPreviewJobDocumentProcessor::previewJobStateChanged(MPPreviewJobBase *job)
{
    // A job this processor has since replaced must not change its state text.
    if (!job || job != previewJob().get())
        return;
    switch (job->state()) {
    case 3:
        setState(platform::localizedString(QStringLiteral("cRenderingEllipsis")));
        break;
    case 4:
        setState(platform::localizedString(QStringLiteral("cPreparingEllipsis")));
        break;
    // Other job states clear the text.
    default:
        setState(QString());
        break;
    }
}

void KRPreviewJobDocumentProcessor::previewJobDidComplete(MPPreviewJobBase *job)
{
    // Ignores a completion that arrives after the run has ended or from a job no longer in use.
    if (!isStarted() || !job || job != previewJob().get())
        return;
    const QString path = job->previewFilePath();
    const auto output = std::dynamic_pointer_cast<KRFileDocumentInfo>(outputDocumentInfo());
    if (path.isEmpty() || !output) {
        // A completion without a preview is no spool.
        setError(previewUnknownError());
    } else {
        output->setFile(KRAutoremovableFile::fileWithPath(path));
    }
    finishDocumentProcessing();
}

void KRPreviewJobDocumentProcessor::previewJobFailedWithError(MPPreviewJobBase *job, const platform::ErrorPtr &error)
{
    if (!isStarted() || !job || job != previewJob().get())
        return;
    // A failure reported without an error still has to leave one, or the run would look
    // successful.
    setError(error ? error : previewUnknownError());
    finishDocumentProcessing();
}

void KRPreviewJobDocumentProcessor::releaseJob()
{
    const GBPrintService::PreviewJobPtr job = previewJob();
    // A cached job can be handed to another processor, which then becomes its delegate; only links
    // that still point here are undone.
    if (job && job->delegate() == this)
        job->setDelegate(nullptr);
    if (job && job->dataSource() == this)
        job->setDataSource(nullptr);
}

void KRPreviewJobDocumentProcessor::cancelDocumentProcessing()
{
    if (!isStarted())
        return;
    // The job is cancelled only while it reports to this processor, so one that has moved on to
    // another keeps running.
    if (const GBPrintService::PreviewJobPtr job = previewJob(); job && job->delegate() == this)
        job->cancel();
    KRDocumentProcessorBase::cancelDocumentProcessing();
}

void KRPreviewJobDocumentProcessor::finishDocumentProcessing()
{
    if (!isStarted())
        return;
    // Finishing after a performed run cuts the callbacks but keeps the job itself in previewJob().
    if (m_performed) {
        releaseJob();
    } else if (const GBPrintService::PreviewJobPtr cached = cachedPreviewJob()) {
        // Finishing with a cached output: its job is this processor's job again.
        setPreviewJob(cached);
    }
    KRDocumentProcessorBase::finishDocumentProcessing();
}
