/*
 * Takes the phone's print request from presenting its screen to reporting its result.
 * presentAnimated blurs a picture of the host in the background; presentOver then puts the screen
 * up, and its call to viewWillAppear starts the job once. Status goes out to the current bar,
 * while taps and alert answers come back as delegate calls. finishPrinting swaps in a finished or
 * redirect bar, after which a rate prompt or the job history may come before the result is
 * reported. Callbacks can outlive the controller, so they check a weak reference or are cancelled
 * in the destructor.
 */
#include "KRiPhonePrintProgressController.h"

#include <QtCore/QScopeGuard>

#include "ApplicationAdditions.h"
#include "KRActivityViewController.h"
#include "KRNavigationController.h"
#include "KRAlertController.h"
#include "KRiPhonePrintProgressBars.h"
#include "KRiPhonePrintProgressViewController.h"

#include "foundation/GBSystemVersion.h"
#include "foundation/ImageExtension.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"

using namespace platform::ui;

namespace {

// Keys under which delayed calls can be cancelled. endAfterDelay and the Done button first cancel
// what is pending under the end key, so their own end replaces it.
const QString kPhoneProgressEndKey = QStringLiteral("end");
const QString kPhoneProgressFinishDialogKey = QStringLiteral("showJobFinishDialogIfRequired");

QString phoneProgressText(const char *key)
{
    return platform::localizedString(QLatin1String(key));
}

} // namespace

KRiPhonePrintProgressController::KRiPhonePrintProgressController(
    const QList<KRDocumentInfoBindingPtr> &documentInfos, const GBPrintInfo::Ptr &printInfo)
    : KRPrintProgressControllerBase(documentInfos, printInfo)
    , m_viewController(std::make_shared<KRiPhonePrintProgressViewController>())
{
    m_viewController->setTitle(title());
    // Loads the view now, because setPrintProgressBar below needs the panel that progressHolder()
    // returns.
    m_viewController->view();
    setPrintProgressBar(std::make_shared<KRiPhonePrintProgressBarController>());
}

KRiPhonePrintProgressController::~KRiPhonePrintProgressController()
{
    // The delayed calls capture this, so they have to go before anything else is taken apart.
    cancelAllDelayedCalls();
    if (KRRateApplicationManager *rate = KRRateApplicationManager::sharedRateAppManager())
        rate->setDelegate(nullptr);
    closeAllAlerts();
    // The bar is shared and may outlive the controller; without its delegate it can no longer call
    // back into it.
    if (m_printProgressBar)
        m_printProgressBar->setDelegate(nullptr);
    if (m_jobHistoryHolderController)
        m_jobHistoryHolderController->setDelegate(nullptr);
    // The guarded pointers read null if the views are already gone, for instance after the end of
    // dismissAnimated, so nothing is deleted twice.
    if (m_blurImageView)
        delete m_blurImageView.data();
    if (m_dimmedView)
        delete m_dimmedView.data();
    if (m_viewController->isViewLoaded())
        m_viewController->view()->removeFromSuperview();
}

View *KRiPhonePrintProgressController::progressHolder() const
{
    return m_viewController->progressHolder();
}

ImageView *KRiPhonePrintProgressController::blurImageView() const
{
    return m_blurImageView.data();
}

bool KRiPhonePrintProgressController::isPresented() const
{
    // isViewLoaded() is asked first so that the query does not load the view itself. The screen
    // counts as presented until it leaves its superview, which includes the fade out.
    return m_viewController->isViewLoaded() && m_viewController->view()->superview();
}

QColor KRiPhonePrintProgressController::dimmingBackgroundViewColor()
{
    return QColor::fromRgbF(0, 0, 0, 0.3f);
}

QColor KRiPhonePrintProgressController::defaultBackgroundViewColor()
{
    return Qt::transparent;
}

void KRiPhonePrintProgressController::setPrintProgressBar(const std::shared_ptr<KRPrintProgressHolderController> &bar)
{
    // A null bar is ignored, which lets updateWithStatus and the other display methods use
    // m_printProgressBar without a check.
    if (!bar || bar == m_printProgressBar)
        return;
    if (m_printProgressBar) {
        // The old bar may live on elsewhere; without a delegate, a late tap or countdown in it has
        // no effect here.
        m_printProgressBar->setDelegate(nullptr);
        if (m_printProgressBar->isViewLoaded())
            m_printProgressBar->view()->removeFromSuperview();
    }
    m_printProgressBar = bar;
    // The delegate is set before view() is called, because loading the view of a redirect bar
    // starts its countdown.
    bar->setDelegate(this);
    View *panel = progressHolder();
    bar->view()->setFrame(panel->bounds());
    bar->view()->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    panel->addSubview(bar->view());
}

