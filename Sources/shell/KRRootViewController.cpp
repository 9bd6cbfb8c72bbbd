/*
 * Hosts one child controller that fills the view: the welcome flow until it has been finished,
 * then the home screen, with an optional diagnostics consent screen in between. rootController()
 * makes the child on demand, and installRootController() and uninstallRootController() put it in
 * and take it out. m_rootController links them: once it is null, the next install chooses again
 * from the stored skip setting. The class also listens for sign-in failures, which arrive as a
 * notification or a delegate call, and turns those that end the sign-in into a single alert.
 */
#include "KRRootViewController.h"

#include "GBCloudPrintServiceManagerNotifications.h"
#include "KRActivationManagerViewController.h"
#include "KRHomeScreenController.h"

#include "Sources/ui/KRAlertController.h"
#include "Sources/ui/KRApplicationNotificationController.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "Spoolcraft/PrintService/core/GBPrintingEnvironment.h"
#include "foundation/KRGATracker.h"
#include "foundation/KRResetAppDataHandler.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/ui/View.h"

using platform::ui::ViewController;

namespace {

constexpr unsigned RootAllOrientationsMask = 30;
constexpr unsigned RootPortraitMask = 2;

bool rootRunsOnTablet()
{
    return MPUIBuilder::isTablet();
}

} // namespace

KRRootViewController::KRRootViewController() = default;

KRRootViewController::~KRRootViewController()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    KRSignInCenterBinding::defaultCenter().removeDelegate(this);
    // The held block captures this controller, so it is dropped here along with any presentation
    // still waiting. The alert and the welcome screen may live on, so they must lose their
    // delegate too.
    m_appearBlock = nullptr;
    if (m_alertView)
        m_alertView->setDelegate(nullptr);
    if (m_welcomeScreenController)
        m_welcomeScreenController->setDelegate(nullptr);
}

void KRRootViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // From here until viewDidAppear(), a requested presentation is held back instead of carried
    // out.
    m_appeared = false;

    auto &center = platform::NotificationCenter::defaultCenter();
    // Every appearance observes again: drop the last registration first.
    center.removeObserver(this, kGBCloudPrintServiceManagerDidGetOAuthErrorNotification);
    center.addObserver(this, kGBCloudPrintServiceManagerDidGetOAuthErrorNotification,
        [this](const platform::Notification &notification) {
            handleOAuthError(
                notification.userInfo.value(GBCloudPrintServiceManagerOAuthErrorKey).value<platform::ErrorPtr>());
        });
    KRSignInCenterBinding::defaultCenter().addDelegate(this);
    // Set before installRootController(), so that the controllers made there find the builder in
    // place.
    MPUIManager::sharedManager().setDefaultUIBuilder(
        KRUIBuilder::initForDeviceIdiom<KRUIBuilder>(KRUIBuilder::currentDeviceIdiom()));
    GBPrintingEnvironment::environment().startPrintersBrowsing();
    installRootController();
}

void KRRootViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // Must be true before the held block runs: the block calls presentViewController() again,
    // which would otherwise just store the request once more.
    m_appeared = true;
    if (auto block = std::move(m_appearBlock)) {
        // A moved-from function has no defined content, so the member is cleared explicitly to
        // keep the block from running at the next appearance.
        m_appearBlock = nullptr;
        block();
    }
}

void KRRootViewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    m_appeared = false;
}

void KRRootViewController::presentViewController(
    const std::shared_ptr<ViewController> &controller, bool animated, std::function<void()> completion)
{
    // Once on screen, the request goes straight to the base class. Before that there is room for
    // one request: a second one replaces the first, whose completion then never runs.
    if (m_appeared) {
        ViewController::presentViewController(controller, animated, std::move(completion));
        return;
    }
    // Held by the block alone: it goes with this controller.
    m_appearBlock = [this, controller, animated, completion = std::move(completion)]() mutable {
        presentViewController(controller, animated, std::move(completion));
    };
}

