/*
 * Takes a print request from loading to its last job, driven by callbacks. start() resets the run
 * and either prints a ready preview job or asks for the first document; each loaded document asks
 * for the next, and the last leads to submission, with photo images made on a background queue
 * first where needed. Submitted jobs move from the current to the finished list as the printer
 * reports their end. The delegate may drop or restart the processor from inside a call, so methods
 * hold a keep pointer across calls, and m_run tells a late background result from the present run.
 */
#include "KRPrintJobProcessor.h"

#include "GBPrintJobState.h"
#include "KRPreparedImageContent.h"

#include "foundation/MPBackgroundTaskManager.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/RunLoop.h"

namespace {

platform::ErrorPtr documentManagerError(qint64 code)
{
    return platform::makeError(
        KRDocumentManagerBinding::ErrorDomain, code, platform::localizedString(QStringLiteral("cWeCouldntCompleteJob")));
}

// Completed means ended here, not succeeded; updateState() picks the problem status because an
// error is present.
QVariantMap finalStateWithError(const platform::ErrorPtr &error)
{
    return { { GBPrintJobState::IsCompletedKey, true }, { GBPrintJobState::ErrorInfoKey, QVariant::fromValue(error) } };
}

} // namespace

// The raw this pointer is handed to the printer, the printers manager and the background task
// manager, and the destructor has to take it back from each. A print info without a GBPrinter
// leaves the current printer null, which the printing methods check.
KRPrintJobProcessor::KRPrintJobProcessor(const GBPrintInfo::Ptr &printInfo)
    : m_printInfo(printInfo)
    , m_currentPrinter(printInfo ? std::dynamic_pointer_cast<GBPrinter>(printInfo->printer()) : nullptr)
{
    if (m_currentPrinter)
        m_currentPrinter->addDelegate(this);
    GBPrintersManager::defaultManager().addDelegate(this);
    if (auto *manager = MPBackgroundTaskManager::sharedManager())
        manager->addBackgroundTask(this);
}

KRPrintJobProcessor::KRPrintJobProcessor(
    const QList<KRDocumentInfoBindingPtr> &documentInfos, const GBPrintInfo::Ptr &printInfo)
    : KRPrintJobProcessor(printInfo)
{
    m_documentInfos = documentInfos;
    if (documentInfos.size() > 1 && m_currentPrinter) {
        // One unsuitable type is enough to switch the whole request to one job per document: of
        // three documents, if only the second cannot be part of a joint job, three jobs are made.
        for (const auto &info : documentInfos) {
            if (info && !m_currentPrinter->supportsMultipleDocumentPrintingForMIMEType(info->MIMEType())) {
                m_singleDocumentPrinting = true;
                break;
            }
        }
    }
}

KRPrintJobProcessor::~KRPrintJobProcessor()
{
    GBPrintersManager::defaultManager().removeDelegate(this);
    if (auto *manager = MPBackgroundTaskManager::sharedManager())
        manager->removeBackgroundTask(this);
    if (m_currentPrinter)
        m_currentPrinter->removeDelegate(this);
    // Printers replaced while jobs were queued still have this processor as a delegate.
    releaseReplacedPrinters();
    if (m_documentManager) {
        m_documentManager->cancel();
        m_documentManager->setDelegate(nullptr);
    }
}

// Uses weak_from_this() because shared_from_this() would throw for a processor no shared_ptr owns.
// After the call the processor may be gone, so a caller that goes on to use members needs its own
// keep.
template <class Method, class... Args> void KRPrintJobProcessor::tell(Method method, Args &&...args)
{
    if (!m_delegate)
        return;
    // The delegate may let the processor go from inside the call.
    const auto keep = weak_from_this().lock();
    (m_delegate->*method)(this, std::forward<Args>(args)...);
}

KRDocumentManagerBinding *KRPrintJobProcessor::documentManager()
{
    // Made on first use and reused by later starts, so it is built from the documents and print
    // info of that moment.
    if (!m_documentManager)
        m_documentManager = KRDocumentManagerBinding::create(m_documentInfos, m_printInfo);
    return m_documentManager.get();
}

