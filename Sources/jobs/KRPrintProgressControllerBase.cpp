/*
 * Runs one print request through a KRPrintJobProcessor and turns its reports into status text,
 * warnings, errors and a final result for the delegate. Presenting must come before start(),
 * because that is when this object becomes the processor's delegate; reporting the result cuts the
 * link again. Errors and warnings that arrive while the app is in the background are stored and
 * shown when the processor is restored. The alert helpers track one stop question, one error and
 * one warning, and takeAlertAnswer() maps a closed alert to its meaning.
 */
#include "KRPrintProgressControllerBase.h"
#include "KRAlertController.h"

#include "GBPrintJob.h"
#include "GBPrintJobState.h"
#include "GBPrinterKinds.h"
#include "KRPrintJobHistoryManager.h"
#include "KRMSVPrintJob.h"

#include "foundation/KRFile.h"
#include "foundation/KRGATracker.h"
#include "foundation/MPBackgroundTaskManager.h"
#include "platform/Bundle.h"
#include "platform/FileManager.h"
#include "platform/ui/View.h"

namespace {

// The failed finish planned on return from the background is filed under this key, so that a new
// suspension or a stored error can cancel it.
const QString kDelayedFailureFinishKey = QStringLiteral("notifyDidFinishSuccessfully:NO");

QString printProgressText(const char *key)
{
    return platform::localizedString(QLatin1String(key));
}

QString fileSizeBucket(quint64 size)
{
    // Each limit belongs to the bucket above it: exactly 5 MiB gives "5-10", and 25 MiB or more
    // gives "25".
    constexpr quint64 MiB = 1024 * 1024;
    if (size < MiB)
        return QStringLiteral("1");
    if (size < 5 * MiB)
        return QStringLiteral("1-5");
    if (size < 10 * MiB)
        return QStringLiteral("5-10");
    if (size < 25 * MiB)
        return QStringLiteral("10-25");
    return QStringLiteral("25");
}

} // namespace

KRPrintProgressControllerBase::KRPrintProgressControllerBase(
    const QList<KRDocumentInfoBindingPtr> &documentInfos, const GBPrintInfo::Ptr &printInfo)
    : KRPrintProgressController(documentInfos, printInfo)
    , m_printJobProcessor(std::make_shared<KRPrintJobProcessor>(documentInfos, printInfo))
{
    // The parameter hides the method of the same name, hence the explicit this.
    const auto infos = this->documentInfos();
    if (infos.size() == 1) {
        // A null document or one without a title falls back to the one-photo text.
        const QString title = infos.first() ? infos.first()->title() : QString();
        m_title = title.isEmpty() ? printProgressText("cOnePhoto") : title;
    } else {
        // Three photos give the photo text with 3; one other document among them switches to the
        // document text.
        m_title = printProgressText(isPrintingOnlyPhotos() ? "cNumberPhotos" : "cNumberDocuments").arg(infos.size());
    }
}

KRPrintProgressControllerBase::~KRPrintProgressControllerBase()
{
    // Scheduled calls hold a plain pointer to this object, and the processor is shared and may
    // outlive it, so both links are cut here.
    cancelAllDelayedCalls();
    if (m_printJobProcessor && m_printJobProcessor->delegate() == this)
        m_printJobProcessor->setDelegate(nullptr);
    if (m_crossPromoManager)
        m_crossPromoManager->stopPromoSelection();
}

QList<KRDocumentInfoBindingPtr> KRPrintProgressControllerBase::documentInfos() const
{
    return m_printJobProcessor->documentInfos();
}

bool KRPrintProgressControllerBase::isPrintingOnlyPhotos() const
{
    const auto infos = documentInfos();
    // A null entry counts as not a photo, and an empty list counts as only photos.
    return std::all_of(infos.cbegin(), infos.cend(),
        [](const KRDocumentInfoBindingPtr &info) { return info && info->isImageDocumentInfo(); });
}

