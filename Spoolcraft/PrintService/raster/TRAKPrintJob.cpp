/*
 * Takes one print job from its printer state checks through rendering and sending to completion or
 * cancellation. A start marks the job busy and queues the checks on the run loop; when the last
 * one passes, a detached thread renders the document into the print context, which reports sending
 * progress back as delegate calls. Rendering and sending end independently, each clearing its own
 * flag, and the job completes once both are clear. Warnings stop the checks until the user answers
 * them. A process-wide list of running renderings, guarded by a mutex, lets a quit cancel them and
 * wait for a limited time.
 */
#include "TRAKPrintJob.h"

#include "TRAKDocument.h"
#include "TRAKImageDocument.h"
#include "TRAKJobProcessor.h"
#include "TRAKListDocument.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "Spoolcraft/PrintService/core/GBPrintJobState.h"
#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "Spoolcraft/PrintService/core/KRDocumentManagerBinding.h"
#include "Spoolcraft/PrintService/core/KRPrinterSearchCriteriaManager.h"
#include "Spoolcraft/PrintService/core/NSStringModelNameExtension.h"
#include "Spoolcraft/PrintService/protocols/GBSNMPRequest.h"
#include "Spoolcraft/PrintService/protocols/GBSNMPResponce.h"
#include "Spoolcraft/PrintService/protocols/GBSNMPService.h"
#include "Spoolcraft/PrintService/protocols/MPSNMPSetRequest.h"

#include "platform/Bundle.h"
#include "platform/NetService.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"

#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// While this holds a null pointer, SNMPService() falls back to the default service.
std::shared_ptr<GBSNMPService> &testingSNMPService()
{
    static std::shared_ptr<GBSNMPService> service;
    return service;
}

QString text(const char *key)
{
    return platform::localizedString(QString::fromLatin1(key));
}

// How long a quit waits for the rendering threads it cancelled.
constexpr std::chrono::milliseconds TerminationRenderingWait { 10000 };

// One rendering thread and what it works for. The job is read on the main thread only.
struct Rendering
{
    // Weak references, so that the list does not prolong any of these lives; the rendering thread
    // holds its own strong references to the processor and context.
    std::weak_ptr<TRAKPrintJob> job;
    std::weak_ptr<TRAKJobProcessing> processor;
    std::weak_ptr<TRAKPrintContext> context;
    // Set under the list's mutex together with the removal from running. The quit reads it after
    // its wait to tell a finished thread from one that outlasted the wait.
    bool ended = false;
};

// The rendering threads still running.
struct Renderings
{
    std::mutex mutex;
    std::condition_variable changed;
    // Guarded by mutex; changed is notified whenever a thread takes its entry out.
    std::list<std::shared_ptr<Rendering>> running;
    // Set by the quit: no rendering starts after it.
    bool closed = false;
};

// The address also serves as the observer identity for the termination notification, which fits an
// object that outlives every job.
Renderings &renderings()
{
    // Never destroyed: a thread the quit gave up waiting for still leaves it at its end.
    static Renderings *const all = new Renderings;
    return *all;
}

} // namespace

// Returns null without a document or print info, and also when no processor can be had for the
// document. The job has to be owned by a shared_ptr, because its callbacks rely on weak_from_this
// and shared_from_this.
std::shared_ptr<TRAKPrintJob> TRAKPrintJob::create(std::shared_ptr<TRAKDocument> document, std::shared_ptr<GBPrintInfo> printInfo)
{
    if (!document || !printInfo)
        return nullptr;
    auto job = std::make_shared<TRAKPrintJob>(std::move(printInfo), std::move(document));
    return job->m_jobProcessor ? job : nullptr;
}

TRAKPrintJob::TRAKPrintJob(std::shared_ptr<GBPrintInfo> printInfo, std::shared_ptr<TRAKDocument> document)
    : GBPrintJobBase(printInfo)
    , m_document(std::move(document))
{
    // Reads m_document because the parameter was moved from above; printInfo was only copied to
    // the base and is still valid here.
    m_jobProcessor = TRAKJobProcessor::processorWithDocument(m_document, printInfo);
}