// Presentation

void KRiPhonePrintProgressController::presentAnimated(bool animated, std::function<void()> completion)
{
    Window *window = ApplicationAdditions::keyNormalWindow();
    // Without a window the presenting controller is null, and the overload below then presents
    // nothing and does not call the completion.
    presentAnimated(animated, window ? window->rootViewController() : nullptr, std::move(completion));
}

void KRiPhonePrintProgressController::presentAnimated(
    bool animated, platform::ui::ViewController *fromController, std::function<void()> completion)
{
    // The base class gets an empty completion, because the real one is called here only after the
    // fade in.
    KRPrintProgressControllerBase::presentAnimated(animated, fromController, {});
    // A second call while the screen is up or on its way is ignored, together with its completion.
    if (isPresented() || isPresentationPending() || !fromController)
        return;
    // The screen comes up over the blurred picture of the presenting screen: the picture is taken
    // here and blurred on the background queue, and the screen presented when it is ready.
    View *host = fromController->view();
    // The member holds the lasting strong reference to the pending presentation, so resetting it,
    // or destroying the controller, calls the presentation off.
    m_pendingPresentation
        = std::make_shared<PendingPresentation>(PendingPresentation { host, animated, std::move(completion) });
    const std::weak_ptr<PendingPresentation> pending = m_pendingPresentation;
    // The picture is taken in the capture list, before the work moves to the background queue;
    // only the blurring happens there. The callbacks use this only after the weak reference could
    // be locked.
    platform::Dispatch::async([this, pending, snapshot = host->snapshotImage()] {
        QImage blurred = GBExtension::applyBlurWithRadius(snapshot, 0.075);
        platform::RunLoop::main()->perform([this, pending, blurred = std::move(blurred)] {
            // Called off, or the screen gone, meanwhile.
            const auto presentation = pending.lock();
            if (!presentation)
                return;
            // Cleared before presenting, so the request no longer counts as pending; the local
            // reference keeps its data until the call is over.
            m_pendingPresentation.reset();
            if (presentation->host)
                presentOver(presentation->host, blurred, presentation->animated, std::move(presentation->completion));
        });
    });
}

void KRiPhonePrintProgressController::presentOver(
    View *host, const QImage &blurred, bool animated, std::function<void()> completion)
{
    // Starting the job can lead the owner to release the controller, so a strong reference holds
    // it until this method returns.
    const auto keep = weak_from_this().lock();
    // Starts the job on the first appearance, before the dimming view exists. A promotion set up
    // by then is held back and shown by showCrossPromoPanel() further down.
    viewWillAppear(animated);
    m_viewController->beginAppearanceTransition(true, animated);

    View *root = m_viewController->view();
    root->setFrame(host->bounds());
    root->setAutoresizingMask(FlexibleWidth | FlexibleHeight);

    // The presenting screen, blurred, at the back.
    auto *blur = new ImageView();
    blur->setImage(blurred);
    blur->setFrame(root->bounds());
    blur->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // Index 0 puts the picture behind everything, and the dimming view goes in at 1, between the
    // picture and the screen's own content.
    root->insertSubview(blur, 0);
    m_blurImageView = blur;

    qreal dimTop = 0;
    if (GBSystemVersion::version() >= 70000) {
        const QRectF statusBar = platform::ui::Application::shared().statusBarFrame();
        if (statusBar.height() > 0) {
            auto *bar = new View(QRectF(0, 0, root->bounds().width(), statusBar.height()));
            bar->setBackgroundColor(QColor::fromRgbF(0.945f, 0.945f, 0.945f));
            bar->setOpaque(true);
            bar->setAutoresizingMask(FlexibleWidth);
            blur->addSubview(bar);
            // The dimming starts below the status bar strip and leaves it at its own colour. With
            // a bar of 20 on a screen 480 high, the dimming view begins at 20 and is 460 high. The
            // strip is a child of the picture and is deleted with it.
            dimTop = statusBar.height();
        }
    }
    auto *dim = new View(QRectF(0, dimTop, root->bounds().width(), root->bounds().height() - dimTop));
    dim->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // Starts transparent so that the animation below can fade it to black at 0.3.
    dim->setBackgroundColor(defaultBackgroundViewColor());
    root->insertSubview(dim, 1);
    m_dimmedView = dim;

    host->addSubview(root);
    // Has to follow the assignment of m_dimmedView, whose frame decides where the promotion goes.
    showCrossPromoPanel();
    const std::weak_ptr<KRPrintProgressController> weakSelf = weak_from_this();
    Animation::animate(
        animated ? 0.2 : 0.0, [dim] { dim->setBackgroundColor(dimmingBackgroundViewColor()); },
        [this, weakSelf, completion = std::move(completion)](bool) {
            // If the controller is gone when the fade ends, nothing of it is touched and the
            // completion is dropped.
            if (!weakSelf.lock())
                return;
            m_viewController->endAppearanceTransition();
            if (completion)
                completion();
        });
}