QString KRPrintJobProcessor::numberOfNumberStatus(quint64 number, quint64 total) const
{
    return platform::localizedString(QStringLiteral("cPrintingNumberOfNumber")).arg(number).arg(total);
}

void KRPrintJobProcessor::start()
{
    const auto keep = weak_from_this().lock();
    m_processing = true;
    tell(&KRPrintJobProcessorDelegate::printJobProcessorWillStart);

    // Raised before anything is reset, so images still being made for an earlier run no longer
    // match and are dropped on arrival.
    ++m_run;
    m_preparedContents.clear();
    m_currentDocumentIndex = 0;
    m_printPageCount = 0;
    m_refusalError.reset();
    m_jobsWithFinalError.clear();
    KRDocumentManagerBinding *manager = documentManager();
    // Set again on every start, because stop() and a successful end both clear it.
    if (manager)
        manager->setDelegate(this);
    m_currentPrintJobs.clear();
    m_finishedPrintJobs.clear();
    m_loadedDocumentInfos.clear();

    // With nothing to load no later callback would end the request, so it is ended here as
    // unsuccessful.
    if (!manager || manager->numberOfDocumentInfos() == 0) {
        finish(false);
        return;
    }
    if (manager->previewJob() && manager->isPreviewJobCanBePrinted()) {
        printPreviewJob();
    } else {
        tell(&KRPrintJobProcessorDelegate::printJobProcessorWillStartDocumentsLoading);
        manager->setCurrentDocumentInfo(manager->documentInfoAtIndex(0));
        manager->load();
    }
    // The index counts from zero and the status from one, so three documents begin as number 1 of
    // 3.
    const QString status = m_singleDocumentPrinting
        ? numberOfNumberStatus(m_currentDocumentIndex + 1, quint64(m_documentInfos.size()))
        : platform::localizedString(QStringLiteral("cPrintingEllipsis"));
    tell(&KRPrintJobProcessorDelegate::printJobProcessorDidUpdateStatus, status, std::optional<double>(0.0));
}

void KRPrintJobProcessor::stop()
{
    const auto keep = weak_from_this().lock();
    ++m_run;
    setProcessing(false);
    // Jobs queued before the printer object was replaced are still queued under the old one.
    GBPrinter::Ptr printing = m_currentPrinter && m_currentPrinter->isPrinting() ? m_currentPrinter : nullptr;
    for (const auto &replaced : std::as_const(m_replacedPrinters)) {
        if (!printing && replaced->isPrinting())
            printing = replaced;
    }
    // A printing printer is asked to cancel, and the job's end is then handled by
    // printerJobDidComplete(). With none printing there may be no such report, so loading is
    // cancelled and the cancelled state is sent from here.
    if (printing) {
        printing->cancelJob();
    } else {
        if (m_documentManager)
            m_documentManager->cancel();
        updateState({ { GBPrintJobState::IsCompletedKey, true }, { GBPrintJobState::IsCancelledKey, true } });
    }
    if (m_documentManager)
        m_documentManager->setDelegate(nullptr);
}

void KRPrintJobProcessor::resolvePrintJobWarning()
{
    if (m_currentPrinter)
        m_currentPrinter->resolveJobWarning();
    // A job queued before the printer object was replaced runs under the old one; the queue
    // resolves only the running job's printer, so asking each is harmless.
    for (const auto &replaced : std::as_const(m_replacedPrinters)) {
        if (replaced != m_currentPrinter)
            replaced->resolveJobWarning();
    }
}

void KRPrintJobProcessor::setShouldIgnoreSettingsMismatch(bool ignore)
{
    if (ignore == m_shouldIgnoreSettingsMismatch)
        return;
    m_shouldIgnoreSettingsMismatch = ignore;
    // Jobs already queued get the new value here; later ones get it in appendJob().
    for (const auto &job : m_currentPrintJobs)
        job->setShouldIgnoreSettingsMismatch(ignore);
}

void KRPrintJobProcessor::finishBackgroundActivity()
{
    tell(&KRPrintJobProcessorDelegate::printJobProcessorWillBeSuspended);
}

void KRPrintJobProcessor::backgroundTaskWillEnterForeground()
{
    tell(&KRPrintJobProcessorDelegate::printJobProcessorWillBeRestored);
}

