/*
 * Runs the sign-in flow by keeping one current step in its view and swapping it when the sign-in
 * center's state changes or a step asks for the other one. The steps are created on demand, cached
 * and reused, and they report back through delegate calls that drive the progress overlays.
 * Signals from the center arrive queued and lead to resetActivationControllerAndClose, which
 * chooses the step and may close the flow. A verification link enters through the shared flow,
 * which hands the code to the code step without being presented. Overlays are replaced rather than
 * reused, so one that is still fading is not changed by the next message.
 */
#include "KROAuth1ActivationManagerViewController.h"

#include "KRCompleteVerificationViewController.h"
#include "KREmailActivationViewController.h"
#include "KRIPadEmailActivationViewController.h"
#include "MPOAuth1Center.h"

#include "Sources/ui/ApplicationAdditions.h"
#include "Sources/ui/KRActivityViewController.h"
#include "Sources/ui/ViewControllerUIAdditions.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/Scheduler.h"

#include <mutex>

using namespace platform::ui;
using platform::localizedString;

namespace {

bool activationFlowOnTablet()
{
    return platform::Device::current().userInterfaceIdiom() == platform::Device::UserInterfaceIdiom::Pad;
}

// Registration happens during static initialisation; the bool exists only to give the lambda
// something to initialise. The factory makes a new flow on each call, while links go to the one
// shared flow.
const bool oauth1ActivationFlowRegistered = [] {
    KRActivationManagerViewController::setActivationViewControllerFactory(
        []() -> std::shared_ptr<KRActivationManagerViewController> {
            return KROAuth1ActivationManagerViewController::create();
        });
    KRActivationManagerViewController::setActivationURLHandler(
        &KROAuth1ActivationManagerViewController::handleActivationWithURLOfSharedFlow);
    return true;
}();

} // namespace

KROAuth1ActivationManagerViewController::KROAuth1ActivationManagerViewController()
{
    setModalPresentationStyle(preferredModalPresentationStyle());
    MPOAuthCenter &center = MPOAuthCenter::defaultCenter();
    // The center may change from any thread; the flow acts on the main thread, a turn later.
    connect(
        &center, &MPOAuthCenter::authorizedChanged, this,
        [this] { resetActivationControllerAndClose(MPOAuthCenter::defaultCenter().isAuthorized()); },
        Qt::QueuedConnection);
    // A change in the need for a code only swaps the step; passing false keeps the flow open.
    connect(
        &center, &MPOAuthCenter::verificationNeededChanged, this, [this] { resetActivationControllerAndClose(false); },
        Qt::QueuedConnection);
}

KROAuth1ActivationManagerViewController::~KROAuth1ActivationManagerViewController()
{
    // The steps are shared objects that may outlive the flow, so their pointers back to it are
    // cleared. The current step is handled separately because setActivationController accepts a
    // step that is in neither cache.
    if (m_activationController)
        m_activationController->setDelegate(nullptr);
    if (m_emailActivationViewController)
        m_emailActivationViewController->setDelegate(nullptr);
    if (m_completeVerificationViewController)
        m_completeVerificationViewController->setDelegate(nullptr);
    // A flow that only its presenter kept goes when it closes, while its completion overlay
    // still has to stay over the window: overlays on screen outlive the flow until their own
    // timed dismissal has run.
    std::vector<std::shared_ptr<KRActivityViewController>> overlays = std::move(m_retiredActivities);
    if (m_activityViewController)
        overlays.push_back(std::move(m_activityViewController));
    for (auto &overlay : overlays) {
        // Overlays that are not on screen are released together with the vector.
        if (!overlay->isViewLoaded() || !overlay->view()->superview())
            continue;
        // With 2.0 and 1.0 seconds the delay is 3000 ms. The empty callback does nothing but own
        // the overlay, which is freed along with it.
        platform::Scheduler::current().schedule(
            std::chrono::milliseconds(qint64((ActivityDismissalDelay + OverlayLingerMargin) * 1000)), nullptr,
            [kept = std::move(overlay)] {});
    }
}

// A shared pointer has to own the flow, because activate presents it through shared_from_this.
std::shared_ptr<KROAuth1ActivationManagerViewController> KROAuth1ActivationManagerViewController::create()
{
    return std::make_shared<KROAuth1ActivationManagerViewController>();
}

KROAuth1ActivationManagerViewController *KROAuth1ActivationManagerViewController::defaultOAuth1ActivationController()
{
    // Kept for the life of the process, like the center it follows.
    static std::once_flag made;
    // The shared pointer itself lives on the heap and is not deleted, so the flow is not destroyed
    // among the other statics at exit.
    static std::shared_ptr<KROAuth1ActivationManagerViewController> *shared = nullptr;
    std::call_once(made, [] { shared = new std::shared_ptr<KROAuth1ActivationManagerViewController>(create()); });
    return shared->get();
}