void KRPrintProgressControllerBase::presentAnimated(bool animated, std::function<void()> completion)
{
    // Set at each presentation, because willBeDissmissed() clears it when a result is reported.
    m_printJobProcessor->setDelegate(this);
    KRPrintProgressController::presentAnimated(animated, std::move(completion));
}

void KRPrintProgressControllerBase::presentAnimated(
    bool animated, platform::ui::ViewController *fromController, std::function<void()> completion)
{
    m_printJobProcessor->setDelegate(this);
    KRPrintProgressController::presentAnimated(animated, fromController, std::move(completion));
}

void KRPrintProgressControllerBase::dismissAnimated(bool animated, std::function<void()> completion)
{
    KRPrintProgressController::dismissAnimated(animated, std::move(completion));
    // A failed finish still waiting would otherwise reach the delegate after the dismissal.
    cancelAllDelayedCalls();
}

void KRPrintProgressControllerBase::viewWillAppear(bool animated)
{
    Q_UNUSED(animated);
    trackScreen(QStringLiteral("/printing"));
}

void KRPrintProgressControllerBase::start()
{
    // Reset because retry() runs this again: a stale completed flag would make the next retry skip
    // the stop, and a stale cancel flag would end up in the next result.
    m_printingCompleted = false;
    m_printingIsCanceled = false;
    if (KRCrossPromoManagerBinding *manager = crossPromoManager())
        manager->selectCrossPromo();
    m_printJobProcessor->start();
}

void KRPrintProgressControllerBase::stop()
{
    notifyWillStop();
    m_printJobProcessor->stop();
}

void KRPrintProgressControllerBase::retry()
{
    // The delegate may release this object during notifyWillStop(), and start() still has to run
    // on it.
    const auto keep = weak_from_this().lock();
    // A completed run has nothing left to stop.
    if (!m_printingCompleted) {
        notifyWillStop();
        // Set just around stop(), so that states and status texts reported from inside it are
        // dropped; the cancelled state would otherwise mark the whole request as cancelled by the
        // user.
        m_stoppingForRetry = true;
        m_printJobProcessor->stop();
        m_stoppingForRetry = false;
    }
    start();
}

void KRPrintProgressControllerBase::didResolveWarning()
{
    // Must come before resolving, so that the job going on already finds the mismatch accepted.
    if (m_warningInfo && m_warningInfo->warningType() == GBPrintJobState::SettingsMismatchWarning)
        m_printJobProcessor->setShouldIgnoreSettingsMismatch(true);
    m_printJobProcessor->resolvePrintJobWarning();
}

KRPrintJobHistoryJobPtr KRPrintProgressControllerBase::historyJobToShow() const
{
    // Only the last finished job counts. No finished job, another kind of job, or a release
    // without a code all give null.
    const auto finished = m_printJobProcessor->finishedPrintJobs();
    if (finished.isEmpty() || !finished.last())
        return nullptr;
    const auto &job = finished.last();
    const auto *locationJob = dynamic_cast<const KRMSVPrintJob *>(job.get());
    const auto sdkJob = locationJob ? locationJob->job() : nullptr;
    // A job released with a code: the code itself may come only once the location has the job.
    if (!sdkJob || sdkJob->releaseTypeId() != OVJob::ReleaseTypeReleaseCode)
        return nullptr;
    // The record returned is the history's own, found by the ID the job was filed under; null if
    // the history no longer holds it.
    const QString historyID = job->historyJobID();
    for (const auto &record : KRPrintJobHistoryManager::defaultManager().jobs()) {
        if (record && record->jobID() == historyID)
            return record;
    }
    return nullptr;
}

quint64 KRPrintProgressControllerBase::numberOfPrintedDocumentsForCrossPromoManager(KRCrossPromoManagerBinding *manager)
{
    Q_UNUSED(manager);
    return quint64(documentInfos().size());
}