void KRPrintJobProcessor::printersManagerPrinterAvailabilityDidChange(
    GBPrintersManager *manager, const GBPrinter::Ptr &printer, qint32 availability)
{
    Q_UNUSED(manager);
    // Only an added printer object can stand in for ours; removals and state changes of our own
    // object change nothing here.
    if (availability != GBPrintersManager::AvailabilityAdded || !printer || !m_currentPrinter
        || printer == m_currentPrinter || !printer->isEqual(*m_currentPrinter))
        return;
    // Without queued jobs the old printer object has nothing left to report for this request. With
    // jobs it stays connected until releaseReplacedPrinters() runs after the last of them.
    if (m_currentPrintJobs.isEmpty())
        m_currentPrinter->removeDelegate(this);
    else
        m_replacedPrinters.append(m_currentPrinter);
    m_currentPrinter = printer;
    // Jobs are submitted with copies of this print info, so it has to name the new printer object
    // as well.
    if (m_printInfo)
        m_printInfo->setPrinter(printer);
    m_currentPrinter->addDelegate(this);
}

// Loading

void KRPrintJobProcessor::documentManagerDidChangeState(KRDocumentManagerBinding *manager, const QString &state)
{
    Q_UNUSED(manager);
    tell(&KRPrintJobProcessorDelegate::printJobProcessorDidUpdateStatus, state, std::optional<double>());
}

void KRPrintJobProcessor::documentManagerDidLoadDocument(
    KRDocumentManagerBinding *manager, const KRDocumentInfoBindingPtr &document, const KRDocumentInfoBindingPtr &documentInfo)
{
    Q_UNUSED(documentInfo);
    if (!document)
        return;
    m_loadedDocumentInfos.append(document);
    // The number loaded is also the index of the next document: after the first of three, index 1
    // is loaded next, and at three the printing begins.
    if (quint64(m_loadedDocumentInfos.size()) >= manager->numberOfDocumentInfos()) {
        prepareLoadedDocuments();
        return;
    }
    manager->setCurrentDocumentInfo(manager->documentInfoAtIndex(quint64(m_loadedDocumentInfos.size())));
    manager->load();
}

void KRPrintJobProcessor::documentManagerDidFailWithError(KRDocumentManagerBinding *manager, const platform::ErrorPtr &error)
{
    Q_UNUSED(manager);
    // Only code -1 from the document manager's own domain is passed on. Any other error, even a -1
    // from another domain, is reported with code 0.
    const bool spooling = error && error->domain() == KRDocumentManagerBinding::ErrorDomain && error->code() == -1;
    notifyDidFailWithError(documentManagerError(spooling ? -1 : 0));
}

// Printing

void KRPrintJobProcessor::appendJob(const GBPrintService::JobPtr &job)
{
    m_currentPrintJobs.append(job);
    job->setShouldIgnoreSettingsMismatch(m_shouldIgnoreSettingsMismatch);
}