// Detaches the job from everything that was given a plain pointer to it: SNMP requests, the print
// context and the state checking manager. These can outlive the job, so skipping one would leave
// it calling a destroyed object.
TRAKPrintJob::~TRAKPrintJob()
{
    if (m_SNMPService)
        m_SNMPService->removeRequestsWithDelegate(this);
    // The context can be shared with a rendering thread, and its delegate is cleared only while it
    // is still this job, so a delegate set by someone else stays.
    if (m_printContext && m_printContext->delegate() == this)
        m_printContext->setDelegate(nullptr);
    if (m_printerStateCheckingManager) {
        m_printerStateCheckingManager->setDataSource(nullptr);
        m_printerStateCheckingManager->cancelPrinterStateChecking();
    }
    // A rendering thread still running keeps the processor and context alive on its own.
    if (m_jobProcessor)
        m_jobProcessor->cancel();
}

void TRAKPrintJob::setSNMPServiceForTesting(std::shared_ptr<GBSNMPService> service)
{
    // Has to be set before a job first calls SNMPService(), since each job keeps the service it
    // got then.
    testingSNMPService() = std::move(service);
}

std::shared_ptr<GBDocument> TRAKPrintJob::jobDocument() const
{
    // Null when the document is not a GBDocument, and also after the job has ended and released
    // its document.
    return std::dynamic_pointer_cast<GBDocument>(m_document);
}

// Splits a list document into one image document per content. Contents that yield no document are
// skipped, so the result can be shorter than the content list.
QList<std::shared_ptr<GBDocument>> TRAKPrintJob::jobDocuments() const
{
    const auto list = std::dynamic_pointer_cast<TRAKListDocument>(m_document);
    if (!list)
        return GBPrintJobBase::jobDocuments();
    QList<std::shared_ptr<GBDocument>> documents;
    for (const auto &content : list->printableContentList()) {
        if (auto document = TRAKImageDocument::documentWithImagePrintableContent(content, printInfo()))
            documents << document;
    }
    return documents;
}

// Walks the same content list in the same order as jobDocuments. A content that offers no document
// info is kept, as nothing here says it is unreadable.
QList<std::shared_ptr<GBPrintableContentProtocol>> TRAKPrintJob::jobDocumentsContents() const
{
    const auto list = std::dynamic_pointer_cast<TRAKListDocument>(m_document);
    if (!list)
        return GBPrintJobBase::jobDocumentsContents();
    QList<std::shared_ptr<GBPrintableContentProtocol>> contents;
    for (const auto &content : list->printableContentList()) {
        if (!content)
            continue;
        // A photo that cannot be read makes no document (jobDocuments skips it); its document
        // info tells so without decoding it.
        if (const auto info = std::dynamic_pointer_cast<KRDocumentInfoBinding>(content); info && !info->isValid())
            continue;
        contents << content;
    }
    return contents;
}

// The count taken from the printer's progress wins over the processor's own. Once the processor
// has been released at the end of the job, a job that never received such progress answers 0.
quint64 TRAKPrintJob::printedPagesCount() const
{
    if (m_numberOfPrintedPages)
        return *m_numberOfPrintedPages;
    return m_jobProcessor ? m_jobProcessor->printedPagesCount() : 0;
}

// Starting.

void TRAKPrintJob::startWithPrintContext(std::shared_ptr<TRAKPrintContext> context,
    const std::shared_ptr<platform::NetService> &netService, const QList<KRIPAddressPtr> &addresses)
{
    // Tested here as well as in the overload, because otherwise a second start would replace the
    // net service of the running job before being turned away.
    if (m_processing)
        return;
    m_netService = netService;
    startWithPrintContext(std::move(context), addresses);
}

void TRAKPrintJob::startWithPrintContext(std::shared_ptr<TRAKPrintContext> context, const QList<KRIPAddressPtr> &addresses)
{
    if (m_processing || m_completed)
        return;
    preparePrintWithContext(std::move(context));
    m_IPAddresses = addresses;
    // The block holds the job weakly and tests its state again, because the job may have been
    // released or cancelled between this call and the block's turn.
    const std::weak_ptr<TRAKPrintJob> weak = weak_from_this();
    platform::RunLoop::current()->perform([weak] {
        if (auto job = weak.lock(); job && job->m_processing && !job->m_cancelled)
            job->processJob();
    });
}