void KRPrintProgressControllerBase::notifyWillStart()
{
    // The local reference keeps this object alive should the delegate release it. Unlike
    // shared_from_this(), locking the weak pointer gives null instead of throwing when no shared
    // pointer owns the object.
    const auto keep = weak_from_this().lock();
    if (KRPrintProgressControllerDelegate *d = delegate())
        d->printProgressControllerWillStart(this);
}

void KRPrintProgressControllerBase::notifyWillStop()
{
    const auto keep = weak_from_this().lock();
    if (KRPrintProgressControllerDelegate *d = delegate())
        d->printProgressControllerWillStop(this);
}

void KRPrintProgressControllerBase::notifyDidFinishSuccessfully(bool success)
{
    // The processor is silenced first, so no late report can follow the result.
    willBeDissmissed();
    notifyDidFinishWithResult({
        { KRPrintJobProgressFinishingResultInfo::SuccessKey, success },
        { KRPrintJobProgressFinishingResultInfo::CancelKey, m_printingIsCanceled },
        { KRPrintJobProgressFinishingResultInfo::PageNumberKey, m_printJobProcessor->printPageCount() },
    });
}

void KRPrintProgressControllerBase::notifyDidFinishWithResult(const QVariantMap &result)
{
    const auto keep = weak_from_this().lock();
    // The promo panel leaves the screen before the delegate hears of the end and begins its
    // dismissal.
    if (m_crossPromoController) {
        if (platform::ui::View *view = m_crossPromoController->view())
            view->removeFromSuperview();
        m_crossPromoController.reset();
    }
    if (KRPrintProgressControllerDelegate *d = delegate())
        d->printProgressControllerDidFinish(this, result);
}

void KRPrintProgressControllerBase::willBeDissmissed()
{
    m_printJobProcessor->setDelegate(nullptr);
}

// States are sorted by rank: completion first, then a warning. Any other state means the job is
// running, so whatever warning or error was on show is taken down.
void KRPrintProgressControllerBase::updateWithJobState(const QVariantMap &state)
{
    if (state.value(GBPrintJobState::IsCompletedKey).toBool()) {
        // Set before any error is shown, because showErrorIfNeededWithTitle() uses it to decide
        // whether processing goes on.
        m_printingCompleted = true;
        m_warningInfo.reset();
        hideWarning();
        // Tested before the error, so a cancelled job that also carries one shows no failure.
        if (state.value(GBPrintJobState::IsCancelledKey).toBool()) {
            cancelPrinting();
            return;
        }
        const platform::ErrorPtr error = GBPrintJobState::errorInfo(state);
        // Success shows nothing here; its text comes with printJobProcessorDidFinish().
        if (!error)
            return;
        // This has to read processing() before showErrorIfNeededWithTitle() below switches it off.
        if (m_printJobProcessor->processing())
            trackScreen(
                generateGANURLWithBaseURLString(QStringLiteral("/printing/error-could-not-complete-job"), false));
        // The domain is tested with the code, since the same number from another domain is a
        // different error and takes the general text.
        if (error->domain() == platform::Error::POSIXDomain && error->code() == 32) {
            showErrorIfNeededWithTitle(printProgressText("cOops"), printProgressText("cPrintJobErrorPrinterOffline"),
                printProgressText("cRetry"));
            trackScreen(QStringLiteral("/printing/error-printer-offline"));
        } else {
            showErrorIfNeededWithTitle(
                printProgressText("cOops"), printProgressText("cWeCouldntCompleteJob"), printProgressText("cRetry"));
        }
        return;
    }
    if (state.contains(GBPrintJobState::WarningMessageKey)) {
        showWarningWithJobState(state);
        return;
    }
    hideWarning();
    hideError();
    // Forgotten entirely, so the same warning coming back later counts as new and is shown again.
    m_warningInfo.reset();
}

