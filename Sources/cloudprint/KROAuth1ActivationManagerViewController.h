#pragma once

#include "KRActivationBaseViewController.h"

#include "Sources/shell/KRActivationManagerViewController.h"

#include <QtCore/QUrl>

class KRActivityViewController;
class KRCompleteVerificationBaseViewController;
class KREmailActivationBaseViewController;

// The cloud sign-in flow: shows the e-mail step or the code step as its only child, chosen from
// the sign-in center's state, lays progress overlays over the window between steps and closes once
// the center is signed in. One shared flow, never shown, completes sign-ins from verification links.
class KROAuth1ActivationManagerViewController : public KRActivationManagerViewController,
                                                public KREmailActivationBaseViewControllerDelegate,
                                                public KRCompleteVerificationBaseViewControllerDelegate
{
    Q_OBJECT

public:
    static constexpr double ActivityDismissalDelay = 2.0;
    // Seconds an overlay outlives its closed flow beyond its timed dismissal, for its fade.
    static constexpr double OverlayLingerMargin = 1.0;

    KROAuth1ActivationManagerViewController();
    ~KROAuth1ActivationManagerViewController() override;

    static std::shared_ptr<KROAuth1ActivationManagerViewController> create();
    // The flow that serves verification links, made once and kept for the process.
    static KROAuth1ActivationManagerViewController *defaultOAuth1ActivationController();
    static bool handleActivationWithURLOfSharedFlow(const QUrl &url);

    static constexpr ModalPresentationStyle preferredModalPresentationStyle()
    {
        return ModalPresentationStyle::FormSheet;
    }
    double activationCompletePreferredDelay() const override { return ActivityDismissalDelay; }

    KRActivationBaseViewController *activationController() const { return m_activationController.get(); }
    void setActivationController(const std::shared_ptr<KRActivationBaseViewController> &controller);
    KREmailActivationBaseViewController *emailActivationViewController();
    KRCompleteVerificationBaseViewController *completeVerificationViewController();
    // Made on first use with its view loaded.
    KRActivityViewController *activityViewController();
    // Forgets the current overlay without taking it away; the next use makes a fresh one.
    void resetActivityViewController();
    bool isURLActivation() const { return m_isURLActivation; }

    void activate() override;
    // Chooses the step from the center's state; with the flag, a signed-in center closes a flow on top.
    void resetActivationControllerAndClose(bool close);
    bool handleActivationWithURL(const QUrl &url);
    void activateWithPINCode(const QString &code);
    void showEmailWasSentActivityWithAddress(const QString &address);
    // The flow is the application's top screen.
    bool isVisible() const;
    void notifyWillClose();

    void loadView() override;
    void viewDidLoad() override;

    void activationControllerShouldBeClosed(KRActivationBaseViewController *controller) override;
    void completeVerificationControllerIsRequiredByEmailActivationController(
        KREmailActivationBaseViewController *controller) override;
    void emailActivationControllerDidStartEmailSending(KREmailActivationBaseViewController *controller) override;
    void emailActivationControllerDidFinishEmailSending(
        KREmailActivationBaseViewController *controller, bool successfully) override;
    void emailActivationControllerIsRequiredByCompleteVerificationController(
        KRCompleteVerificationBaseViewController *controller) override;
    void completeVerificationControllerDidStartVerification(
        KRCompleteVerificationBaseViewController *controller) override;
    void completeVerificationControllerDidFinishVerification(
        KRCompleteVerificationBaseViewController *controller) override;
    void completeVerificationControllerDidFailVerificationWithError(
        KRCompleteVerificationBaseViewController *controller, const platform::ErrorPtr &error) override;
    void completeVerificationControllerDidCompleteActivation(
        KRCompleteVerificationBaseViewController *controller) override;

private:
    void dismissActivity();

    std::shared_ptr<KRActivationBaseViewController> m_activationController;
    std::shared_ptr<KREmailActivationBaseViewController> m_emailActivationViewController;
    std::shared_ptr<KRCompleteVerificationBaseViewController> m_completeVerificationViewController;
    std::shared_ptr<KRActivityViewController> m_activityViewController;
    // Overlays forgotten while still on screen, kept until their own dismissal has run.
    std::vector<std::shared_ptr<KRActivityViewController>> m_retiredActivities;
    bool m_setupLock = false;
    bool m_isURLActivation = false;
};