void TRAKPrintJob::preparePrintWithContext(std::shared_ptr<TRAKPrintContext> context)
{
    // Rendering and sending both count as outstanding from the start, before either has begun, so
    // checkForCompletion cannot end the job until both have been cleared.
    m_processing = m_rendering = m_sendingData = true;
    m_pending = m_completed = m_cancelled = false;
    m_printContext = std::move(context);
    if (m_printContext)
        m_printContext->setDelegate(this);
}

void TRAKPrintJob::processJob()
{
    notifyJobStarted();
    // The options are a bit mask: 7 is 3 plus the bit 4, and that one check is left out when the
    // user has chosen to ignore a settings mismatch.
    checkPrinterStateWithOptions(shouldIgnoreSettingsMismatch() ? 3 : 7);
}

// Printer state check.

KRPrinterStateCheckingManager *TRAKPrintJob::printerStateCheckingManager()
{
    // Created on first use and then kept, so that a repeated check and a cancel reach the same
    // manager.
    if (!m_printerStateCheckingManager) {
        const auto info = printInfo();
        auto printer = info ? std::dynamic_pointer_cast<GBPrinter>(info->printer()) : nullptr;
        m_printerStateCheckingManager = KRPrinterStateCheckingManager::printerStateCheckingManagerWithPrinter(printer);
        m_printerStateCheckingManager->setDataSource(this);
    }
    return m_printerStateCheckingManager.get();
}

void TRAKPrintJob::checkPrinterStateWithOptions(quint64 options)
{
    // Remembers which checks are still owed. The result handlers strike bits off, and
    // continuePrinterStateChecking resumes with what remains.
    m_optionsToCheck = options;
    const std::weak_ptr<TRAKPrintJob> weak = weak_from_this();
    // The callback runs per check. The handler's answer goes back through goOn: false stops the
    // sequence and leaves the job waiting, while true on the last check moves it on to sending.
    printerStateCheckingManager()->checkPrinterStateWithOptions(options,
        [weak](const QVariantMap &result, const platform::ErrorPtr &error, bool hasMoreChecks, bool *goOn) {
            // The strong reference lasts for the whole callback, so a handler whose notifications
            // make others let go of the job does not destroy it midway.
            auto job = weak.lock();
            if (!job) {
                *goOn = false;
                return;
            }
            const quint64 option = result.value(KRPrinterStateCheckingManager::CheckingOptionKey).toULongLong();
            const bool answer = error ? job->handlePrinterStateCheckingError(error, option) : job->handlePrinterStateCheckingResult(result);
            *goOn = answer;
            if (answer && !hasMoreChecks)
                job->didFinishPrinterStateChecking();
        });
}

// Returns whether checking may go on. A false answer leaves a warning with the user for the known
// problem codes, and the job then stands still until the warning is resolved or the job is
// cancelled.
bool TRAKPrintJob::handlePrinterStateCheckingResult(const QVariantMap &result)
{
    const qint64 code = result.value(KRPrinterStateCheckingManager::ResultKey).toLongLong();
    const QString description = result.value(KRPrinterStateCheckingManager::DescriptionKey).toString();
    const quint64 option = result.value(KRPrinterStateCheckingManager::CheckingOptionKey).toULongLong();
    bool answer = false;
    switch (code) {
    // An unknown state does not hold up a job that has not sent anything yet; once sending has
    // started it is reported as a problem, with a general text if there is no description.
    case KRPrinterStateCheckingManager::ResultUnknownState:
        if (!m_didStartJobSending) {
            answer = true;
        } else {
            reportPrinterError({}, description.isEmpty() ? text("cWeCouldntCompleteJob") : description, code);
        }
        break;
    case KRPrinterStateCheckingManager::ResultPassed:
        answer = true;
        break;
    // The code is passed along because reportPrinterError gives a recoverable problem its own
    // warning type during sending.
    case KRPrinterStateCheckingManager::ResultPrinterProblem:
    case KRPrinterStateCheckingManager::ResultPrinterBusy:
    case KRPrinterStateCheckingManager::ResultRecoverableProblem:
        reportPrinterError({}, description, code);
        break;
    case KRPrinterStateCheckingManager::ResultPaperNotLoaded: {
        // The papers by name, so the user knows what to load or to choose.
        const QString papers = result.value(KRPrinterStateCheckingManager::PapersDescriptionKey).toString();
        m_warningState = QVariantMap { { GBPrintJobState::WarningTitleKey, text("cPaperMismatch") },
            { GBPrintJobState::WarningMessageKey, papers.isEmpty() ? description : description + QLatin1Char(' ') + papers },
            { GBPrintJobState::WarningTypeKey, int(GBPrintJobState::SettingsMismatchWarning) } };
        notifyJobStateChanged(*m_warningState);
        break;
    }
    default:
        break;
    }
    // A busy or faulty printer found before sending is checked again when the user retries.
    const bool keep = (option == KRPrinterStateCheckingManager::CheckingOptionPrinterBusy
                          || option == KRPrinterStateCheckingManager::CheckingOptionPrinterStatus)
        && !answer && !m_didStartJobSending;
    // Any other check is struck off even when it failed, so continuing after its warning does not
    // run it again. With 7 owed and option 4 answered, 7 & ~4 leaves 3.
    if (!keep)
        m_optionsToCheck &= ~option;
    return answer;
}