void KRPrintProgressControllerBase::showWarningWithJobState(const QVariantMap &state)
{
    const QString defaultTitle = printProgressText("cWeFoundAnErrorTitle");
    QString title = state.value(GBPrintJobState::WarningTitleKey).toString();
    if (title.isEmpty())
        title = defaultTitle;
    const QString message = state.value(GBPrintJobState::WarningMessageKey).toString();
    const int type = state.value(GBPrintJobState::WarningTypeKey).toInt();
    // This type is handled as an error and never becomes the stored warning.
    if (type == GBPrintJobState::ProblemWhileSendingWarning) {
        showErrorIfNeededWithTitle(title, message, printProgressText("cRetry"));
        return;
    }
    auto info = KRPrintProgressWarningInfo::printProgressWarningInfoWithTitle(title, message);
    info->setWarningType(type);
    // A job can repeat its state; an equal warning must neither be shown nor tracked again. The
    // button titles are not set yet, but they follow from the type.
    if (m_warningInfo && m_warningInfo->isEqual(*info))
        return;
    info->setCancelTitle(printProgressText("cCancel"));
    switch (type) {
    case GBPrintJobState::SettingsMismatchWarning:
        info->setActionTitle(printProgressText("cPrintAnyway"));
        break;
    case GBPrintJobState::ClearableProblemWhileSendingWarning:
        info->setActionTitle(printProgressText("cContinue"));
        break;
    default:
        info->setActionTitle(printProgressText("cRetry"));
        break;
    }
    // In the background the warning is only stored, and printJobProcessorWillBeRestored() shows it
    // later.
    if (!isApplicationInBackground())
        showWarningWithWarningInfo(info);
    // Stored in both cases, as the next state is compared with it.
    m_warningInfo = info;
    if (title == defaultTitle)
        trackScreen(generateGANURLWithBaseURLString(QStringLiteral("/printing/error-take-look-printer"), false));
}

void KRPrintProgressControllerBase::showErrorIfNeededWithTitle(
    const QString &title, const QString &message, const QString &actionButtonTitle)
{
    hideWarning();
    // Without print info, or with a printer that is not a GBPrinter, this is null and the Wi-Fi
    // tracking is skipped.
    const GBPrinter::Ptr printer = m_printJobProcessor->printInfo()
        ? std::dynamic_pointer_cast<GBPrinter>(m_printJobProcessor->printInfo()->printer())
        : nullptr;
    // Asked before setProcessing() below changes the answer.
    if (m_printJobProcessor->processing() && printer && GBPrinterKinds::isWiFiPrinter(*printer))
        trackScreen(QStringLiteral("/printing/error-wifi-print"));
    // An error that ends the job ends processing; one in a running request waits for the user.
    m_printJobProcessor->setProcessing(!m_printingCompleted);
    if (isApplicationInBackground()) {
        // Only the newest error is kept for the return. Null strings are left out and read back as
        // empty ones.
        m_errorInfo.clear();
        if (!title.isNull())
            m_errorInfo.insert(QStringLiteral("title"), title);
        if (!message.isNull())
            m_errorInfo.insert(QStringLiteral("message"), message);
        if (!actionButtonTitle.isNull())
            m_errorInfo.insert(QStringLiteral("actionTitle"), actionButtonTitle);
        // The stored error will be shown on return, so a silent failed finish must not end the
        // screen first.
        cancelDelayedCalls(kDelayedFailureFinishKey);
        return;
    }
    // The earlier error goes first, so the newest one is on show.
    hideError();
    showErrorWithTitle(title, message, actionButtonTitle);
}

