/*
 * Declares a controller that acts as delegate of its text field, of its alert and of the
 * authorization center. The progress flag links these roles: starting a verification sets it, a
 * repeated start is ignored while it is set, and the center's answer clears it. The public methods
 * are the steps that buttons, links and callers trigger.
 */
#pragma once

#include "KRActivationBaseViewController.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/TextField.h"

#include "Sources/ui/KRAlertController.h"
#include "Sources/ui/KRLinkLabel.h"
#include "Sources/ui/KRTextField.h"

// The code step of the sign-in: the user types the mailed activation code, or asks for a new one.
// A verification link gives the code directly, without the screen on view.
class KRCompleteVerificationBaseViewController : public KRActivationBaseViewController,
                                                 public platform::ui::TextFieldDelegate,
                                                 public platform::ui::AlertViewDelegate
{
    Q_OBJECT

public:
    KRCompleteVerificationBaseViewController();
    ~KRCompleteVerificationBaseViewController() override;

    // Null when no delegate is set or when the delegate does not implement the verification
    // interface, so each use checks it first.
    KRCompleteVerificationBaseViewControllerDelegate *verificationDelegate() const;

    platform::ui::Label *activateLabel() const { return m_activateLabel; }
    platform::ui::Label *instructionLabel() const { return m_instructionLabel; }
    platform::ui::Label *resendLabel() const { return m_resendLabel; }
    KRTextField *PINTextField() const { return m_PINTextField; }
    platform::ui::View *PINTextFieldHolder() const { return m_PINTextFieldHolder; }
    KRLinkLabel *linkLabel() const { return m_linkLabel; }
    KRDismissableAlertView *alertView() const;
    bool isSetupVerificationProgressUI() const { return m_isSetupVerificationProgressUI; }
    platform::ui::BarButtonItem *leftBarButtonItem() const { return m_leftItem.get(); }
    platform::ui::BarButtonItem *rightBarButtonItem() const { return m_rightItem.get(); }

    void cancel();
    void activatePINCode();
    void initiateVerification();
    // Needs a loaded view, because the code is written into the text field. Does nothing visible
    // unless the center is waiting for a code.
    void initiateVerificationWithPINCode(const QString &code, platform::ui::View *view);
    void setupVerificationProgressUIInView(platform::ui::View *view);
    // A null error reports success to the flow, any other a failure.
    void removeVerificationProgressUIWithError(const platform::ErrorPtr &error);
    void updateRightBarButtonItemForString(const QString &text);
    void notifyEmailActivationControllerIsRequired();
    void setupLinkLabel();
    void sendAgain();

    // Active means that a verification is in progress, not that the screen is visible; with a code
    // from a link it can be true off screen.
    bool isActive() const override { return m_isSetupVerificationProgressUI; }

    void setupNavigationButtons() override;
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    std::optional<bool> textFieldShouldChangeCharacters(
        platform::ui::TextField *field, int location, int length, const QString &string) override;
    std::optional<bool> textFieldShouldClear(platform::ui::TextField *field) override;
    std::optional<bool> textFieldShouldReturn(platform::ui::TextField *field) override;

    void OAuthCenterDidFinishAuthorization(MPOAuthCenter *center) override;
    void OAuthCenterDidFailWithError(MPOAuthCenter *center, const platform::ErrorPtr &error) override;
    void alertViewDidDismissWithButtonIndex(platform::ui::AlertView *alertView, int index) override;

private:
    void setControlsEnabled(bool enabled);
    QString activateLabelText() const;

    // These pointers do not own the views: each turns null when its view is destroyed.
    QPointer<platform::ui::Label> m_activateLabel;
    QPointer<platform::ui::Label> m_instructionLabel;
    QPointer<platform::ui::Label> m_resendLabel;
    QPointer<KRTextField> m_PINTextField;
    QPointer<platform::ui::View> m_PINTextFieldHolder;
    QPointer<KRLinkLabel> m_linkLabel;
    QPointer<KRDismissableAlertView> m_alertView;
    // What the alert's second button does; empty for an alert with a single button.
    std::function<void()> m_alertAction;
    std::shared_ptr<platform::ui::BarButtonItem> m_leftItem;
    std::shared_ptr<platform::ui::BarButtonItem> m_rightItem;
    // Set before the flow hears of the start and cleared before it hears of the result.
    bool m_isSetupVerificationProgressUI = false;
};