// Handles a check that could not be carried out, as opposed to one that found a problem. Its bit
// is struck off in every case, and a failed settings check lets the job go on even during sending.
bool TRAKPrintJob::handlePrinterStateCheckingError(const platform::ErrorPtr &error, quint64 option)
{
    m_optionsToCheck &= ~option;
    // Before sending an unreachable printer is tried anyway.
    if (option == KRPrinterStateCheckingManager::CheckingOptionSettings || !m_didStartJobSending)
        return true;
    const bool offline = error && error->code() == KRPrinterStateCheckingManager::ErrorUnreachable;
    reportPrinterError({}, offline ? text("cPrintJobErrorPrinterOffline") : text("cWeCouldntCompleteJob"), 3);
    return false;
}

// Sends the warning to the observers and also keeps it in m_warningState, where resolveWarning
// later reads its type to decide what the user's answer means.
void TRAKPrintJob::reportPrinterError(const QString &title, const QString &message, qint64 result)
{
    int type = GBPrintJobState::ProblemBeforeSendingWarning;
    if (m_didStartJobSending) {
        type = result == KRPrinterStateCheckingManager::ResultRecoverableProblem ? GBPrintJobState::ClearableProblemWhileSendingWarning
                                                                                  : GBPrintJobState::ProblemWhileSendingWarning;
    }
    QVariantMap state { { GBPrintJobState::WarningTitleKey, title.isEmpty() ? text("cOops") : title },
        { GBPrintJobState::WarningTypeKey, type } };
    if (!message.isEmpty())
        state.insert(GBPrintJobState::WarningMessageKey, message);
    m_warningState = state;
    notifyJobStateChanged(state);
}

void TRAKPrintJob::didFinishPrinterStateChecking()
{
    // Checks also run during sending, when the printer stops responding. Passing one of those must
    // not start a second rendering thread for the same job.
    if (!m_didStartJobSending)
        startJobSending();
}

void TRAKPrintJob::continuePrinterStateChecking()
{
    // With no bits left there is no check whose callback could move the job on, so the final step
    // is called directly.
    if (m_optionsToCheck == 0)
        didFinishPrinterStateChecking();
    else
        checkPrinterStateWithOptions(m_optionsToCheck);
}

void TRAKPrintJob::cancelPrinterStateChecking()
{
    // Uses the member rather than the accessor, so that cancelling does not create a manager just
    // to stop it.
    if (m_printerStateCheckingManager)
        m_printerStateCheckingManager->cancelPrinterStateChecking();
}

// Sending.

