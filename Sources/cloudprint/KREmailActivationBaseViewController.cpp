/*
 * Runs the e-mail step of the sign-in: checks the typed address, asks the authorization center to
 * send a code and, once the center wants that code, has the flow delegate open the code step. The
 * address is copied from the field on submission, and that copy serves both the sending and a
 * later retry from the alert. A started flag locks the screen while a request runs, and success,
 * failure and cancelling all end it through cancelAuthorizationWithResult. The controller listens
 * to the center from its appearance until it disappears.
 */
#include "KREmailActivationBaseViewController.h"

#include "MPOAuth1Center.h"

#include "Sources/ui/KRAlertController.h"
#include "Sources/ui/KRTextField.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/ViewControllerUIAdditions.h"
#include "foundation/KRGATracker.h"
#include "foundation/MPBackgroundTaskManager.h"
#include "foundation/MPNetworkTasksManager.h"
#include "foundation/StringExtension.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/UserDefaults.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScrollView.h"

#include <tuple>

using namespace platform::ui;
using platform::localizedString;

namespace {

const QString PrinterMailDomainDefaultsKey = QStringLiteral("CloudPrintPrinterMailDomain");

QString emailStepDeviceModelName()
{
    // Every idiom other than the tablet's gets the phone wording.
    const bool tablet = platform::Device::current().userInterfaceIdiom() == platform::Device::UserInterfaceIdiom::Pad;
    return localizedString(tablet ? QStringLiteral("cDeviceModelTablet") : QStringLiteral("cDeviceModelPhone"));
}

} // namespace

KREmailActivationBaseViewController::KREmailActivationBaseViewController() = default;

KREmailActivationBaseViewController::~KREmailActivationBaseViewController()
{
    // The alert is only weakly held and may still be on screen, so it must not keep a pointer to
    // this controller.
    if (m_alertView && m_alertView->delegate() == this)
        m_alertView->setDelegate(nullptr);
    if (m_emailTextField && m_emailTextField->delegate() == this)
        m_emailTextField->setDelegate(nullptr);
}

KREmailActivationBaseViewControllerDelegate *KREmailActivationBaseViewController::emailDelegate() const
{
    // Gives null for a missing delegate as well as for one without the e-mail interface; callers
    // skip the notice then.
    return dynamic_cast<KREmailActivationBaseViewControllerDelegate *>(delegate());
}

KRDismissableAlertView *KREmailActivationBaseViewController::alertView() const
{
    return m_alertView.data();
}

QString KREmailActivationBaseViewController::printerMailDomain()
{
    return platform::UserDefaults::standard().stringForKey(PrinterMailDomainDefaultsKey);
}

bool KREmailActivationBaseViewController::isPrinterEmailAddress(const QString &address)
{
    const QString domain = printerMailDomain();
    // With no stored domain the search text would be the @ sign alone, which every address
    // contains, so each one would be taken for a printer's.
    if (domain.isEmpty())
        return false;
    // The leading @ ties the match to the start of the domain part, so the stored domain behind a
    // subdomain does not match. Case is ignored.
    return address.contains(QLatin1Char('@') + domain, Qt::CaseInsensitive);
}

void KREmailActivationBaseViewController::loadView()
{
    KRActivationBaseViewController::loadView();
    const qreal width = scrollView()->frame().width();
    m_instructionLabel = new Label(QRectF(20, 20, width - 40, 20));
    m_instructionLabel->setNumberOfLines(0);
    m_instructionLabel->setLineBreakMode(LineBreakMode::WordWrap);
    m_instructionLabel->setAutoresizingMask(FlexibleWidth);
    m_emailTextFieldHolder = new View(QRectF(20, 52, width - 40, 44));
    m_emailTextFieldHolder->setAutoresizingMask(FlexibleWidth);
    // Inset by 10 points on both sides of the holder: a width of 320 gives a holder of 280 and a
    // field of 260.
    m_emailTextField = new KRTextField(QRectF(10, 0, width - 60, 44));
    m_emailTextField->setAutoresizingMask(FlexibleWidth);
    m_emailTextField->setKeyboardType(TextField::KeyboardType::EmailAddress);
    m_emailTextField->setClearButtonMode(TextField::ViewMode::WhileEditing);
    m_emailTextField->setDelegate(this);
    m_emailTextFieldHolder->addSubview(m_emailTextField);
    scrollView()->addSubview(m_instructionLabel);
    scrollView()->addSubview(m_emailTextFieldHolder);
}