QString KRPrintProgressControllerBase::generateGANURLWithBaseURLString(const QString &base, bool renderingDidFail) const
{
    const auto infos = documentInfos();
    KRDocumentInfoBindingPtr document;
    // Details are given only when one document can be meant: a single-document run, a list of one,
    // or a rendering failure, which concerns the current document. An index outside the list gives
    // null, and then only renderfail is reported.
    if (m_printJobProcessor->isSingleDocumentPrinting() || infos.size() == 1 || renderingDidFail)
        document = infos.value(qsizetype(m_printJobProcessor->currentDocumentIndex()));

    QStringList parameters;
    if (document) {
        // Web content comes first, then the type's own extension; an image without an extension is
        // reported as png. A web document with no MIME type and no file gives
        // "?filetype=html&renderfail=N" after the base.
        if (document->isWebContentUTI())
            parameters << QStringLiteral("filetype=html");
        else if (const QString extension = document->UTIFileNameExtension(); !extension.isEmpty())
            parameters << QStringLiteral("filetype=") + extension;
        else if (document->isImageDocumentInfo())
            parameters << QStringLiteral("filetype=png");
    }
    parameters << QStringLiteral("renderfail=") + (renderingDidFail ? QLatin1Char('Y') : QLatin1Char('N'));
    if (document) {
        if (const QString mime = document->MIMEType(); !mime.isEmpty())
            parameters << QStringLiteral("mmtype=") + mime;
        if (const auto file = document->file()) {
            // Missing attributes end as an invalid value, so the size is left out instead of being
            // counted as zero. A file of 3 MiB gives "size=1-5".
            const QVariant size = file->fileAttributes().value_or(QVariantMap()).value(platform::FileManager::FileSize);
            if (size.isValid())
                parameters << QStringLiteral("size=") + fileSizeBucket(size.toULongLong());
        }
    }
    return base + QLatin1Char('?') + parameters.join(QLatin1Char('&'));
}

void KRPrintProgressControllerBase::printJobProcessorWillStart(KRPrintJobProcessor *processor)
{
    Q_UNUSED(processor);
    notifyWillStart();
}

void KRPrintProgressControllerBase::printJobProcessorWillStartDocumentsLoading(KRPrintJobProcessor *processor)
{
    Q_UNUSED(processor);
    willStartDocumentsLoading();
}

void KRPrintProgressControllerBase::printJobProcessorWillStartPrinting(KRPrintJobProcessor *processor)
{
    Q_UNUSED(processor);
    willStartPrinting();
}

void KRPrintProgressControllerBase::printJobProcessorDidUpdateState(
    KRPrintJobProcessor *processor, const QVariantMap &state)
{
    Q_UNUSED(processor);
    // The cancellation of a run stopped for a retry; the processor hears no later state of
    // that run's jobs once the new run starts.
    if (m_stoppingForRetry)
        return;
    updateWithJobState(state);
}

void KRPrintProgressControllerBase::printJobProcessorDidUpdateStatus(
    KRPrintJobProcessor *processor, const QString &status, std::optional<double> progress)
{
    Q_UNUSED(processor);
    if (m_stoppingForRetry)
        return;
    // A status without progress goes to the overload without a number, so a missing value is not
    // taken for zero.
    if (progress)
        updateWithStatus(status, *progress);
    else
        updateWithStatus(status);
}

void KRPrintProgressControllerBase::printJobProcessorDidFailWithError(
    KRPrintJobProcessor *processor, const platform::ErrorPtr &error)
{
    Q_UNUSED(processor);
    // A rendering failure makes the tracked path name the current document even when several are
    // printed.
    const bool renderingDidFail
        = error && error->domain() == KRDocumentManagerBinding::ErrorDomain && error->code() == -1;
    trackScreen(
        generateGANURLWithBaseURLString(QStringLiteral("/printing/error-could-not-complete-job"), renderingDidFail));
    // A null error still shows the alert, with an empty message.
    showErrorIfNeededWithTitle(
        printProgressText("cOops"), error ? error->localizedDescription() : QString(), printProgressText("cRetry"));
}