// A document handed to the printer on its own is read whole when its job is made, on this
// thread: a photo's image is made beforehand on the background queue. The documents of a job of
// several are read one at a time while it renders.
void KRPrintJobProcessor::prepareLoadedDocuments()
{
    const auto keep = weak_from_this().lock();
    tell(&KRPrintJobProcessorDelegate::printJobProcessorWillStartPrinting);
    // The loaders and what they hold come back to be let go here, with the images they made.
    struct Prepared
    {
        QList<qsizetype> indexes;
        QList<std::function<QImage()>> loaders;
        QList<QImage> images;
    };
    auto prepared = std::make_shared<Prepared>();
    if (m_currentPrinter && (m_singleDocumentPrinting || m_loadedDocumentInfos.size() == 1)) {
        for (qsizetype i = 0; i < m_loadedDocumentInfos.size(); ++i) {
            const auto &document = m_loadedDocumentInfos.at(i);
            // Printing stops at this document: nothing from here on is read.
            if (!document->isValid() || !m_currentPrinter->canPrintContentOfMIMEType(document->MIMEType()))
                break;
            auto loader = document->isImagePrintableContent() ? document->imageContentLoader() : nullptr;
            if (!loader)
                continue;
            // Documents without a loader are skipped, so positions in the image list differ from
            // document positions. With a PDF first and two photos after it, indexes holds 1 and 2
            // for images 0 and 1.
            prepared->indexes.append(i);
            prepared->loaders.append(std::move(loader));
        }
    }
    if (prepared->loaders.isEmpty()) {
        printLoadedDocuments();
        return;
    }
    const quint64 run = m_run;
    // Watches for destruction without prolonging the processor's life. The background part never
    // touches this; the main-thread part does so only after finding the flag still alive, and
    // destruction on that same thread cannot slip in between.
    const std::weak_ptr<bool> alive = m_alive;
    platform::Dispatch::async([this, alive, run, prepared]() mutable {
        for (const auto &loader : std::as_const(prepared->loaders))
            prepared->images.append(loader());
        platform::RunLoop::main()->perform([this, alive, run, prepared = std::move(prepared)] {
            // Stopped, started again or gone meanwhile.
            if (alive.expired() || run != m_run || !m_processing)
                return;
            for (qsizetype i = 0; i < prepared->indexes.size(); ++i) {
                if (prepared->indexes.at(i) >= m_loadedDocumentInfos.size())
                    continue;
                const auto &document = m_loadedDocumentInfos.at(prepared->indexes.at(i));
                // Keyed by the document's address, which stays valid because m_loadedDocumentInfos
                // holds the document.
                m_preparedContents.insert(
                    document.get(), std::make_shared<KRPreparedImageContent>(document, prepared->images.at(i)));
            }
            printLoadedDocuments();
        });
    });
}

GBPrintService::PrintableContentPtr KRPrintJobProcessor::contentOf(const KRDocumentInfoBindingPtr &document) const
{
    // A document without an image made beforehand is handed over as it is.
    const auto prepared = m_preparedContents.value(document.get());
    return prepared ? prepared : GBPrintService::PrintableContentPtr(document);
}

void KRPrintJobProcessor::printLoadedDocuments()
{
    const auto keep = weak_from_this().lock();
    if (!m_currentPrinter) {
        updateState(finalStateWithError(std::make_shared<platform::Error>(platform::Error::POSIXDomain, 32)));
        return;
    }

    platform::ErrorPtr error;
    bool first = true;
    for (const auto &document : std::as_const(m_loadedDocumentInfos)) {
        // The first unprintable document ends the loop. In one-job-per-document mode the earlier
        // ones are already queued: if the third of four fails here, two jobs exist and the fourth
        // is not tried. A joint job is not submitted at all.
        if (!document->isValid() || !m_currentPrinter->canPrintContentOfMIMEType(document->MIMEType())) {
            error = m_currentPrinter->isAvailable()
                ? std::make_shared<platform::Error>(QStringLiteral("NSURLUnknownDomain"), 0)
                : std::make_shared<platform::Error>(platform::Error::POSIXDomain, 32);
            break;
        }
        if (m_singleDocumentPrinting) {
            // Each job needs its own copy, because printSingleDocument() writes the document's
            // name, page count or transform into it. Only the first job asks for a check of the
            // printer's state.
            const auto info = m_printInfo->copyPrintInfo();
            info->setCheckPrinterState(first);
            printSingleDocument(document, info);
        } else {
            m_printPageCount += document->numberOfPages();
        }
        first = false;
    }

    if (!error && !m_singleDocumentPrinting) {
        const auto info = m_printInfo->copyPrintInfo();
        // A joint job needs the total, so documents of 2 and 3 pages give 5. A lone document keeps
        // the count its print info already has, unless that is zero.
        if (m_loadedDocumentInfos.size() > 1 || info->documentPageCount() == 0)
            info->setDocumentPageCount(m_printPageCount);
        QList<GBPrintService::PrintableContentPtr> contents;
        for (const auto &document : std::as_const(m_loadedDocumentInfos))
            contents.append(contentOf(document));
        if (const auto job = m_currentPrinter->printContents(contents, info, &error))
            appendJob(job);
    }
    // The jobs have what they need of the images made beforehand.
    for (const auto &prepared : std::exchange(m_preparedContents, {}))
        if (const auto content = std::dynamic_pointer_cast<KRPreparedImageContent>(prepared))
            content->release();
    // When the printer refused every document nothing else would ever end the request.
    if (!error && m_singleDocumentPrinting && m_currentPrintJobs.isEmpty() && m_finishedPrintJobs.isEmpty())
        error = m_refusalError;
    if (error)
        updateState(finalStateWithError(error));
}