void TRAKPrintJob::startJobSending()
{
    // A function-local static registers the observer once per process, by the first job that gets
    // this far.
    static const bool observingTermination = [] {
        platform::NotificationCenter::defaultCenter().addObserver(&renderings(),
            KRPrinterSearchCriteriaManager::WillTerminateNotification,
            [](const platform::Notification &) { endRenderingsForTermination(); });
        return true;
    }();
    Q_UNUSED(observingTermination);
    if (!m_printContext || !m_jobProcessor) {
        failWithError(formatJobError());
        return;
    }
    Renderings &all = renderings();
    auto rendering = std::make_shared<Rendering>();
    rendering->job = weak_from_this();
    rendering->processor = m_jobProcessor;
    rendering->context = m_printContext;
    bool closed = false;
    {
        // The closed test and the insertion share one lock. The quit therefore either finds this
        // rendering in the list or has closed the list before it, with no gap in which a thread
        // could start unnoticed.
        std::lock_guard lock(all.mutex);
        closed = all.closed;
        if (!closed)
            all.running.push_back(rendering);
    }
    // A job the queue starts while the run ends (its events are still served for a while) would
    // render past it: it ends cancelled instead.
    if (closed) {
        cancel();
        return;
    }
    // Set after the closed test on purpose: cancel() completes a job at once while this is false,
    // but once it is true leaves completion to the end of rendering and sending.
    m_didStartJobSending = true;
    m_printContext->prepareForDataSending();
    // The thread gets strong references of its own because the job may drop its pointers, for
    // example in handleServiceError, while rendering is still going on.
    std::shared_ptr<TRAKJobProcessing> processor = m_jobProcessor;
    std::shared_ptr<TRAKPrintContext> context = m_printContext;
    const std::weak_ptr<TRAKPrintJob> weak = weak_from_this();
    std::thread([weak, rendering, processor = std::move(processor), context = std::move(context)]() mutable {
        platform::ErrorPtr error;
        // A processor cancelled before the thread gets going renders nothing and leaves the error
        // null, so the outcome is not taken for a failure.
        if (!processor->isCancelled())
            error = TRAKRenderJob(context.get(), processor.get());
        // The context and processor go back with the outcome, so they are released on the
        // thread that owns the context's streams.
        platform::performOnMainThread([weak, error, processor = std::move(processor), context = std::move(context)]() mutable {
            if (auto job = weak.lock())
                job->renderingFinished(error);
            processor.reset();
            context.reset();
        });
        // Leaving the list comes after the outcome has been posted. Both changes and the
        // notification happen under the lock, so a waiting quit sees ended and the shorter list
        // together.
        Renderings &all = renderings();
        std::lock_guard lock(all.mutex);
        rendering->ended = true;
        all.running.remove(rendering);
        all.changed.notify_all();
    }).detach();
}

// Closes the list, cancels what is running, waits for the threads and then completes their jobs
// itself. The last step is needed because outcomes posted to the main thread may not be served any
// more before the process ends.
void TRAKPrintJob::endRenderingsForTermination()
{
    Renderings &all = renderings();
    std::vector<std::shared_ptr<Rendering>> cancelled;
    {
        std::lock_guard lock(all.mutex);
        all.closed = true;
        // A copy, since threads take their entries out of running as they end while the loops
        // below still need them. It also lets the cancelling run without the lock, which the
        // threads need in order to leave.
        cancelled.assign(all.running.begin(), all.running.end());
    }
    for (const auto &rendering : cancelled) {
        // Cancelled as the person cancels it; the rendering then stops at its next band.
        if (auto job = rendering->job.lock())
            job->cancel();
        // Not redundant: the job may be gone, and when cancel() goes through SNMP it leaves the
        // processor running until an answer arrives.
        if (auto processor = rendering->processor.lock())
            processor->cancel();
        // Nothing reaches the printer any more: what waits for it goes, which also wakes a
        // rendering thread waiting for room.
        if (auto context = rendering->context.lock())
            context->cancelPendingOperations();
    }
    {
        std::unique_lock lock(all.mutex);
        // The list can only shrink here because closed is set. The wait ends as soon as it is
        // empty, or after 10 seconds at the latest, and the predicate absorbs spurious wakeups.
        all.changed.wait_for(lock, TerminationRenderingWait, [&all] { return all.running.empty(); });
    }
    for (const auto &rendering : cancelled) {
        bool ended = false;
        {
            std::lock_guard lock(all.mutex);
            ended = rendering->ended;
        }
        // A job whose thread is still rendering after the wait is not completed here.
        if (auto job = rendering->job.lock(); job && ended)
            job->renderingEndedAtTermination();
    }
}

void TRAKPrintJob::reopenRenderingForTesting()
{
    Renderings &all = renderings();
    std::lock_guard lock(all.mutex);
    // The quit leaves the list closed for good, so without this no later job in the same process
    // could render.
    all.closed = false;
}