bool KROAuth1ActivationManagerViewController::handleActivationWithURLOfSharedFlow(const QUrl &url)
{
    return defaultOAuth1ActivationController()->handleActivationWithURL(url);
}

void KROAuth1ActivationManagerViewController::loadView()
{
    KRActivationManagerViewController::loadView();
    view()->setBackgroundColor(Qt::white);
}

void KROAuth1ActivationManagerViewController::viewDidLoad()
{
    KRActivationManagerViewController::viewDidLoad();
    // A step is chosen here only when the view is loaded before one was set. When
    // setActivationController itself triggers the loading, the member is already filled and this
    // is skipped.
    if (!m_activationController)
        resetActivationControllerAndClose(false);
}

KREmailActivationBaseViewController *KROAuth1ActivationManagerViewController::emailActivationViewController()
{
    if (!m_emailActivationViewController) {
        // The device kind is checked only at creation; the cached step then serves for the life of
        // the flow.
        if (activationFlowOnTablet())
            m_emailActivationViewController = std::make_shared<KRIPadEmailActivationViewController>();
        else
            m_emailActivationViewController = std::make_shared<KREmailActivationViewController>();
        m_emailActivationViewController->setDelegate(this);
    }
    return m_emailActivationViewController.get();
}

KRCompleteVerificationBaseViewController *KROAuth1ActivationManagerViewController::completeVerificationViewController()
{
    if (!m_completeVerificationViewController) {
        if (activationFlowOnTablet())
            m_completeVerificationViewController = std::make_shared<KRIPadCompleteVerificationViewController>();
        else
            m_completeVerificationViewController = std::make_shared<KRCompleteVerificationViewController>();
        m_completeVerificationViewController->setDelegate(this);
    }
    return m_completeVerificationViewController.get();
}

// Replaces the current step, taking the old one out completely before the new one is added. A null
// controller leaves the flow without a step. A cached step that is taken out stays alive in its
// own member and can return later as the same object.
void KROAuth1ActivationManagerViewController::setActivationController(
    const std::shared_ptr<KRActivationBaseViewController> &controller)
{
    // Setting the current step again must change nothing, since the state signals often choose the
    // step already shown.
    if (controller == m_activationController)
        return;
    // Steps swapped while the flow is on screen hear that they appear and disappear.
    const bool onScreen
        = appearanceState() == AppearanceState::Appearing || appearanceState() == AppearanceState::Appeared;
    std::shared_ptr<KRActivationBaseViewController> old = std::move(m_activationController);
    if (old) {
        if (onScreen)
            old->beginAppearanceTransition(false, false);
        old->removeFromParentViewController();
        if (old->isViewLoaded())
            old->view()->removeFromSuperview();
        if (onScreen)
            old->endAppearanceTransition();
        // The delegate is cleared only after removal, so a step off screen can no longer drive the
        // flow. It gets the delegate back when it is set again.
        old->setDelegate(nullptr);
        // Let go at the end of this turn: the old step may be in the middle of its own call.
        QMetaObject::invokeMethod(
            this, [old] {}, Qt::QueuedConnection);
    }
    // Stored before view() is called below: that call may load the flow's own view, and
    // viewDidLoad would otherwise choose a step in the middle of this one.
    m_activationController = controller;
    if (controller) {
        View *stepView = controller->view();
        stepView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        stepView->setFrame(QRectF(QPointF(0, 0), view()->frame().size()));
        controller->setDelegate(this);
        addChildViewController(controller);
        view()->addSubview(stepView);
        controller->didMoveToParentViewController(this);
        if (onScreen) {
            controller->beginAppearanceTransition(true, false);
            // If the flow is still appearing, the step is only told that its appearance begins;
            // the end is sent here just for a flow that has fully appeared.
            if (appearanceState() == AppearanceState::Appeared)
                controller->endAppearanceTransition();
        }
    }
}