void KRPrintJobProcessor::printSingleDocument(const KRDocumentInfoBindingPtr &document, const GBPrintInfo::Ptr &info)
{
    // The request's page count grows by the selected pages of a PDF, not by its full length, and
    // by one for an image. Other types add nothing and keep the job name of the copied print info.
    if (document->isPDFUTI()) {
        info->setDocumentPageCount(document->numberOfPages());
        m_printPageCount += info->selectedPageCount();
        info->setJobName(document->title());
    } else if (document->isImageUTI()) {
        info->setTransform(document->imageTransform());
        info->setJobName(document->title());
        info->setDocumentPageCount(1);
        m_printPageCount += 1;
    }
    platform::ErrorPtr error;
    // A refusal is only remembered, so the caller's loop goes on to the next document. A general
    // error stands in when the printer gives no reason, which keeps m_refusalError set after any
    // refusal.
    if (const auto job = m_currentPrinter->printContent(contentOf(document), info, &error))
        appendJob(job);
    else if (!m_refusalError)
        m_refusalError = error ? error : std::make_shared<platform::Error>(QStringLiteral("PrinterDomain"), 0);
}

void KRPrintJobProcessor::printPreviewJob()
{
    const auto info = m_printInfo->copyPrintInfo();
    platform::ErrorPtr error;
    const auto job
        = m_currentPrinter ? m_currentPrinter->printPreviewJob(m_documentManager->previewJob(), info, &error) : nullptr;
    if (job)
        appendJob(job);
    // No job counts as a failure even without an error. It is reported through the failure
    // callback, which also ends processing, and not as a final job state.
    if (error || !job)
        notifyDidFailWithError(documentManagerError(0));
}

// Jobs

qsizetype KRPrintJobProcessor::indexOfCurrentJob(const GBPrintJob *job) const
{
    // Matched by address; -1 lets the printer callbacks ignore jobs that are not queued for this
    // request.
    for (qsizetype i = 0; i < m_currentPrintJobs.size(); ++i) {
        if (m_currentPrintJobs.at(i).get() == job)
            return i;
    }
    return -1;
}

void KRPrintJobProcessor::printerJobStateDidChange(GBPrinter *printer, GBPrintJob *job, const QVariantMap &state)
{
    Q_UNUSED(printer);
    if (indexOfCurrentJob(job) < 0)
        return;
    // Remembered so that printerJobDidComplete() does not send a second final state for the same
    // failure.
    if (GBPrintJobState::outcome(state) == GBPrintJobState::Outcome::Failed)
        m_jobsWithFinalError.insert(job);
    updateState(state);
}

void KRPrintJobProcessor::printerJobDidComplete(GBPrinter *printer, GBPrintJob *job)
{
    Q_UNUSED(printer);
    const qsizetype index = indexOfCurrentJob(job);
    if (index < 0)
        return;
    // Needed for the lines after finish(), whose delegate call may let go of the last outside
    // reference.
    const auto keep = weak_from_this().lock();
    // Holding the job here keeps the raw job pointer valid for the rest of the method, even if a
    // callback starts the request again and clears the finished list.
    const auto ended = m_currentPrintJobs.takeAt(index);
    m_finishedPrintJobs.append(ended);
    if (m_currentPrintJobs.isEmpty())
        releaseReplacedPrinters();

    if (job->isCancelled() || job->jobError()) {
        // A job that already reported its error needs no second final state for its cancel.
        if (m_jobsWithFinalError.remove(job))
            return;
        QVariantMap state { { GBPrintJobState::IsCompletedKey, true },
            { GBPrintJobState::IsCancelledKey, job->isCancelled() } };
        if (const auto error = job->jobError())
            state.insert(GBPrintJobState::ErrorInfoKey, QVariant::fromValue(error));
        updateState(state);
        return;
    }
    if (!m_currentPrintJobs.isEmpty()) {
        if (m_singleDocumentPrinting) {
            // The job that ended moves the count on: after the first of four documents the index
            // is 1, the status says number 2 of 4 and the progress is 0.25.
            ++m_currentDocumentIndex;
            const quint64 total = quint64(m_loadedDocumentInfos.size());
            tell(&KRPrintJobProcessorDelegate::printJobProcessorDidUpdateStatus,
                numberOfNumberStatus(m_currentDocumentIndex + 1, total),
                std::optional<double>(total ? double(m_currentDocumentIndex) / double(total) : 0.0));
        }
        return;
    }
    // Only a last job that ended without a cancel or an error gets here.
    finish(true);
    if (m_documentManager)
        m_documentManager->setDelegate(nullptr);
}