void TRAKPrintJob::renderingEndedAtTermination()
{
    // If the posted renderingFinished still arrives after this, it finds m_completed set and does
    // not complete the job a second time.
    if (m_completed)
        return;
    // The run ends before the printer could take the rest: the job ends here, cancelled, as it
    // would once the printer had let it go.
    m_rendering = false;
    m_sendingData = false;
    if (m_printContext)
        m_printContext->cancelPendingOperations();
    checkForCompletion();
}

// Receives the outcome of the rendering thread on the main thread. An error after a cancel is not
// treated as a failure. Without an error the job still waits for the context to report the end of
// sending.
void TRAKPrintJob::renderingFinished(const platform::ErrorPtr &error)
{
    m_rendering = false;
    if (error && !m_cancelled) {
        failWithError(error);
        return;
    }
    // Completes what abort() put off: during rendering it only entered cancel mode, and with the
    // thread done the pending operations can be dropped.
    if (m_printContext && (m_cancelled || (m_jobProcessor && m_jobProcessor->isCancelled())))
        m_printContext->cancelPendingOperations();
    checkForCompletion();
}

// Stops both halves of the job after an error. Sending counts as over at once, but while a
// rendering thread is running the job completes only when renderingFinished comes in.
void TRAKPrintJob::failWithError(const platform::ErrorPtr &error)
{
    m_sendingData = false;
    // The first error is kept, so a follow-up error from the rendering being cancelled does not
    // hide the cause.
    if (!m_jobError)
        m_jobError = error;
    if (m_printContext)
        m_printContext->setDelegate(nullptr);
    if (m_jobProcessor)
        m_jobProcessor->cancel();
    cancelPrinterStateChecking();
    checkForCompletion();
}

void TRAKPrintJob::checkForCompletion()
{
    if (m_sendingData || m_rendering || m_completed)
        return;
    // Observers may release the last outside reference during notifyJobCompleted, and members are
    // still used after it.
    const auto keepAlive = shared_from_this();
    // Set before the notification, so an observer that calls cancel() from it gets an immediate
    // return instead of a second completion.
    m_completed = true;
    m_processing = false;
    m_warningState.reset();
    m_jobProcessor.reset();
    notifyJobCompleted();
    // Released after the notification, so observers can still ask for the job's documents while
    // they handle it.
    m_document.reset();
    if (m_printContext) {
        if (m_printContext->delegate() == this)
            m_printContext->setDelegate(nullptr);
        m_printContext.reset();
    }
}

void TRAKPrintJob::releaseJobData()
{
    m_document.reset();
    m_jobProcessor.reset();
}

void TRAKPrintJob::clearWarning()
{
    m_warningState.reset();
}

void TRAKPrintJob::handleServiceError()
{
    if (!m_processing)
        return;
    // Cleared although a thread may still be rendering, so that the job completes at once. That
    // thread lives on its own references, and its late outcome finds the job completed.
    m_rendering = false;
    failWithError(formatJobError());
}

// Print context events.

void TRAKPrintJob::printingDidCompleteForPrintContext(TRAKPrintContext *)
{
    // Everything has been sent, yet the rendering outcome may still be queued for the main thread;
    // in that case renderingFinished completes the job.
    m_sendingData = false;
    if (m_printContext)
        m_printContext->setDelegate(nullptr);
    cancelPrinterStateChecking();
    checkForCompletion();
}

void TRAKPrintJob::errorDidOccurInPrintContext(TRAKPrintContext *, const platform::ErrorPtr &error)
{
    failWithError(error ? error : formatJobError());
}

// Any notification shows that the printer is responding again, so a running status check is
// cancelled, a plain sending problem is cleared and the next silence may trigger a new check. A
// warning of another type stays.
void TRAKPrintJob::notificationReceivedInPrintContext(TRAKPrintContext *, const QVariant &info)
{
    const QVariantMap state = info.toMap();
    // Read here: progress comes through the sender's queue after the job's header was written.
    if (m_printContext && !m_sentJobNumber)
        m_sentJobNumber = m_printContext->sentJobNumber();
    updateNumberOfPrintedPages(state);
    if (m_warningState && m_warningState->value(GBPrintJobState::WarningTypeKey).toInt() == GBPrintJobState::ProblemWhileSendingWarning)
        clearWarning();
    m_didProcessPrintContextUnresponsive = false;
    cancelPrinterStateChecking();
    notifyJobStateChanged(state);
}