std::shared_ptr<ViewController> KRRootViewController::rootController()
{
    // An existing child is returned as it is, so a repeated appearance does not restart the
    // welcome flow or reset the application's data again.
    if (m_rootController)
        return m_rootController;
    if (KRWelcomeScreenController::skipWelcomeScreen()) {
        m_rootController = KRHomeScreenController::homeScreenController();
        m_applicationNotificationController
            = std::make_unique<KRApplicationNotificationController>(rootRunsOnTablet() ? nullptr : m_rootController);
    } else {
        m_welcomeScreenController = KRWelcomeScreenController::welcomeScreenController();
        m_welcomeScreenController->setShouldShowSignInButton(true);
        m_welcomeScreenController->setDelegate(this);
        // On a phone the welcome screen sits inside a navigation controller, so the root and
        // m_welcomeScreenController are different objects; on a tablet they are the same.
        if (rootRunsOnTablet())
            m_rootController = m_welcomeScreenController;
        else
            m_rootController = std::make_shared<KRNavigationController>(m_welcomeScreenController);
        // Until the flow has been finished once, every start begins from a clean slate.
        KRResetAppDataHandler::resetAppData();
    }
    if (m_rootController)
        m_rootController->setModalPresentationStyle(ViewController::ModalPresentationStyle::FullScreen);
    return m_rootController;
}

void KRRootViewController::setRootController(std::shared_ptr<ViewController> controller)
{
    m_rootController = std::move(controller);
}

// Runs at each viewWillAppear(), so the child's view may already be in place; the superview test
// below then prevents a second appearance transition.
void KRRootViewController::installRootController()
{
    const auto child = rootController();
    if (!child)
        return;
    platform::ui::View *holder = view();
    addChildViewController(child);
    platform::ui::View *childView = child->view();
    childView->setFrame(holder->bounds());
    childView->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    child->willMoveToParentViewController(this);
    // A child installed while this controller is on screen appears on its own; one installed during
    // this controller's own appearance is carried along by it.
    const bool shown = appearanceState() == AppearanceState::Appeared && childView->superview() != holder;
    if (shown)
        child->beginAppearanceTransition(true, false);
    // The view is added between the two transition calls, so the child hears that it will appear
    // before it is in the hierarchy and that it did appear afterwards.
    holder->addSubview(childView);
    if (shown)
        child->endAppearanceTransition();
    child->didMoveToParentViewController(this);
}

void KRRootViewController::uninstallRootController()
{
    if (const auto child = m_rootController) {
        // isViewLoaded() is asked before view(), so that a view is not created merely to be
        // removed.
        const bool shown = appearanceState() == AppearanceState::Appeared && child->isViewLoaded()
            && child->view()->superview() == view();
        if (shown)
            child->beginAppearanceTransition(false, false);
        if (child->isViewLoaded())
            child->view()->removeFromSuperview();
        if (shown)
            child->endAppearanceTransition();
        child->removeFromParentViewController();
    }
    // Without this, rootController() would return the old child and the next install would put it
    // back.
    m_rootController = nullptr;
}

bool KRRootViewController::dismissWelcomeScreens(KRWelcomeScreenController *)
{
    // Must be stored before the reinstall below: rootController() reads it, and would otherwise
    // build the welcome flow again and reset the application's data.
    KRWelcomeScreenController::setSkipWelcomeScreen(true);
    KRGATracker::trackScreen(QStringLiteral("/welcome/diagnostics"));
    if (rootRunsOnTablet()) {
        // On a tablet the home screen goes in first and the consent screen is presented over it as
        // a sheet; without a consent screen the home screen simply stays.
        uninstallRootController();
        installRootController();
        if (auto consent = KRAppServicesBinding::diagnosticViewControllerWithDelegate(this)) {
            consent->setModalPresentationStyle(ViewController::ModalPresentationStyle::FormSheet);
            if (m_rootController)
                m_rootController->presentViewController(consent, true);
        }
    } else {
        // On a phone the consent screen becomes the root itself. The steps run from the welcome
        // flow to consent, then through diagnosticViewControllerShouldDismiss() to the home
        // screen.
        uninstallRootController();
        if (m_welcomeScreenController) {
            m_welcomeScreenController->setDelegate(nullptr);
            m_welcomeScreenController = nullptr;
        }
        // Without a consent screen the home screen follows at once.
        setRootController(KRAppServicesBinding::diagnosticViewControllerWithDelegate(this));
        installRootController();
    }
    return true;
}

void KRRootViewController::diagnosticViewControllerShouldDismiss(ViewController *)
{
    // On a tablet the home screen is already underneath, so closing the sheet is enough. On a
    // phone the consent screen is the root: removing it clears m_rootController, and the install
    // then makes the home screen because the skip setting is stored.
    if (rootRunsOnTablet()) {
        if (m_rootController)
            m_rootController->dismissViewControllerAnimated(true);
        return;
    }
    uninstallRootController();
    installRootController();
}

