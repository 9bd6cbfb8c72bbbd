/*
 * Runs the part of the welcome flow that phone and tablet share: the stored skip flag, the skip
 * and sign-in buttons, and the way to the end. The sign-in button leads to activate(), which opens
 * the sign-in screens; their closing comes back through activationManagerWillClose() and, after a
 * successful sign-in, through endAfterSignIn() to endFlow(). The skip button runs the action its
 * caller gave. The flow is a delegate of the sign-in screens from activationController() until
 * they close, and again from the next activate().
 */
#include "KRWelcomeScreenController.h"

#include "KRSignInCenterBinding.h"
#include "KRUIBuilder.h"
#include "KRiPadWelcomeScreenController.h"
#include "KRiPhoneWelcomeScreenController.h"
#include "MPUIBuilder.h"
#include "MPUIManager.h"

#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

bool KRWelcomeScreenController::skipWelcomeScreen()
{
    return platform::UserDefaults::standard().boolForKey(QString::fromLatin1(SkipWelcomeScreensKey));
}

void KRWelcomeScreenController::setSkipWelcomeScreen(bool skip)
{
    auto &defaults = platform::UserDefaults::standard();
    // Read before the flag is written: afterwards it would equal skip, and a first end could not
    // be told from a repeat. A change from false to true posts the notification; setting true
    // again or setting false posts nothing.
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
    // The sign-in screens are shared and were given a plain pointer to this flow, so they may
    // outlive it and must forget it here.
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
        // When this gives null nothing is kept, and the next call tries again.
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
    // Done for a sign-in that did not succeed too; that case returns just below and leaves the
    // flow open for another try.
    controller->removeDelegate(this);
    if (!KRSignInCenterBinding::defaultCenter().isAuthorized())
        return;
    if (platform::ui::View *view = interactionView())
        view->setUserInteractionEnabled(false);
    // In seconds: 1.5 becomes 1500 milliseconds. Zero or less goes to endWhenSignInCloses()
    // instead, which in this class ends the flow at once.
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

void KRWelcomeScreenController::endFlow()
{
    // The answer decides who closes. On true the delegate has taken over, and neither
    // willDismissWelcomeScreens() nor closeFlow() is called; with no delegate the answer is false
    // and the flow closes itself.
    if (notifyDelegateToDismissWelcomeScreens())
        return;
    if (m_delegate)
        m_delegate->willDismissWelcomeScreens(this);
    closeFlow();
}

void KRWelcomeScreenController::addButtons(platform::ui::View *parent, std::function<void()> skip)
{
    m_skipButton = addButton(
        parent, platform::localizedString(QStringLiteral("cSkip")), std::move(skip), KRUIBuilder::ButtonStyleGrey);
    // Without a sign-in flow in the application there is nothing to offer.
    if (shouldShowSignInButton() && KRActivationManagerViewController::isActivationAvailable())
        m_activationButton = addButton(
            parent, KRSignInCenterBinding::defaultCenter().preferredActivationTitle(), [this] { activate(); },
            KRUIBuilder::ButtonStyleBlue);
}

platform::ui::Button *KRWelcomeScreenController::addButton(
    platform::ui::View *parent, const QString &title, std::function<void()> action, int style)
{
    auto *button = new platform::ui::Button(platform::ui::Button::Type::Custom);
    parent->addSubview(button);
    button->setTitle(title);
    button->addTarget(
        [action = std::move(action)](platform::ui::Control *) { action(); }, platform::ui::Control::TouchUpInside);
    const auto builder = UIBuilderOrPlain(this);
    // The style can be passed on only to a KRUIBuilder; another builder gives its plain setup and
    // the style is dropped.
    if (auto *styled = dynamic_cast<KRUIBuilder *>(builder.get()))
        styled->setupButton(button, style);
    else
        builder->setupButton(button);
    button->titleLabel()->setMinimumScaleFactor(0.5);
    button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    return button;
}

QString KRWelcomeScreenController::skipButtonTitle(bool lastPage)
{
    return platform::localizedString(lastPage ? QStringLiteral("cDone") : QStringLiteral("cSkip"));
}