void TRAKPrintJob::printContextNotResponding(TRAKPrintContext *, double timeout)
{
    // The handler is told of every timeout, whereas the status check below runs once until the
    // next notification resets the flag.
    if (m_notRespondingHandler && !m_cancelled)
        m_notRespondingHandler(timeout);
    if (m_didProcessPrintContextUnresponsive || isCancelled() || m_cancelled)
        return;
    m_didProcessPrintContextUnresponsive = true;
    checkPrinterStateWithOptions(KRPrinterStateCheckingManager::CheckingOptionPrinterStatus);
}

// Changes the count only when both level and page count are present. Above 80 the current page
// counts as printed: 2 pages at level 85 give 3, while at exactly 80 they stay 2.
void TRAKPrintJob::updateNumberOfPrintedPages(const QVariantMap &info)
{
    if (!info.contains(GBPrintJobState::ProgressLevelKey) || !info.contains(GBPrintJobState::PrintedPagesCountKey))
        return;
    quint64 count = info.value(GBPrintJobState::PrintedPagesCountKey).toULongLong();
    if (info.value(GBPrintJobState::ProgressLevelKey).toDouble() > 80)
        ++count;
    m_numberOfPrintedPages = count;
}

// Warnings answered by the user.

void TRAKPrintJob::resolveWarning()
{
    if (!m_warningState || !m_processing)
        return;
    // Only these two warning types respond to the user's answer here. For a problem before
    // sending, a busy or status check is still owed and is therefore run again.
    const int type = m_warningState->value(GBPrintJobState::WarningTypeKey).toInt();
    if (type == GBPrintJobState::ProblemBeforeSendingWarning) {
        clearWarning();
        notifyJobStateChanged({ { GBPrintJobState::ProgressMessageKey, text("cPrintingEllipsis") } });
        continuePrinterStateChecking();
    } else if (type == GBPrintJobState::SettingsMismatchWarning) {
        setShouldIgnoreSettingsMismatch(true);
    }
}

void TRAKPrintJob::setShouldIgnoreSettingsMismatch(bool ignore)
{
    // Returning on an unchanged value keeps a repeated call from resuming the checks twice. Before
    // the start the value is just stored, and processJob reads it to choose the checks.
    if (ignore == shouldIgnoreSettingsMismatch())
        return;
    GBPrintJobBase::setShouldIgnoreSettingsMismatch(ignore);
    if (ignore && m_processing && m_warningState
        && m_warningState->value(GBPrintJobState::WarningTypeKey).toInt() == GBPrintJobState::SettingsMismatchWarning) {
        clearWarning();
        notifyJobStateChanged({ { GBPrintJobState::ProgressMessageKey, text("cPrintingEllipsis") } });
        continuePrinterStateChecking();
    }
}

// Cancelling.

bool TRAKPrintJob::isCorinDevice() const
{
    const auto info = printInfo();
    const auto printer = info ? std::dynamic_pointer_cast<GBPrinter>(info->printer()) : nullptr;
    return printer && NSStringModelNameExtension::isCorinDeviceModelName(printer->makeAndModelName());
}

// Before sending has started, the job ends within this call and observers are told of completion.
// Afterwards it is only marked as cancelled and told to stop, and it completes later through
// checkForCompletion.
void TRAKPrintJob::cancel()
{
    // A finished job, or one already being cancelled, ends only once.
    if (m_completed || m_cancelled)
        return;
    if (m_processing && m_didStartJobSending) {
        // Set before either way of stopping, because the SNMP way can fall through to abort()
        // within the same call, and renderingFinished relies on the flag to ignore errors.
        m_cancelled = true;
        if (isCorinDevice())
            performCancelWithSNMP();
        else
            abort();
        clearWarning();
        notifyJobStateChanged({ { GBPrintJobState::ProgressMessageKey, text("cCancelingEllipsis") },
            { GBPrintJobState::IsInCancellingKey, true } });
        return;
    }
    const auto keepAlive = shared_from_this();
    if (!m_didStartJobSending) {
        m_processing = false;
        if (m_printContext) {
            m_printContext->resetStreamsData();
            m_printContext->setDelegate(nullptr);
            m_printContext.reset();
        }
        clearWarning();
        cancelPrinterStateChecking();
    }
    m_cancelled = true;
    m_completed = true;
    m_processing = false;
    // Nothing else will clear these on this path: preparePrintWithContext set them, but no thread
    // or sender was started.
    m_rendering = m_sendingData = false;
    // Unlike in checkForCompletion, the document is already gone when the observers hear of this
    // completion.
    releaseJobData();
    notifyJobCompleted();
}