void KRRootViewController::handleOAuthError(const platform::ErrorPtr &error)
{
    // The client posts on its own thread: the sign-in state is read on the main thread, and a
    // check that arrives after this controller is gone is dropped with it.
    QMetaObject::invokeMethod(
        this, [this, error] { checkOAuthError(error); }, Qt::QueuedConnection);
}

void KRRootViewController::checkOAuthError(const platform::ErrorPtr &error)
{
    // Nobody is prompted who never signed in.
    if (!error || !KRSignInCenterBinding::defaultCenter().isAuthorized())
        return;
    // Error codes have meaning only within their domain, so the domain is compared before the
    // code.
    if (error->domain() != QLatin1String(KRSignInCenterBinding::ErrorDomain))
        return;
    if (error->code() != KRSignInCenterBinding::TokenExpired && error->code() != KRSignInCenterBinding::TokenInvalid)
        return;
    showActivationExpirationAlert();
}

void KRRootViewController::showActivationExpirationAlert()
{
    // Several requests may fail on the same expired token, yet one alert is enough. The flag is
    // cleared when a new authorization begins, not when the alert is answered, so five failures in
    // a row show one alert.
    if (m_alertPending)
        return;
    m_alertPending = true;
    auto *alert = new KRDismissableAlertView(QString(),
        platform::localizedString(QStringLiteral("cPreviousActivationHasExpired")), this,
        platform::localizedString(QStringLiteral("cCancel")),
        { platform::localizedString(QStringLiteral("cActivate")) });
    // Remembered so that the destructor can detach the alert from this controller.
    m_alertView = alert;
    alert->show();
    KRGATracker::trackScreen(QStringLiteral("/activation/token-expired"));
}

void KRRootViewController::alertViewDidDismissWithButtonIndex(platform::ui::AlertView *alert, int buttonIndex)
{
    // Whatever the answer, the expired sign-in is given up.
    KRSignInCenterBinding::defaultCenter().invalidate();
    // Activation comes after invalidate(), so that it is the old sign-in that is dropped and not
    // the new one. A null alert counts as a cancel.
    if (alert && buttonIndex != alert->cancelButtonIndex())
        if (const auto activation = KRActivationManagerViewController::activationViewController())
            activation->activate();
}

void KRRootViewController::OAuthCenterWillInitiateAuthorization(KRSignInCenterBinding *)
{
    // A new sign-in attempt is under way, so a later expiry may raise the alert again.
    m_alertPending = false;
    m_alertView = nullptr;
}

void KRRootViewController::OAuthCenterDidFail(KRSignInCenterBinding *, const platform::ErrorPtr &error)
{
    // A sign-out that did not complete is the user's to know: they would be signed in again at the
    // next start. The alert only informs; its answer signs nobody out.
    if (error && error->domain() == QLatin1String(KRSignInCenterBinding::ErrorDomain)
        && error->code() == KRSignInCenterBinding::SignOutIncomplete) {
        const auto show = [] {
            auto *alert = new platform::ui::AlertView(QString(),
                platform::localizedString(QStringLiteral("cSignOutIncomplete")), nullptr,
                platform::localizedString(QStringLiteral("cOK")));
            alert->show();
        };
        // The block captures nothing; when queued, this controller is passed only as the context,
        // which moves the call to its thread and drops it if the controller is destroyed first.
        if (platform::isMainThread())
            show();
        else
            QMetaObject::invokeMethod(this, show, Qt::QueuedConnection);
        return;
    }
    // Of the remaining failures only a failed refresh prompts the user. If the same loss is also
    // reported through the notification, m_alertPending keeps it to one alert.
    if (!error || error->domain() != QLatin1String(KRSignInCenterBinding::ErrorDomain)
        || error->code() != KRSignInCenterBinding::RefreshFailed)
        return;
    if (platform::isMainThread())
        showActivationExpirationAlert();
    else
        QMetaObject::invokeMethod(
            this, [this] { showActivationExpirationAlert(); }, Qt::QueuedConnection);
}

bool KRRootViewController::shouldAutorotate() const
{
    // The child decides once there is one; until then tablets rotate and phones do not.
    if (m_rootController)
        return m_rootController->shouldAutorotate();
    return rootRunsOnTablet();
}

unsigned KRRootViewController::supportedInterfaceOrientations() const
{
    // The masks are a fallback for the time before a child exists, after which its own answer is
    // used.
    if (m_rootController)
        return m_rootController->supportedInterfaceOrientations();
    return rootRunsOnTablet() ? RootAllOrientationsMask : RootPortraitMask;
}
