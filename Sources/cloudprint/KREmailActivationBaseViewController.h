#pragma once

#include "KRActivationBaseViewController.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/TextField.h"

#include "Sources/ui/KRAlertController.h"
#include "Sources/ui/KRTextField.h"

// The e-mail step of the sign-in: the user gives the cloud account's address and asks for an
// activation code, which the service mails.
class KREmailActivationBaseViewController : public KRActivationBaseViewController,
                                            public platform::ui::TextFieldDelegate,
                                            public platform::ui::AlertViewDelegate
{
    Q_OBJECT

public:
    KREmailActivationBaseViewController();
    ~KREmailActivationBaseViewController() override;

    KREmailActivationBaseViewControllerDelegate *emailDelegate() const;

    platform::ui::View *emailTextFieldHolder() const { return m_emailTextFieldHolder; }
    KRTextField *emailTextField() const { return m_emailTextField; }
    platform::ui::Label *instructionLabel() const { return m_instructionLabel; }
    // The address taken from the field when a code was asked for; null before.
    QString emailAddress() const { return m_emailAddress; }
    KRDismissableAlertView *alertView() const;
    bool isStarted() const { return m_started; }
    void setStarted(bool started);
    bool shouldStopEditing() const { return m_shouldStopEditing; }
    bool didDismissAlertViewInBackground() const { return m_didDismissAlertViewInBackground; }
    platform::ui::BarButtonItem *leftBarButtonItem() const { return m_leftItem.get(); }
    platform::ui::BarButtonItem *rightBarButtonItem() const { return m_rightItem.get(); }

    void cancel();
    void activateEmail();
    void initiateAuthorization();
    void cancelAuthorizationWithResult(bool result);
    void showAlertViewWithTitle(const QString &title, const QString &message, const QString &cancelButtonTitle,
        const QString &otherButtonTitle = QString());
    // The address names a printer of the cloud service (its mail domain, in any letter case).
    static bool isPrinterEmailAddress(const QString &address);
    // The domain printers of the cloud service are mailed at.
    static QString printerMailDomain();
    void updateRightBarButtonItemForString(const QString &text);

    bool isActive() const override { return m_started; }
    void finishBackgroundActivity() override;
    void backgroundTaskWillEnterForeground() override;

    void setupNavigationButtons() override;
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void keyboardWillShow(const QVariantMap &userInfo) override;
    void keyboardDidShow(const QVariantMap &userInfo) override;

    std::optional<bool> textFieldShouldChangeCharacters(
        platform::ui::TextField *field, int location, int length, const QString &string) override;
    std::optional<bool> textFieldShouldClear(platform::ui::TextField *field) override;
    std::optional<bool> textFieldShouldReturn(platform::ui::TextField *field) override;

    void OAuthCenterRequiredVerificationCode(MPOAuthCenter *center) override;
    void OAuthCenterDidFailWithError(MPOAuthCenter *center, const platform::ErrorPtr &error) override;
    void alertViewDidDismissWithButtonIndex(platform::ui::AlertView *alertView, int index) override;

private:
    // The address checks shared by the bar button and the return key; true when the address
    // may be sent.
    bool checkAddress(const QString &invalidAddressButton);

    QPointer<platform::ui::View> m_emailTextFieldHolder;
    QPointer<KRTextField> m_emailTextField;
    QPointer<platform::ui::Label> m_instructionLabel;
    QString m_emailAddress;
    QPointer<KRDismissableAlertView> m_alertView;
    std::shared_ptr<platform::ui::BarButtonItem> m_leftItem;
    std::shared_ptr<platform::ui::BarButtonItem> m_rightItem;
    bool m_started = false;
    bool m_shouldStopEditing = false;
    bool m_didDismissAlertViewInBackground = false;
};