void KRPrintProgressControllerBase::printJobProcessorDidFinish(KRPrintJobProcessor *processor, bool successfully)
{
    Q_UNUSED(processor);
    // NO comes only for a request without documents; failures arrive as job states and errors.
    Q_UNUSED(successfully);
    const GBPrinter::Ptr printer = m_printJobProcessor->printInfo()
        ? std::dynamic_pointer_cast<GBPrinter>(m_printJobProcessor->printInfo()->printer())
        : nullptr;
    const bool location = printer && GBPrinterKinds::isMSVPrinter(*printer);
    // Location printers are told as "sent", others as "printed": three photos for a location use
    // cSuccessNumberPhotoSent with 3.
    const char *key = isPrintingOnlyPhotos() ? (location ? "cSuccessNumberPhotoSent" : "cSuccessNumberPhotoPrinted")
                                             : (location ? "cSuccessNumberDocsSent" : "cSuccessNumberDocsPrinted");
    // The full progress and the count are set before finishing begins.
    updateWithStatus(printProgressText(key).arg(documentInfos().size()), 1.0);
    finishPrinting();
}

void KRPrintProgressControllerBase::printJobProcessorWillBeSuspended(KRPrintJobProcessor *processor)
{
    Q_UNUSED(processor);
    // The delegate may release this object in notifyWillStop(), while the processor still has to
    // be stopped.
    const auto keep = weak_from_this().lock();
    // Remembered for the return, where it leads to a failed finish unless an error was stored
    // meanwhile.
    m_printJobProcessorDidFailInBackground = true;
    notifyWillStop();
    m_printJobProcessor->stop();
    // A finish planned at an earlier return is dropped; the next return plans its own.
    cancelDelayedCalls(kDelayedFailureFinishKey);
}

void KRPrintProgressControllerBase::printJobProcessorWillBeRestored(KRPrintJobProcessor *processor)
{
    Q_UNUSED(processor);
    // Only one thing is shown on return, by rank: a stored error, then the failure caused by the
    // suspension, then a warning not yet hidden.
    if (!m_errorInfo.isEmpty()) {
        showErrorWithTitle(m_errorInfo.value(QStringLiteral("title")).toString(),
            m_errorInfo.value(QStringLiteral("message")).toString(),
            m_errorInfo.value(QStringLiteral("actionTitle")).toString());
    } else if (m_printJobProcessorDidFailInBackground) {
        // Delayed, so that another suspension within that time can still cancel it.
        performAfterDelay(
            kDelayedFailureFinishKey, BackgroundFailureFinishDelay, [this] { notifyDidFinishSuccessfully(false); });
    } else if (m_warningInfo && !m_warningInfo->isHidden()) {
        // The local copy keeps the warning alive should showing it change the member. Marking it
        // hidden afterwards stops the next return from showing it again.
        const auto info = m_warningInfo;
        showWarningWithWarningInfo(info);
        info->setHide(true);
    }
    // Cleared on every path, so each suspension is judged by what happened during it.
    m_printJobProcessorDidFailInBackground = false;
    m_errorInfo.clear();
}

void KRPrintProgressControllerBase::hideWarning()
{
    // Only marks the record, so a return from the background passes over it; it stays available
    // for comparison with the next state.
    if (m_warningInfo)
        m_warningInfo->setHide(true);
}

void KRPrintProgressControllerBase::cancelPrinting()
{
    // Only remembered for the result's cancel entry; the processor is not stopped here.
    m_printingIsCanceled = true;
}

void KRPrintProgressControllerBase::setupCrossPromoController(const KRCrossPromoViewControllerBindingPtr &controller)
{
    // A replaced panel takes its view along; setting the same panel again leaves its view where it
    // is.
    if (m_crossPromoController && m_crossPromoController != controller) {
        if (platform::ui::View *view = m_crossPromoController->view())
            view->removeFromSuperview();
    }
    m_crossPromoController = controller;
}

bool KRPrintProgressControllerBase::isApplicationInBackground() const
{
    const MPBackgroundTaskManager *manager = MPBackgroundTaskManager::sharedManager();
    // Without a manager the app counts as being in the foreground.
    return manager && manager->isInBackground();
}