void KRiPhonePrintProgressController::dismissAnimated(bool animated, std::function<void()> completion)
{
    // The completion is held back from the base class and called here after the fade out.
    KRPrintProgressControllerBase::dismissAnimated(animated, {});
    // Not yet up: the presentation on its way is called off.
    m_pendingPresentation.reset();
    // Nothing is on screen to take down; the completion is not called in this case.
    if (!isPresented())
        return;
    m_viewController->beginAppearanceTransition(false, animated);
    // Guarded, because the controller's destructor may delete these views while the fade is still
    // running.
    QPointer<View> dim = m_dimmedView;
    // The views go away with the screen even when its owner lets it go before the fade ends.
    QPointer<View> root = m_viewController->view();
    QPointer<ImageView> blur = m_blurImageView;
    // This shared reference keeps the screen's controller alive until the fade ends. The animation
    // blocks do not capture this, so they still work after the print controller is destroyed.
    const std::shared_ptr<KRiPhonePrintProgressViewController> screen = m_viewController;
    Animation::animate(
        animated ? 0.2 : 0.0,
        [dim] {
            if (dim)
                dim->setBackgroundColor(defaultBackgroundViewColor());
        },
        [screen, root, blur, dim, completion = std::move(completion)](bool) {
            if (blur)
                delete blur.data();
            if (dim)
                delete dim.data();
            screen->endAppearanceTransition();
            if (root)
                root->removeFromSuperview();
            if (completion)
                completion();
        });
}

void KRiPhonePrintProgressController::viewWillAppear(bool animated)
{
    KRPrintProgressControllerBase::viewWillAppear(animated);
    // The job belongs to the first appearance; showing the screen again must not start a second
    // one. The flag is set before start() so that it already holds for anything start() triggers.
    if (m_printJobStarted)
        return;
    m_printJobStarted = true;
    start();
}

// Display

void KRiPhonePrintProgressController::updateWithStatus(const QString &status)
{
    m_printProgressBar->updateWithStatus(status);
}

void KRiPhonePrintProgressController::updateWithStatus(const QString &status, double progress)
{
    m_printProgressBar->updateWithStatus(status, progress);
}

// The background button is off while documents load and comes on in willStartPrinting(). The stop
// button depends on another flag and is not affected.
void KRiPhonePrintProgressController::willStartDocumentsLoading()
{
    m_printProgressBar->setEnableBackgroundPrint(false);
}

void KRiPhonePrintProgressController::willStartPrinting()
{
    m_printProgressBar->setEnableBackgroundPrint(true);
}

void KRiPhonePrintProgressController::showWarningWithWarningInfo(const KRPrintProgressWarningInfoPtr &info)
{
    showWarningAlert(this, info);
    updateCrossPromoPanelVisibility();
}

void KRiPhonePrintProgressController::hideWarning()
{
    closeWarningAlert();
    KRPrintProgressControllerBase::hideWarning();
    updateCrossPromoPanelVisibility();
}