void KREmailActivationBaseViewController::viewDidLoad()
{
    KRActivationBaseViewController::viewDidLoad();
    m_emailTextField->setPlaceholder(localizedString(QStringLiteral("cYourEmailExample")));
    m_emailTextField->setReturnKeyType(TextField::ReturnKeyType::Send);
    m_emailTextField->setEnablesReturnKeyAutomatically(true);
    if (const auto builder = ViewControllerUIAdditions::UIBuilder(this))
        builder->setupTextField(m_emailTextField);
    m_instructionLabel->setText(localizedString(QStringLiteral("cActivateUsingEmail")).arg(emailStepDeviceModelName()));
    setupLabel(m_instructionLabel);
}

void KREmailActivationBaseViewController::viewWillAppear(bool animated)
{
    KRActivationBaseViewController::viewWillAppear(animated);
    m_shouldStopEditing = false;
    subscribeForKeyboardNotifications();
    // A null address means that nothing has been submitted since the screen appeared;
    // initiateAuthorization and cancelAuthorizationWithResult both test for it.
    m_emailAddress = QString();
    // Prefilled with the address the center already knows, so asking for another code needs no
    // retyping.
    m_emailTextField->setText(center().emailAddress());
    center().addDelegate(this);
}

void KREmailActivationBaseViewController::viewWillDisappear(bool animated)
{
    KRActivationBaseViewController::viewWillDisappear(animated);
    if (m_emailTextField->isFirstResponder()) {
        // Set before the focus is given up, so activateEmail refuses to run while the screen is
        // closing. The next appearance or the next showing of the keyboard clears it.
        m_shouldStopEditing = true;
        m_emailTextField->resignFirstResponder();
    }
    unsubsribeFromKeyboardNotifications();
    center().removeDelegate(this);
}

void KREmailActivationBaseViewController::setupNavigationButtons()
{
    std::tie(m_leftItem, m_rightItem)
        = installCancelAndActivateButtons([this] { cancel(); }, [this] { activateEmail(); });
    // The right item follows the current text, then the started flag overrides it: during a
    // request both items are disabled, even with a valid address.
    setBarItemEnabled(m_rightItem.get(), MPExtension::isValidEmailAddress(m_emailTextField->text()));
    setBarItemEnabled(m_leftItem.get(), !m_started);
    if (m_started)
        setBarItemEnabled(m_rightItem.get(), false);
}

void KREmailActivationBaseViewController::setStarted(bool started)
{
    // Without a change nothing is touched, so a repeated end of a request does not switch the
    // items again.
    if (m_started == started)
        return;
    m_started = started;
    if (isViewLoaded())
        view()->setUserInteractionEnabled(!started);
    setBarItemEnabled(m_leftItem.get(), !started);
    setBarItemEnabled(m_rightItem.get(), !started);
}

void KREmailActivationBaseViewController::updateRightBarButtonItemForString(const QString &text)
{
    setBarItemEnabled(m_rightItem.get(), MPExtension::isValidEmailAddress(text));
}

std::optional<bool> KREmailActivationBaseViewController::textFieldShouldChangeCharacters(
    TextField *field, int location, int length, const QString &string)
{
    // Works out the text as it will be after the edit, since the field still holds the old one.
    // Replacing 1 character at location 0 of abc with x gives xbc; a length beyond the end is cut
    // to what remains.
    if (field == m_emailTextField) {
        QString text = field->text();
        if (location >= 0 && location <= text.size())
            text.replace(location, qMin(length, int(text.size()) - location), string);
        updateRightBarButtonItemForString(text);
    }
    return true;
}