KRCrossPromoManagerBinding *KRPrintProgressControllerBase::crossPromoManager()
{
    // A flag of its own, because create() may give null and must not be asked again at every call.
    // Making the manager on first use also matters: in the constructor weak_from_this() is still
    // empty, and the callback would ignore every panel.
    if (!m_crossPromoManagerMade) {
        m_crossPromoManagerMade = true;
        const GBPrinter::Ptr printer = m_printJobProcessor->printInfo()
            ? std::dynamic_pointer_cast<GBPrinter>(m_printJobProcessor->printInfo()->printer())
            : nullptr;
        const std::weak_ptr<KRPrintProgressController> weakSelf = weak_from_this();
        m_crossPromoManager = KRCrossPromoManagerBinding::create(
            printer, [this, weakSelf](KRCrossPromoManagerBinding *, const KRCrossPromoViewControllerBindingPtr &panel) {
                // The plain this in the closure is used only once the weak reference has been
                // locked.
                if (const auto self = weakSelf.lock())
                    setupCrossPromoController(panel);
            });
        if (m_crossPromoManager)
            m_crossPromoManager->setDataSource(this);
    }
    return m_crossPromoManager.get();
}

QString KRPrintProgressControllerBase::delayedFailureFinishKey()
{
    return kDelayedFailureFinishKey;
}

void KRPrintProgressControllerBase::performAfterDelay(
    const QString &key, std::chrono::milliseconds delay, std::function<void()> work)
{
    // The closure needs its own timer id, which is known only after schedule() has returned, so
    // both share a box that is filled afterwards.
    auto id = std::make_shared<platform::Scheduler::TimerId>(0);
    *id = platform::Scheduler::current().schedule(delay, &m_delayContext, [this, key, id, work = std::move(work)] {
        // The entry goes first, so the work may plan or cancel calls under the same key without
        // meeting its own spent timer.
        m_delayedCalls.remove(key, *id);
        // The work may report to the delegate, which can release this object before it returns.
        const auto keep = weak_from_this().lock();
        work();
    });
    m_delayedCalls.insert(key, *id);
}

void KRPrintProgressControllerBase::cancelDelayedCalls(const QString &key)
{
    // One key can hold several timers, and each has to be cancelled.
    for (const auto id : m_delayedCalls.values(key))
        platform::Scheduler::current().cancel(id);
    m_delayedCalls.remove(key);
}

void KRPrintProgressControllerBase::cancelAllDelayedCalls()
{
    // The const view keeps the loop from detaching, and so copying, the shared Qt container.
    for (const auto id : std::as_const(m_delayedCalls))
        platform::Scheduler::current().cancel(id);
    m_delayedCalls.clear();
}

void KRPrintProgressControllerBase::trackScreen(const QString &path) const
{
    KRGATracker::trackScreen(path);
}

platform::ui::AlertView *KRPrintProgressControllerBase::makeAlert(platform::ui::AlertViewDelegate *delegate,
    const QString &title, const QString &message, const QString &cancel, const QString &other)
{
    // An empty action title gives an alert with the cancel button alone, not a blank second
    // button.
    return new KRDismissableAlertView(
        title, message, delegate, cancel, other.isEmpty() ? QStringList() : QStringList { other });
}

void KRPrintProgressControllerBase::detach(QPointer<platform::ui::AlertView> &alert, bool dismiss)
{
    if (!alert)
        return;
    platform::ui::AlertView *open = alert;
    // The member and the alert's delegate are cleared before the dismissal, so closing an alert
    // from code is not taken for the user's answer.
    alert.clear();
    open->setDelegate(nullptr);
    if (dismiss)
        open->dismissWithClickedButtonIndex(open->cancelButtonIndex(), false);
}

