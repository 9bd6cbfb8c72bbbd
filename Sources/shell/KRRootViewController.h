#pragma once

#include "KRWelcomeScreenController.h"
#include "KRSignInCenterBinding.h"
#include "Sources/settings/KRAppServicesBinding.h"

#include "platform/Error.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ViewController.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>

class KRApplicationNotificationController;

// The window's root controller. It shows one child at a time, filling its view: the first-launch
// welcome flow, then (on phones) the usage-data consent screen, then the home screen. Each time
// it is about to appear it sets up what every later screen relies on: the cloud sign-in error
// observers, the default UI builder, printer browsing. It asks the user to sign in again when the
// cloud sign-in has expired, and holds back presentations asked of it before it has appeared.
class KRRootViewController : public platform::ui::ViewController,
                             public KRWelcomeScreenControllerDelegate,
                             public KRDiagnosticViewControllerDelegate,
                             public KRSignInCenterBindingDelegate,
                             public platform::ui::AlertViewDelegate
{
    Q_OBJECT

public:
    KRRootViewController();
    ~KRRootViewController() override;

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // Until the view has appeared the presentation waits; a later request replaces a waiting one.
    void presentViewController(const std::shared_ptr<platform::ui::ViewController> &controller, bool animated,
        std::function<void()> completion = {}) override;

    void installRootController();
    void uninstallRootController();
    // The child, built on first read: the home screen once the welcome flow was finished, else the
    // welcome flow (and all application data is reset).
    std::shared_ptr<platform::ui::ViewController> rootController();
    void setRootController(std::shared_ptr<platform::ui::ViewController> controller);

    bool dismissWelcomeScreens(KRWelcomeScreenController *controller) override;
    void diagnosticViewControllerShouldDismiss(platform::ui::ViewController *controller) override;
    // The cloud print client's authorisation error, from any thread.
    void handleOAuthError(const platform::ErrorPtr &error);
    void showActivationExpirationAlert();

    bool shouldAutorotate() const override;
    unsigned supportedInterfaceOrientations() const override;

    void OAuthCenterWillInitiateAuthorization(KRSignInCenterBinding *center) override;
    void OAuthCenterDidFail(KRSignInCenterBinding *center, const platform::ErrorPtr &error) override;
    void alertViewDidDismissWithButtonIndex(platform::ui::AlertView *alert, int buttonIndex) override;

    bool isAppeared() const { return m_appeared; }
    KRApplicationNotificationController *applicationNotificationController() const
    {
        return m_applicationNotificationController.get();
    }
    std::shared_ptr<KRWelcomeScreenController> welcomeScreenController() const { return m_welcomeScreenController; }
    // The expired-sign-in prompt while it is on screen.
    platform::ui::AlertView *alertView() const { return m_alertView.data(); }
    // A prompt was shown and no new sign-in has begun since: no other prompt shows.
    bool isActivationExpirationAlertPending() const { return m_alertPending; }
    bool hasAppearBlock() const { return bool(m_appearBlock); }

private:
    void checkOAuthError(const platform::ErrorPtr &error);

    bool m_appeared = false;
    std::shared_ptr<platform::ui::ViewController> m_rootController;
    std::unique_ptr<KRApplicationNotificationController> m_applicationNotificationController;
    std::shared_ptr<KRWelcomeScreenController> m_welcomeScreenController;
    QPointer<platform::ui::AlertView> m_alertView;
    bool m_alertPending = false;
    std::function<void()> m_appearBlock;
};
