#include "KRWelcomeScreenController.h"

#include "KRSignInCenterBinding.h"
#include "KRiPadWelcomeScreenController.h"
#include "KRiPhoneWelcomeScreenController.h"
#include "MPUIBuilder.h"

#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "platform/ui/View.h"

bool KRWelcomeScreenController::skipWelcomeScreen()
{
    return platform::UserDefaults::standard().boolForKey(QString::fromLatin1(SkipWelcomeScreensKey));
}

void KRWelcomeScreenController::setSkipWelcomeScreen(bool skip)
{
    auto &defaults = platform::UserDefaults::standard();
    const bool ended = skip && !skipWelcomeScreen();
    defaults.setBool(skip, QString::fromLatin1(SkipWelcomeScreensKey));
    defaults.synchronize();
    if (ended)
        platform::NotificationCenter::defaultCenter().postNotificationName(WelcomeScreensDidEndNotification, nullptr);
}

std::shared_ptr<KRWelcomeScreenController> KRWelcomeScreenController::welcomeScreenController()
{
    if (MPUIBuilder::isTablet())
        return std::make_shared<KRiPadWelcomeScreenController>();
    return std::make_shared<KRiPhoneWelcomeScreenController>();
}

KRWelcomeScreenController::KRWelcomeScreenController() = default;
KRWelcomeScreenController::~KRWelcomeScreenController()
{
    if (m_activationController)
        m_activationController->removeDelegate(this);
}

QStringList KRWelcomeScreenController::welcomeViewControllersClasses()
{
    return {};
}

bool KRWelcomeScreenController::notifyDelegateToDismissWelcomeScreens()
{
    return m_delegate && m_delegate->dismissWelcomeScreens(this);
}

KRActivationManagerViewController *KRWelcomeScreenController::activationController()
{
    if (!m_activationController) {
        m_activationController = KRActivationManagerViewController::activationViewController();
        if (m_activationController)
            m_activationController->addDelegate(this);
    }
    return m_activationController.get();
}

void KRWelcomeScreenController::activate()
{
    if (KRActivationManagerViewController *controller = activationController()) {
        // A sign-in closed earlier left the flow's delegates; a new attempt must be heard again.
        controller->addDelegate(this);
        controller->activate();
    }
}

void KRWelcomeScreenController::activationManagerWillClose(KRActivationManagerViewController *controller)
{
    controller->removeDelegate(this);
    if (!KRSignInCenterBinding::defaultCenter().isAuthorized())
        return;
    if (platform::ui::View *view = interactionView())
        view->setUserInteractionEnabled(false);
    const double delay = controller->activationCompletePreferredDelay();
    if (delay > 0) {
        // Dies with the flow.
        platform::Scheduler::current().schedule(
            std::chrono::milliseconds(qRound64(delay * 1000)), this, [this] { endAfterSignIn(); });
        return;
    }
    endWhenSignInCloses(controller);
}

void KRWelcomeScreenController::endWhenSignInCloses(KRActivationManagerViewController *)
{
    endAfterSignIn();
}