void TRAKPrintJob::abort()
{
    // The processor is cancelled first so that rendering stops producing data. While it still
    // runs, the context only enters cancel mode, and renderingFinished drops the pending
    // operations afterwards.
    if (m_jobProcessor)
        m_jobProcessor->cancel();
    if (!m_printContext)
        return;
    if (m_rendering)
        m_printContext->enterCancelMode();
    else
        m_printContext->cancelPendingOperations();
}

std::shared_ptr<GBSNMPService> TRAKPrintJob::SNMPService()
{
    if (!m_SNMPService) {
        m_SNMPService = testingSNMPService() ? testingSNMPService() : GBSNMPService::defaultService();
        m_SNMPService->scheduleInRunLoop(platform::RunLoop::current());
    }
    return m_SNMPService;
}

// First of two steps: ask the printer for its current job, then cancel that job if it is ours.
// Whichever step fails, the job is still aborted on this side.
void TRAKPrintJob::performCancelWithSNMP()
{
    // The printer may have stopped before any progress came back.
    if (m_printContext && !m_sentJobNumber)
        m_sentJobNumber = m_printContext->sentJobNumber();
    auto request = SNMPService()->requestForIPAddresses(m_IPAddresses, CurrentJobIdOID);
    scheduleSNMPRequest(request, Action::DidGetCurrentJobId);
}

void TRAKPrintJob::scheduleSNMPRequest(const GBSNMPRequestPtr &request, Action action)
{
    // Stored before scheduling so that the answer finds the step it belongs to. If the request
    // cannot be made or scheduled, the step runs at once with a null response, so the cancel does
    // not get stuck.
    m_action = action;
    if (request) {
        request->setDelegate(this);
        if (SNMPService()->scheduleRequest(request))
            return;
        request->setDelegate(nullptr);
    }
    runAction(nullptr);
}

void TRAKPrintJob::runAction(const GBSNMPResponcePtr &response)
{
    const Action action = m_action;
    // Cleared before the step runs, because didGetCurrentJobId may schedule the next request and
    // store a new action, which clearing afterwards would wipe out.
    m_action = Action::None;
    if (action == Action::DidGetCurrentJobId)
        didGetCurrentJobId(response);
    else
        abort();
}

void TRAKPrintJob::didGetCurrentJobId(const GBSNMPResponcePtr &response)
{
    // Only the job this system sent is cancelled inside the printer: the printer's current job
    // may be someone else's.
    bool ours = false;
    if (response && m_sentJobNumber) {
        bool ok = false;
        const qint64 current = response->value().toLongLong(&ok);
        // The value must be numeric and positive before the unsigned cast, as a negative one would
        // turn into a huge number. With 42 sent, an answer of 42 goes on to the printer-side
        // cancel, while 43 leads to a local abort only.
        ours = ok && current > 0 && quint64(current) == *m_sentJobNumber;
    }
    if (!ours) {
        abort();
        return;
    }
    auto request = SNMPService()->requestSETForIPAddresses(m_IPAddresses, CancelJobOID);
    if (request) {
        // The value is written with the type the printer used in its own answer. Both response and
        // m_sentJobNumber are known to be set here, since ours could not be true otherwise.
        request->setType(response->valueType());
        request->setValue(QVariant(qint64(*m_sentJobNumber)));
    }
    scheduleSNMPRequest(request, Action::DidFinishSNMPCanceling);
}

void TRAKPrintJob::SNMPRequest(const std::shared_ptr<GBSNMPRequestBase> &, const GBSNMPResponcePtr &responce)
{
    runAction(responce);
}

void TRAKPrintJob::SNMPRequestTimeoutDidExpire(const std::shared_ptr<GBSNMPRequestBase> &)
{
    // A timeout counts as a null response, which leads to abort() in either step.
    runAction(nullptr);
}