// A pending verification outranks being signed in, so the code step wins if both are set.
// Otherwise the e-mail step is shown, also for a signed-in center, where it serves to activate
// again.
void KROAuth1ActivationManagerViewController::resetActivationControllerAndClose(bool close)
{
    // A call made while another is running is dropped, not postponed, so choosing, closing and
    // tracking happen once per pass.
    if (m_setupLock)
        return;
    m_setupLock = true;
    MPOAuthCenter &center = MPOAuthCenter::defaultCenter();
    QString screenName;
    if (center.isVerificationNeeded()) {
        // The accessor is called to make sure the step exists; the shared member is then passed
        // on, as the accessor returns only a plain pointer.
        completeVerificationViewController();
        setActivationController(m_completeVerificationViewController);
        screenName = QStringLiteral("/activation/code-enter");
    } else {
        emailActivationViewController();
        setActivationController(m_emailActivationViewController);
        if (center.isAuthorized()) {
            // A flow that is covered or not presented stays as it is, even when the center is
            // signed in. Delegates hear of the closing before it starts.
            if (isVisible() && close) {
                notifyWillClose();
                // The class name is required here because the parameter close hides the method.
                KRActivationManagerViewController::close();
            }
            screenName = QStringLiteral("/activation/reactivation");
        } else {
            screenName = QStringLiteral("/activation/email");
        }
    }
    KRGATracker::trackScreen(screenName);
    m_setupLock = false;
}

void KROAuth1ActivationManagerViewController::activate()
{
    // The step is in place before the flow is presented. Passing false lets a signed-in user open
    // the flow without it closing at once.
    resetActivationControllerAndClose(false);
    ViewController *top = ApplicationAdditions::topViewController();
    if (!top)
        return;
    if (activationFlowOnTablet()) {
        // An earlier call may have left the other sheet style behind, so each presentation starts
        // from the preferred one.
        setModalPresentationStyle(preferredModalPresentationStyle());
        top->presentViewController(shared_from_this(), true);
        if (ViewControllerUIAdditions::shouldChangeModalPresentationStyleAfterPresentingController(top, this)) {
            // When the helper asks for it, the style is switched after presenting; starting from
            // FormSheet it becomes PageSheet.
            setModalPresentationStyle(modalPresentationStyle() == ModalPresentationStyle::FormSheet
                    ? ModalPresentationStyle::PageSheet
                    : ModalPresentationStyle::FormSheet);
        }
        return;
    }
    // On a phone, a flow that is already on top only has its step refreshed and is not presented
    // over itself.
    if (top != this)
        top->presentViewController(shared_from_this(), true);
}

bool KROAuth1ActivationManagerViewController::isVisible() const
{
    return ApplicationAdditions::topViewController() == this;
}

void KROAuth1ActivationManagerViewController::notifyWillClose()
{
    notifyDelegatesWillClose();
}

KRActivityViewController *KROAuth1ActivationManagerViewController::activityViewController()
{
    if (!m_activityViewController) {
        m_activityViewController = std::make_shared<KRActivityViewController>();
        m_activityViewController->view();
    }
    return m_activityViewController.get();
}

// The sweep runs first, so the list does not grow with finished overlays. The current overlay
// joins the list only if it is still on screen, and the next message then gets its own.
void KROAuth1ActivationManagerViewController::resetActivityViewController()
{
    // Overlays already gone are let go; one still on screen stays until its own dismissal.
    std::erase_if(m_retiredActivities, [](const std::shared_ptr<KRActivityViewController> &overlay) {
        return !overlay->isViewLoaded() || !overlay->view()->superview();
    });
    if (m_activityViewController && m_activityViewController->isViewLoaded()
        && m_activityViewController->view()->superview())
        m_retiredActivities.push_back(m_activityViewController);
    m_activityViewController.reset();
}

// The member keeps pointing at the overlay after this. The next reset moves it to the retired list
// if it has not yet left the screen.
void KROAuth1ActivationManagerViewController::dismissActivity()
{
    if (m_activityViewController)
        m_activityViewController->dismiss();
}

void KROAuth1ActivationManagerViewController::showEmailWasSentActivityWithAddress(const QString &address)
{
    // The old overlay is given up even if the flow is not on top and no new one follows.
    resetActivityViewController();
    if (!isVisible())
        return;
    KRActivityViewController *overlay = activityViewController();
    overlay->setTitle(localizedString(QStringLiteral("cActivationCodeSent")));
    // The address replaces the placeholder in the localized text.
    overlay->setMessage(localizedString(QStringLiteral("cPleaseCheckEmail")).arg(address));
    overlay->setProcessing(false);
    overlay->show();
    overlay->dismissAfterTimeInterval(ActivityDismissalDelay);
}

// True means that a code was found and passed on, not that it was accepted. A link is refused when
// the center is not waiting for a code or when no code can be read from it.
bool KROAuth1ActivationManagerViewController::handleActivationWithURL(const QUrl &url)
{
    if (!MPOAuthCenter::defaultCenter().isVerificationNeeded())
        return false;
    const QString code = MPOAuthCenter::verificationCodeFromURL(url);
    if (code.isEmpty())
        return false;
    // Set before the code is handed over, because the overlay callbacks read it: the shared flow
    // is not on top, and without the flag they would show no progress.
    m_isURLActivation = true;
    activateWithPINCode(code);
    return true;
}