void KRPrintJobProcessor::releaseReplacedPrinters()
{
    // The list is emptied before the calls, so they cannot change it while it is walked. An object
    // that has become the current printer again must stay connected and is passed over.
    for (const auto &replaced : std::exchange(m_replacedPrinters, {})) {
        if (replaced != m_currentPrinter)
            replaced->removeDelegate(this);
    }
}

void KRPrintJobProcessor::updateState(const QVariantMap &state)
{
    const auto keep = weak_from_this().lock();
    tell(&KRPrintJobProcessorDelegate::printJobProcessorDidUpdateState, state);

    const quint64 loaded = quint64(m_loadedDocumentInfos.size());
    std::optional<double> progress;
    // With one job per document the progress counts documents and ignores the printer's own level:
    // index 1 of 4 gives 0.25. For a joint job a level of 40 becomes 0.4, and without a level
    // there is no progress value.
    if (m_singleDocumentPrinting)
        progress = loaded ? float(m_currentDocumentIndex) / float(loaded) : 0.0;
    else if (state.contains(GBPrintJobState::ProgressLevelKey))
        progress = state.value(GBPrintJobState::ProgressLevelKey).toDouble() / 100.0;

    QString status;
    if (state.value(GBPrintJobState::IsCompletedKey).toBool()) {
        // Cancelled is tested first, so a cancelled job that also carries an error reads as
        // cancelled. An end with neither leaves the status null.
        if (state.value(GBPrintJobState::IsCancelledKey).toBool())
            status = platform::localizedString(QStringLiteral("cPrintJobCancelled"));
        else if (GBPrintJobState::errorInfo(state))
            status = platform::localizedString(QStringLiteral("cProblemDuringPrinting"));
    } else {
        // Keeps the count from running past the end, such as 4 of 3. A preview job has nothing
        // loaded, so zero has to pass for its messages to be shown.
        if (loaded > 0 && m_currentDocumentIndex >= loaded)
            return;
        status = m_singleDocumentPrinting ? numberOfNumberStatus(m_currentDocumentIndex + 1, loaded)
                                          : state.value(GBPrintJobState::ProgressMessageKey).toString();
    }
    tell(&KRPrintJobProcessorDelegate::printJobProcessorDidUpdateStatus, status, progress);
}

void KRPrintJobProcessor::setProcessing(bool processing)
{
    // Only the change from on to off is reported, so ending twice, as with a stop followed by a
    // failure, tells the background task delegate once. The flag is stored first, so
    // hasBackgroundActivity() already answers false during that call.
    const bool ended = m_processing && !processing;
    m_processing = processing;
    if (ended && m_backgroundTaskDelegate)
        m_backgroundTaskDelegate->backgroundTaskDidFinish(this);
}

void KRPrintJobProcessor::notifyDidFailWithError(const platform::ErrorPtr &error)
{
    setProcessing(false);
    // A null error still ends processing, but the delegate hears nothing.
    if (error)
        tell(&KRPrintJobProcessorDelegate::printJobProcessorDidFailWithError, error);
}

void KRPrintJobProcessor::finish(bool successfully)
{
    // Processing ends before the delegate is told: a delegate that calls start() from inside the
    // callback would otherwise have its new run switched off on return.
    setProcessing(false);
    tell(&KRPrintJobProcessorDelegate::printJobProcessorDidFinish, successfully);
}