std::optional<bool> KREmailActivationBaseViewController::textFieldShouldClear(TextField *)
{
    updateRightBarButtonItemForString(QString());
    return true;
}

bool KREmailActivationBaseViewController::checkAddress(const QString &invalidAddressButton)
{
    // The format is checked first, so an address reaches the printer check only if it is well
    // formed. Each refusal shows its own alert, and its dismissal brings the user back to the
    // field.
    if (!MPExtension::isValidEmailAddress(m_emailAddress)) {
        showAlertViewWithTitle(localizedString(QStringLiteral("cCheckYourEmailAddress")),
            localizedString(QStringLiteral("cInvalidEmailAddress")), invalidAddressButton);
        KRGATracker::trackScreen(QStringLiteral("/activation/error-invalid-email-address"));
        return false;
    }
    // The code is mailed to the user, who could not read it in a printer's mailbox.
    if (isPrinterEmailAddress(m_emailAddress)) {
        showAlertViewWithTitle(localizedString(QStringLiteral("cEnterYourOwnEmailAddress")),
            localizedString(QStringLiteral("cPrinterEmailAddressEnterAnother")),
            localizedString(QStringLiteral("cDismiss")));
        KRGATracker::trackScreen(QStringLiteral("/activation/error-printer-email-address"));
        return false;
    }
    return true;
}

std::optional<bool> KREmailActivationBaseViewController::textFieldShouldReturn(TextField *)
{
    m_emailAddress = m_emailTextField->text();
    // A refused address keeps the keyboard's focus on the field and starts nothing.
    if (!checkAddress(localizedString(QStringLiteral("cDismiss"))))
        return false;
    m_emailTextField->resignFirstResponder();
    initiateAuthorization();
    return true;
}

void KREmailActivationBaseViewController::activateEmail()
{
    // Blocks a tap that arrives while the screen is being left or cancelled.
    if (m_shouldStopEditing)
        return;
    m_emailAddress = m_emailTextField->text();
    if (!checkAddress(localizedString(QStringLiteral("cOK"))))
        return;
    m_emailTextField->resignFirstResponder();
    initiateAuthorization();
}

void KREmailActivationBaseViewController::showAlertViewWithTitle(
    const QString &title, const QString &message, const QString &cancelButtonTitle, const QString &otherButtonTitle)
{
    QStringList others;
    // A null title means no second button; an empty but non-null one would still add it.
    if (!otherButtonTitle.isNull())
        others << otherButtonTitle;
    auto *alert = new KRDismissableAlertView(title, message, this, cancelButtonTitle, others);
    m_alertView = alert;
    alert->show();
}

void KREmailActivationBaseViewController::initiateAuthorization()
{
    // One request at a time, and none before an address has been submitted. A retry from the alert
    // passes because the failure has already reset the started flag.
    if (m_started || m_emailAddress.isNull())
        return;
    // The state is set and the flow told before the center is called, so an answer arriving during
    // that call finds the request marked as started.
    setStarted(true);
    setTitle(localizedString(QStringLiteral("cActivation")));
    if (auto *flow = emailDelegate())
        flow->emailActivationControllerDidStartEmailSending(this);
    center().initiateAuthorizationWithEmail(m_emailAddress);
    KRGATracker::trackScreen(QStringLiteral("/activation/sending-code"));
}

void KREmailActivationBaseViewController::cancelAuthorizationWithResult(bool result)
{
    setTitle(localizedString(QStringLiteral("cActivate")));
    // Nothing was submitted since the screen appeared, so there is no request to end and the flow
    // hears nothing; only the title is set back.
    if (m_emailAddress.isNull())
        return;
    // The result is true only when the center asked for the code; failure, cancelling and the end
    // of background time pass false.
    if (auto *flow = emailDelegate())
        flow->emailActivationControllerDidFinishEmailSending(this, result);
    setStarted(false);
    center().cancel();
}