void KRiPhonePrintProgressController::showErrorWithTitle(
    const QString &title, const QString &message, const QString &actionButtonTitle)
{
    // When no alert was put up, the request is not marked as failed and the promotion stays as it
    // is.
    if (!showErrorAlert(this, title, message, actionButtonTitle))
        return;
    m_failed = true;
    updateCrossPromoPanelVisibility();
}

// m_failed is left set, so closing the alert does not bring the promotion back; only a retry
// clears it.
void KRiPhonePrintProgressController::hideError()
{
    closeErrorAlert();
    updateCrossPromoPanelVisibility();
}

void KRiPhonePrintProgressController::stop()
{
    // Only asks the question. The job is stopped when the answer arrives in
    // alertViewDidDismissWithButtonIndex.
    showStopJobAlert(this);
}

void KRiPhonePrintProgressController::alertViewDidDismissWithButtonIndex(AlertView *alert, int buttonIndex)
{
    // An answer may end the request and release the controller. Because this reference is declared
    // before the scope guard, it is released after the guard has run, so the guard still works on
    // a live object.
    const auto keep = weak_from_this().lock();
    // The promotion comes back once no alert about the job is up.
    const auto showPromotionAfter = qScopeGuard([this] { updateCrossPromoPanelVisibility(); });
    switch (takeAlertAnswer(alert, buttonIndex)) {
    case AlertAnswer::StopConfirmed:
    case AlertAnswer::WarningCancelled:
        // The buttons go off first, so that no further stop or background request comes while the
        // job is being stopped.
        setBarButtonsEnabled(false);
        KRPrintProgressControllerBase::stop();
        break;
    case AlertAnswer::ErrorCancelled:
        if (KRRateApplicationManager *rate = KRRateApplicationManager::sharedRateAppManager())
            rate->resetCounter();
        setBarButtonsEnabled(false);
        // A request still running is stopped in the regular way. After printing has completed
        // there is nothing left to stop, so cancelPrinting() leads straight to the unsuccessful
        // end.
        if (!isPrintingCompleted())
            KRPrintProgressControllerBase::stop();
        else
            cancelPrinting();
        break;
    case AlertAnswer::ErrorAction:
        // Cleared before retry(), so that an error raised during the retry can set it again.
        m_failed = false;
        retry();
        break;
    case AlertAnswer::WarningAction:
        didResolveWarning();
        break;
    case AlertAnswer::StopDeclined:
    case AlertAnswer::None:
        break;
    }
}

void KRiPhonePrintProgressController::setBarButtonsEnabled(bool enabled)
{
    if (m_printProgressBar)
        m_printProgressBar->setButtonsAreEnabled(enabled);
}

// The end

void KRiPhonePrintProgressController::endAfterDelay(std::function<void()> end)
{
    // Cancelling first means that repeated calls leave a single end pending, timed from the last
    // call.
    cancelDelayedCalls(kPhoneProgressEndKey);
    performAfterDelay(kPhoneProgressEndKey, EndDelay, std::move(end));
}

void KRiPhonePrintProgressController::cancelPrinting()
{
    KRPrintProgressControllerBase::cancelPrinting();
    setBarButtonsEnabled(false);
    // Stopped because background time ran out: the return to the foreground reports the end.
    if (printJobProcessorDidFailInBackground())
        return;
    // Under the failure key, so that a suspension or an error in the background cancels it.
    cancelDelayedCalls(delayedFailureFinishKey());
    performAfterDelay(delayedFailureFinishKey(), EndDelay, [this] { notifyDidFinishSuccessfully(false); });
}

void KRiPhonePrintProgressController::finishPrinting()
{
    // A question about stopping has lost its point once the printing is done.
    hideStopJob();
    setBarButtonsEnabled(false);
    // With an action pending, the redirect bar takes over and its countdown decides what comes
    // next, so the finish dialogs wait for printProgressHolderControllerWantToRedirect.
    if (crossPromoController() && crossPromoController()->hasPendingAction()) {
        setPrintProgressBar(std::make_shared<KRiPhonePrintRedirectBarController>());
        return;
    }
    // The final status is read from the old bar before the new one takes its place.
    setPrintProgressBar(std::make_shared<KRiPhonePrintFinishedBarController>(m_printProgressBar->status()));
    showJobFinishDialogIfRequired();
}

