#pragma once

#include "KRActivationManagerViewController.h"
#include "KRViewController.h"

#include "platform/ui/Button.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>

class KRWelcomeScreenController;

// Who ends the welcome flow. The root controller implements dismissWelcomeScreens and removes the
// flow itself; a presenter that only wants to know implements willDismissWelcomeScreens and the
// flow closes itself.
class KRWelcomeScreenControllerDelegate
{
public:
    virtual ~KRWelcomeScreenControllerDelegate() = default;
    // Answers true when implemented (the flow then does nothing more).
    virtual bool dismissWelcomeScreens(KRWelcomeScreenController *) { return false; }
    // Sent only to a delegate without dismissWelcomeScreens, just before the flow closes itself.
    virtual void willDismissWelcomeScreens(KRWelcomeScreenController *) { }
};

// Sent by a welcome page to the flow that shows it.
class KRWelcomeViewControllerDelegate
{
public:
    virtual ~KRWelcomeViewControllerDelegate() = default;
    virtual void welcomeViewControllerRequiresToLockScreen(platform::ui::ViewController *) { }
    virtual void welcomeViewControllerRequiresToUnLockScreen(platform::ui::ViewController *) { }
    virtual void welcomeViewControllerRequiresWelcomeScreenDismissal(platform::ui::ViewController *) { }
};

// The welcome flow: pages to swipe through, a page control, a skip (done) button and, on first
// launch, a sign-in button. The phone and tablet flows are made by welcomeScreenController(); the
// sign-in and the end it leads to are the same in both.
class KRWelcomeScreenController : public KRViewController, public KRActivationManagerViewControllerDelegate
{
    Q_OBJECT

public:
    // The user-defaults key of the flag set once the flow was finished.
    static constexpr const char *SkipWelcomeScreensKey = "SkipWelcomeScreens";
    // Posted on the main thread when the flag is first set: what waited for the welcome may go on.
    static inline const QString WelcomeScreensDidEndNotification = QStringLiteral("KRWelcomeScreensDidEndNotification");

    // "SkipWelcomeScreens" of the standard user defaults; false when absent.
    static bool skipWelcomeScreen();
    // Stores the flag and writes the defaults at once.
    static void setSkipWelcomeScreen(bool skip);
    // The tablet flow on a pad, otherwise the phone flow.
    static std::shared_ptr<KRWelcomeScreenController> welcomeScreenController();

    KRWelcomeScreenController();
    ~KRWelcomeScreenController() override;

    // The page classes' names in page order; none in the abstract flow.
    virtual QStringList welcomeViewControllersClasses();
    // Sends dismissWelcomeScreens to the delegate; true when it was handled.
    bool notifyDelegateToDismissWelcomeScreens();

    KRWelcomeScreenControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRWelcomeScreenControllerDelegate *delegate) { m_delegate = delegate; }
    bool shouldShowSignInButton() const { return m_shouldShowSignInButton; }
    void setShouldShowSignInButton(bool show) { m_shouldShowSignInButton = show; }

    // The sign-in screens, made on first use with the flow as their delegate.
    KRActivationManagerViewController *activationController();
    // Starts a sign-in (the sign-in button).
    void activate();
    // A sign-in that succeeded ends the flow: after the screens' preferred delay, or once they
    // are gone.
    void activationManagerWillClose(KRActivationManagerViewController *controller) override;

    platform::ui::Button *skipButton() const { return m_skipButton; }
    platform::ui::Button *activationButton() const { return m_activationButton; }

protected:
    // What takes no touches once signed in, while the flow ends.
    virtual platform::ui::View *interactionView() { return view(); }
    // Ends the flow (skip, done, a sign-in): a delegate implementing dismissWelcomeScreens takes
    // it over; otherwise the delegate hears willDismissWelcomeScreens and the flow closes itself.
    void endFlow();
    // How the flow takes itself off the screen.
    virtual void closeFlow() { }
    // Ends the flow after a sign-in.
    virtual void endAfterSignIn() { endFlow(); }
    // Ends the flow when the sign-in screens close without a delay of their own.
    virtual void endWhenSignInCloses(KRActivationManagerViewController *controller);

    // The skip button on the parent, calling the action, and, when asked for and the application
    // has a sign-in flow, the sign-in button. Both are styled by the UI builder; their titles may
    // shrink to half their size to fit.
    void addButtons(platform::ui::View *parent, std::function<void()> skip);
    // "cDone" on the last page, otherwise "cSkip".
    static QString skipButtonTitle(bool lastPage);

private:
    platform::ui::Button *addButton(
        platform::ui::View *parent, const QString &title, std::function<void()> action, int style);

    std::shared_ptr<KRActivationManagerViewController> m_activationController;
    QPointer<platform::ui::Button> m_skipButton;
    QPointer<platform::ui::Button> m_activationButton;
    KRWelcomeScreenControllerDelegate *m_delegate = nullptr;
    bool m_shouldShowSignInButton = false;
};