void KRPrintProgressControllerBase::showStopJobAlert(platform::ui::AlertViewDelegate *delegate)
{
    // Tracked at every request, even when the question is already open.
    KRGATracker::trackScreen(QStringLiteral("/printing/stop-printing"));
    if (m_stopJobAlertView)
        return;
    // "No" is the cancel button, which is why takeAlertAnswer() reads cancel as declining to stop.
    m_stopJobAlertView = makeAlert(delegate, printProgressText("cStopPrinting"),
        printProgressText("cAreYouSureYouWantToStopPrinting"), printProgressText("cNo"), printProgressText("cYes"));
    static_cast<KRDismissableAlertView *>(m_stopJobAlertView.data())->show();
}

bool KRPrintProgressControllerBase::showErrorAlert(platform::ui::AlertViewDelegate *delegate, const QString &title,
    const QString &message, const QString &actionButtonTitle)
{
    // The error already open stays, and false tells the caller that the new one was not shown.
    if (m_errorAlertView)
        return false;
    // A failed job makes both the stop question and the warning pointless.
    hideStopJob();
    hideWarning();
    // With an action the closing button says cancel; without one it is a lone OK.
    m_errorAlertView = makeAlert(delegate, title, message,
        printProgressText(actionButtonTitle.isEmpty() ? "cOK" : "cCancel"), actionButtonTitle);
    static_cast<KRDismissableAlertView *>(m_errorAlertView.data())->show();
    return true;
}

void KRPrintProgressControllerBase::showWarningAlert(
    platform::ui::AlertViewDelegate *delegate, const KRPrintProgressWarningInfoPtr &info)
{
    // An open error outranks any warning.
    if (!info || m_errorAlertView)
        return;
    // The same warning already on screen is left alone, so it does not close and reopen.
    if (m_warningAlertView && m_warningAlertView->title() == info->title()
        && m_warningAlertView->message() == info->message())
        return;
    detach(m_warningAlertView, true);
    // The stop question is not covered: the warning waits, the newest replacing an older one, and
    // takeAlertAnswer() shows it if the user declines to stop.
    if (m_stopJobAlertView) {
        m_waitingWarning = info;
        return;
    }
    m_warningAlertView = makeAlert(delegate, info->title(), info->message(), info->cancelTitle(), info->actionTitle());
    static_cast<KRDismissableAlertView *>(m_warningAlertView.data())->show();
}

void KRPrintProgressControllerBase::closeWarningAlert()
{
    // Without this, a warning already withdrawn would appear once the stop question is answered.
    m_waitingWarning.reset();
    detach(m_warningAlertView, true);
}

void KRPrintProgressControllerBase::closeAllAlerts()
{
    m_waitingWarning.reset();
    detach(m_stopJobAlertView, true);
    detach(m_errorAlertView, true);
    detach(m_warningAlertView, true);
}

// An alert is forgotten as soon as it is matched, so a second call for it gives None, as does an
// alert that is not one of the three.
KRPrintProgressControllerBase::AlertAnswer KRPrintProgressControllerBase::takeAlertAnswer(
    platform::ui::AlertView *alert, int buttonIndex)
{
    const bool cancel = buttonIndex == alert->cancelButtonIndex();
    if (alert == m_stopJobAlertView) {
        // Cleared before the waiting warning is shown, since showWarningAlert() would otherwise
        // find the question still open and put the warning back in the queue.
        m_stopJobAlertView.clear();
        if (cancel) {
            if (const auto waiting = std::exchange(m_waitingWarning, nullptr))
                showWarningWithWarningInfo(waiting);
            return AlertAnswer::StopDeclined;
        }
        // Printing is about to stop, so the waiting warning no longer matters.
        m_waitingWarning.reset();
        return AlertAnswer::StopConfirmed;
    }
    if (alert == m_errorAlertView) {
        m_errorAlertView.clear();
        return cancel ? AlertAnswer::ErrorCancelled : AlertAnswer::ErrorAction;
    }
    if (alert == m_warningAlertView) {
        m_warningAlertView.clear();
        return cancel ? AlertAnswer::WarningCancelled : AlertAnswer::WarningAction;
    }
    return AlertAnswer::None;
}