// Chooses one follow-up, in this order: the rate prompt, the job history, or the delayed end. The
// first two report the end themselves once they are closed.
void KRiPhonePrintProgressController::showJobFinishDialogIfRequired()
{
    if (KRRateApplicationManager *rate = KRRateApplicationManager::sharedRateAppManager()) {
        // Counted before the question is asked, so that the current print is included.
        rate->incrementCounter();
        if (rate->showRateApplicationDialogIfRequired(this)) {
            ratePromptTookOver();
            return;
        }
    }
    if (historyJobToShow()) {
        presentJobHistoryHolderController();
        return;
    }
    endAfterDelay([this] { notifyDidFinishSuccessfully(true); });
}

// Continues after the rate prompt where showJobFinishDialogIfRequired left off: the history if
// there is a job to show, otherwise the end. Only state 1 brings the thanks; other states go on
// without it.
void KRiPhonePrintProgressController::rateApplicationpManagerDidComplete(KRRateApplicationManager *manager, int state)
{
    if (state == 1) {
        KRGATracker::trackScreen(QStringLiteral("/app-rate/success"));
        KRActivityViewController::showCompletitionViewWithMessage(phoneProgressText("cThanksForYourSupport"));
    }
    if (crossPromoController())
        crossPromoController()->setAvailable(false);
    if (historyJobToShow()) {
        presentJobHistoryHolderController();
        return;
    }
    // The map is the result handed over when the prompt was raised from the return button, so its
    // close flag survives the prompt. An empty map means an ordinary finish.
    const QVariantMap userInfo = manager ? manager->userInfo() : QVariantMap();
    if (!userInfo.isEmpty())
        endAfterDelay([this, userInfo] { notifyDidFinishWithResult(userInfo); });
    else
        endAfterDelay([this] { notifyDidFinishSuccessfully(true); });
}

void KRiPhonePrintProgressController::setupCrossPromoController(const KRCrossPromoViewControllerBindingPtr &controller)
{
    KRPrintProgressControllerBase::setupCrossPromoController(controller);
    // Covers a promotion that arrives when the screen is already up; an earlier one is picked up
    // by presentOver.
    showCrossPromoPanel();
}

void KRiPhonePrintProgressController::showCrossPromoPanel()
{
    // A panel chosen as the request starts waits for the dimmed picture of the presentation.
    const auto controller = crossPromoController();
    View *panel = controller ? controller->view() : nullptr;
    // The last condition makes a repeated call harmless: a panel already on the screen is not laid
    // out or animated again.
    if (!panel || !m_dimmedView || panel->superview() == m_viewController->view())
        return;
    const QRectF dim = m_dimmedView->frame();
    // Covers the dimmed area except for ProgressHolderHeight at the bottom, which is left to the
    // bar.
    panel->setFrame(QRectF(dim.left(), dim.top(), dim.width(), dim.height() - ProgressHolderHeight));
    panel->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    panel->setBackgroundColor(Qt::transparent);
    Animation::performWithoutAnimation([panel] {
        panel->setAlpha(0);
        panel->setTransform(QTransform::fromScale(0.5, 0.5));
    });
    m_viewController->view()->addSubview(panel);
    // Run before the animation, so that a panel arriving while an alert is up stays hidden from
    // the start.
    updateCrossPromoPanelVisibility();
    Animation::animate(0.5, [panel] {
        panel->setAlpha(1);
        panel->setTransform(QTransform());
    });
}

// An alert about the job comes first: the promotion steps aside while one is up, and stays away
// once an error ended the request.
void KRiPhonePrintProgressController::updateCrossPromoPanelVisibility()
{
    const auto controller = crossPromoController();
    View *panel = controller ? controller->view() : nullptr;
    if (!panel)
        return;
    // m_failed and m_ratePromptShown outlast the alerts that set them, while the last two
    // conditions hold only as long as an alert is up.
    panel->setHidden(m_failed || m_ratePromptShown || warningAlertView() || errorAlertView());
}

// One thing at a time over the finished print: the rate prompt, not the promotion under it.
void KRiPhonePrintProgressController::ratePromptTookOver()
{
    // Set before the visibility update below, which reads it.
    m_ratePromptShown = true;
    if (crossPromoController())
        crossPromoController()->setAvailable(false);
    updateCrossPromoPanelVisibility();
}

// Holder wishes