void KROAuth1ActivationManagerViewController::activateWithPINCode(const QString &code)
{
    resetActivationControllerAndClose(false);
    // The code is used only if the reset above really led to the code step; otherwise it is
    // dropped.
    if (m_activationController && m_activationController == m_completeVerificationViewController) {
        ViewController *top = ApplicationAdditions::topViewController();
        // The flow may be off screen, so the view of the current top screen is passed, or null if
        // there is none.
        m_completeVerificationViewController->initiateVerificationWithPINCode(code, top ? top->view() : nullptr);
    }
}

void KROAuth1ActivationManagerViewController::activationControllerShouldBeClosed(KRActivationBaseViewController *)
{
    // Unlike the automatic closing, this request from a step is followed without checking that the
    // flow is on top.
    notifyWillClose();
    KRActivationManagerViewController::close();
}

void KROAuth1ActivationManagerViewController::completeVerificationControllerIsRequiredByEmailActivationController(
    KREmailActivationBaseViewController *)
{
    // The step's request is followed directly, without consulting the center or tracking a screen.
    completeVerificationViewController();
    setActivationController(m_completeVerificationViewController);
}

void KROAuth1ActivationManagerViewController::emailActivationControllerDidStartEmailSending(
    KREmailActivationBaseViewController *controller)
{
    resetActivityViewController();
    if (!isVisible())
        return;
    KRActivityViewController *overlay = activityViewController();
    overlay->setTitle(localizedString(QStringLiteral("cSendingCode")));
    // The address comes from the step that started the sending, so the overlay names the one the
    // code was asked for.
    overlay->setMessage(localizedString(QStringLiteral("cToThisEmailAddress")).arg(controller->emailAddress()));
    overlay->setProcessing(true);
    overlay->show();
}

void KROAuth1ActivationManagerViewController::emailActivationControllerDidFinishEmailSending(
    KREmailActivationBaseViewController *controller, bool successfully)
{
    // The progress overlay is dismissed in both outcomes. On success the confirmation uses a new
    // overlay, so the two do not share a dismissal; on failure nothing further is shown here.
    dismissActivity();
    if (successfully)
        showEmailWasSentActivityWithAddress(controller->emailAddress());
}

void KROAuth1ActivationManagerViewController::emailActivationControllerIsRequiredByCompleteVerificationController(
    KRCompleteVerificationBaseViewController *)
{
    emailActivationViewController();
    setActivationController(m_emailActivationViewController);
}

void KROAuth1ActivationManagerViewController::completeVerificationControllerDidStartVerification(
    KRCompleteVerificationBaseViewController *)
{
    resetActivityViewController();
    // A verification from a link shows its progress over whatever screen is on top, while a typed
    // code needs the flow itself to be there.
    if (!isVisible() && !m_isURLActivation)
        return;
    KRActivityViewController *overlay = activityViewController();
    overlay->setTitle(localizedString(QStringLiteral("cActivatingEllipsis")));
    overlay->setMessage(QString());
    overlay->setProcessing(true);
    overlay->show();
}

void KROAuth1ActivationManagerViewController::completeVerificationControllerDidFinishVerification(
    KRCompleteVerificationBaseViewController *)
{
    dismissActivity();
}

void KROAuth1ActivationManagerViewController::completeVerificationControllerDidFailVerificationWithError(
    KRCompleteVerificationBaseViewController *, const platform::ErrorPtr &)
{
    dismissActivity();
    // The link attempt ends here, so a later typed code is again tied to the flow being visible.
    m_isURLActivation = false;
}

void KROAuth1ActivationManagerViewController::completeVerificationControllerDidCompleteActivation(
    KRCompleteVerificationBaseViewController *)
{
    // The verification overlay may still be fading, so the completion message gets a fresh one and
    // its own two second dismissal.
    resetActivityViewController();
    KRActivityViewController *overlay = activityViewController();
    overlay->setProcessing(false);
    // This return is taken only when the link flag is already false, so the flag is clear after
    // this method on both paths.
    if (!isVisible() && !m_isURLActivation)
        return;
    overlay->setTitle(localizedString(QStringLiteral("cActivationComplete")));
    overlay->show();
    overlay->dismissAfterTimeInterval(ActivityDismissalDelay);
    m_isURLActivation = false;
}