void KREmailActivationBaseViewController::OAuthCenterRequiredVerificationCode(MPOAuthCenter *)
{
    KRGATracker::trackScreen(QStringLiteral("/activation/code-sent"));
    // The sending is closed first, so the screen is unlocked and the flow knows of the success
    // before it is asked for the code step.
    cancelAuthorizationWithResult(true);
    if (auto *flow = emailDelegate())
        flow->completeVerificationControllerIsRequiredByEmailActivationController(this);
}

void KREmailActivationBaseViewController::OAuthCenterDidFailWithError(MPOAuthCenter *, const platform::ErrorPtr &)
{
    // Reset even if an alert is already up, so the screen does not stay locked. The error itself
    // is not examined: the connection state alone picks the message.
    cancelAuthorizationWithResult(false);
    if (m_alertView)
        return;
    if (MPNetworkTasksManager::sharedInternetTasksManager().isConnected()) {
        // Only this alert has a second button, which sends to the same address again.
        showAlertViewWithTitle(QString(), localizedString(QStringLiteral("cActivationNotCompleted")),
            localizedString(QStringLiteral("cCancel")), localizedString(QStringLiteral("cSendAgainButtonTitle")));
    } else {
        KRGATracker::trackScreen(QStringLiteral("/error-no-internet-connection"));
        showAlertViewWithTitle(localizedString(QStringLiteral("cNoInternetConnectionTitile")),
            localizedString(QStringLiteral("cNoInternetConnectionDescription")),
            localizedString(QStringLiteral("cDismiss")));
    }
}

void KREmailActivationBaseViewController::alertViewDidDismissWithButtonIndex(AlertView *alertView, int index)
{
    if (!m_alertView || alertView != m_alertView.data())
        return;
    // Cleared before the retry below, so a failure reported during it can raise a new alert.
    m_alertView->setDelegate(nullptr);
    m_alertView = nullptr;
    if (index == alertView->cancelButtonIndex()) {
        // In the background the field is not focused; the wish is noted and carried out by
        // backgroundTaskWillEnterForeground. Without a manager the app counts as being in the
        // foreground.
        MPBackgroundTaskManager *manager = MPBackgroundTaskManager::sharedManager();
        if (manager && manager->isInBackground())
            m_didDismissAlertViewInBackground = true;
        else
            m_emailTextField->becomeFirstResponder();
    } else {
        // Uses the stored address, not the field, so the checks made on submission still hold.
        initiateAuthorization();
    }
    tellBackgroundTaskFinished();
}

void KREmailActivationBaseViewController::cancel()
{
    if (m_emailTextField->isFirstResponder()) {
        m_shouldStopEditing = true;
        m_emailTextField->resignFirstResponder();
    }
    m_emailTextField->setText(QString());
    // Ends a submitted request and reports it to the flow as unsuccessful before the screen is
    // asked to close.
    cancelAuthorizationWithResult(false);
    if (delegate())
        delegate()->activationControllerShouldBeClosed(this);
}

void KREmailActivationBaseViewController::finishBackgroundActivity()
{
    // The request is ended before the task is reported finished, so the flow has its result by
    // then.
    cancelAuthorizationWithResult(false);
    tellBackgroundTaskFinished();
}

void KREmailActivationBaseViewController::backgroundTaskWillEnterForeground()
{
    if (!m_didDismissAlertViewInBackground)
        return;
    // Reset before focusing, so one dismissal in the background brings the keyboard back only
    // once.
    m_didDismissAlertViewInBackground = false;
    m_emailTextField->becomeFirstResponder();
}

void KREmailActivationBaseViewController::keyboardWillShow(const QVariantMap &)
{
    // The keyboard coming up means that the user is editing again, so activateEmail may run.
    m_shouldStopEditing = false;
}

void KREmailActivationBaseViewController::keyboardDidShow(const QVariantMap &userInfo)
{
    KRActivationBaseViewController::keyboardDidShow(userInfo);
    // The field lies inside its holder, so its bounds are converted to the scroll view's
    // coordinates before scrolling.
    scrollView()->scrollRectToVisible(
        m_emailTextField->convertRectToView(m_emailTextField->bounds(), scrollView()), true);
}