void KRiPhonePrintProgressController::printProgressHolderControllerWantToStop(KRPrintProgressHolderController *)
{
    stop();
}

void KRiPhonePrintProgressController::printProgressHolderControllerWantBackgroundPrint(
    KRPrintProgressHolderController *)
{
    // Reported as a success at once, without waiting for the job to finish.
    notifyDidFinishSuccessfully(true);
}

void KRiPhonePrintProgressController::printProgressHolderControllerWantToHide(KRPrintProgressHolderController *)
{
    // Done takes the place of the end already waiting from showJobFinishDialogIfRequired, so the
    // result is not reported twice. The new end still goes through a delayed call, which lets the
    // button's handler return before the owner reacts.
    cancelDelayedCalls(kPhoneProgressEndKey);
    performAfterDelay(
        kPhoneProgressEndKey, std::chrono::milliseconds(0), [this] { notifyDidFinishSuccessfully(true); });
}

void KRiPhonePrintProgressController::printProgressHolderControllerWantToRedirect(KRPrintProgressHolderController *)
{
    const auto promotion = crossPromoController();
    // With no promotion to open, the request ends like an ordinary successful print.
    if (!promotion) {
        showJobFinishDialogIfRequired();
        return;
    }
    const std::weak_ptr<KRPrintProgressController> weakSelf = weak_from_this();
    promotion->performPendingActionWithCompletion([this, weakSelf] {
        if (!weakSelf.lock())
            return;
        // The finish dialogs wait one second after the action. The call has its own key, so
        // cancelling a pending end does not drop it.
        performAfterDelay(
            kPhoneProgressFinishDialogKey, std::chrono::seconds(1), [this] { showJobFinishDialogIfRequired(); });
    });
}

void KRiPhonePrintProgressController::printProgressHolderControllerWantToClose(KRPrintProgressHolderController *)
{
    // The close flag tells this result apart from a plain success; the page count is read now,
    // while the processor is at hand.
    const QVariantMap result {
        { KRPrintJobProgressFinishingResultInfo::SuccessKey, true },
        { KRPrintJobProgressFinishingResultInfo::CloseKey, true },
        { KRPrintJobProgressFinishingResultInfo::PageNumberKey, printJobProcessor()->printPageCount() },
    };
    if (KRRateApplicationManager *rate = KRRateApplicationManager::sharedRateAppManager()) {
        rate->incrementCounter();
        // The result goes along with the prompt so that rateApplicationpManagerDidComplete can
        // report it afterwards.
        if (rate->showRateApplicationDialogIfRequired(this, result)) {
            ratePromptTookOver();
            return;
        }
    }
    performAfterDelay(
        kPhoneProgressEndKey, std::chrono::milliseconds(0), [this, result] { notifyDidFinishWithResult(result); });
}

// The job details after a release-code print

void KRiPhonePrintProgressController::presentJobHistoryHolderController()
{
    const auto job = historyJobToShow();
    if (!job)
        return;
    // Kept in a member so that its delegate can be cleared when the history closes or when this
    // controller is destroyed.
    m_jobHistoryHolderController = std::make_shared<KRPrintJobHistoryHolderController>(job);
    m_jobHistoryHolderController->setDelegate(this);
    auto navigation = std::make_shared<KRNavigationController>(m_jobHistoryHolderController);
    m_viewController->presentViewController(navigation, true);
}

std::optional<bool> KRiPhonePrintProgressController::printJobHistoryHolderControllertDidFinish(
    KRPrintJobHistoryHolderController *)
{
    const std::weak_ptr<KRPrintProgressController> weakSelf = weak_from_this();
    // Cleared at once, so that the history cannot report its end a second time during the
    // dismissal.
    if (m_jobHistoryHolderController)
        m_jobHistoryHolderController->setDelegate(nullptr);
    m_viewController->dismissViewControllerAnimated(true, [this, weakSelf] {
        if (!weakSelf.lock())
            return;
        // Let go only after the dismissal, because the history is still on screen until then.
        m_jobHistoryHolderController.reset();
        // Blocks the Done button under the history, since the end is reported right below and a
        // tap would report another.
        if (m_printProgressBar && m_printProgressBar->isViewLoaded())
            m_printProgressBar->view()->setUserInteractionEnabled(false);
        notifyDidFinishSuccessfully(true);
    });
    return true;
}
