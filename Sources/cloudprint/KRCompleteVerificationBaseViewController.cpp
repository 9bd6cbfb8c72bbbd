/*
 * Runs the code step of the sign-in: takes a code from the text field or from a caller, hands it
 * to the authorization center and reports the outcome to the flow delegate. Starting registers
 * this controller with the center, marks verification as in progress and locks the controls if the
 * screen is in a window. The center's answer ends the registration and the progress state before
 * the delegate hears of it. A failure also raises an alert, unless one is already up, whose second
 * button asks for a new code or tries again.
 */
#include "KRCompleteVerificationBaseViewController.h"

#include "MPOAuth1Center.h"

#include "Sources/ui/KRAlertController.h"
#include "Sources/ui/KRLinkLabel.h"
#include "Sources/ui/KRTextField.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/ViewControllerUIAdditions.h"
#include "foundation/KRGATracker.h"
#include "foundation/MPNetworkTasksManager.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScrollView.h"

#include <tuple>

using namespace platform::ui;
using platform::localizedString;

KRCompleteVerificationBaseViewController::KRCompleteVerificationBaseViewController() = default;

KRCompleteVerificationBaseViewController::~KRCompleteVerificationBaseViewController()
{
    center().removeDelegate(this);
    // The alert is held only by a weak pointer and can outlive this controller, so its back
    // pointer is cleared here. The comparison leaves a delegate set by someone else in place.
    if (m_alertView && m_alertView->delegate() == this)
        m_alertView->setDelegate(nullptr);
    if (m_PINTextField && m_PINTextField->delegate() == this)
        m_PINTextField->setDelegate(nullptr);
}

KRCompleteVerificationBaseViewControllerDelegate *KRCompleteVerificationBaseViewController::verificationDelegate() const
{
    return dynamic_cast<KRCompleteVerificationBaseViewControllerDelegate *>(delegate());
}

KRDismissableAlertView *KRCompleteVerificationBaseViewController::alertView() const
{
    return m_alertView.data();
}

QString KRCompleteVerificationBaseViewController::activateLabelText() const
{
    // The address is put into the localized sentence at its placeholder. It is read from the
    // center on each call, so the text follows the address the code was last sent to.
    return localizedString(QStringLiteral("cPleaseEnterActivationCodeSent")).arg(center().emailAddress());
}

void KRCompleteVerificationBaseViewController::loadView()
{
    KRActivationBaseViewController::loadView();
    const qreal width = scrollView()->frame().width();
    // Zero lines means no limit, so a long translation wraps instead of being cut off. The height
    // of 20 is only a starting value.
    const auto makeLabel = [&](qreal top) {
        auto *label = new Label(QRectF(20, top, width - 40, 20));
        label->setNumberOfLines(0);
        label->setLineBreakMode(LineBreakMode::WordWrap);
        label->setAutoresizingMask(FlexibleWidth);
        scrollView()->addSubview(label);
        return label;
    };
    m_activateLabel = makeLabel(20);
    m_PINTextFieldHolder = new View(QRectF(20, 52, width - 40, 44));
    m_PINTextFieldHolder->setAutoresizingMask(FlexibleWidth);
    // The field sits 10 points in from both sides of its holder: at a width of 320 the holder is
    // 280 wide and the field 260, starting at 10.
    m_PINTextField = new KRTextField(QRectF(10, 0, width - 60, 44));
    m_PINTextField->setAutoresizingMask(FlexibleWidth);
    m_PINTextField->setClearButtonMode(TextField::ViewMode::WhileEditing);
    m_PINTextField->setDelegate(this);
    m_PINTextFieldHolder->addSubview(m_PINTextField);
    scrollView()->addSubview(m_PINTextFieldHolder);
    m_instructionLabel = makeLabel(108);
    m_resendLabel = makeLabel(140);
}

void KRCompleteVerificationBaseViewController::viewDidLoad()
{
    KRActivationBaseViewController::viewDidLoad();
    const auto builder = ViewControllerUIAdditions::UIBuilder(this);
    m_activateLabel->setText(activateLabelText());
    m_instructionLabel->setText(localizedString(QStringLiteral("cCheckEmailForInstructions")));
    m_resendLabel->setText(localizedString(QStringLiteral("cNotReceivedEmail")));
    // The builder can be null; the labels then keep their default fonts and the field its default
    // styling.
    if (builder) {
        m_activateLabel->setFont(builder->boldDefaultFontOfSize(14));
        m_instructionLabel->setFont(builder->defaultFontOfSize(14));
        m_resendLabel->setFont(builder->defaultFontOfSize(14));
    }
    m_PINTextField->setPlaceholder(localizedString(QStringLiteral("cActivationCodeExample")));
    m_PINTextField->setEnablesReturnKeyAutomatically(true);
    m_PINTextField->setReturnKeyType(TextField::ReturnKeyType::Done);
    if (builder)
        builder->setupTextField(m_PINTextField);
    scrollView()->setShowsVerticalScrollIndicator(false);
    // Has to follow the texts and fonts above and the making of the resend label in loadView,
    // because the link is placed by that label's frame.
    setupLinkLabel();
    // Only the phone idiom gets these greys: 0.2 is about 51 of 255 for the main line, 0.55 about
    // 140 for the two secondary ones.
    if (platform::Device::current().userInterfaceIdiom() == platform::Device::UserInterfaceIdiom::Phone) {
        m_activateLabel->setTextColor(QColor::fromRgbF(0.2, 0.2, 0.2));
        m_instructionLabel->setTextColor(QColor::fromRgbF(0.55, 0.55, 0.55));
        m_resendLabel->setTextColor(QColor::fromRgbF(0.55, 0.55, 0.55));
    }
}

void KRCompleteVerificationBaseViewController::setupLinkLabel()
{
    m_linkLabel = new KRLinkLabel;
    m_linkLabel->setLinkText(localizedString(QStringLiteral("cSendAgain")));
    if (const auto builder = ViewControllerUIAdditions::UIBuilder(this))
        m_linkLabel->setFont(builder->defaultFontOfSize(14));
    m_linkLabel->setBackgroundColor(Qt::transparent);
    m_linkLabel->setTextAlignment(TextAlignment::Left);
    m_linkLabel->setTarget(this);
    // The action is stored in the label, so it holds a weak pointer: a tap that arrives after this
    // controller is gone does nothing.
    QPointer<KRCompleteVerificationBaseViewController> guard(this);
    m_linkLabel->setAction([guard](KRClickableAttributedLabel *) {
        if (guard)
            guard->sendAgain();
    });
    // Text and font must be set before this, since the fitted size decides the centring below.
    // With a scroll view 320 wide and a link 80 wide, left becomes 120.
    m_linkLabel->sizeToFit();
    const QRectF fitted = m_linkLabel->frame();
    const qreal left = (scrollView()->frame().width() - fitted.width()) * 0.5;
    m_linkLabel->setFrame(QRectF(left, m_resendLabel->frame().bottom(), fitted.width(), fitted.height()));
    // Both side margins flex, so the link stays centred when the width changes, for example on
    // rotation.
    m_linkLabel->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin);
    scrollView()->addSubview(m_linkLabel);
    setupLabel(m_linkLabel);
}

void KRCompleteVerificationBaseViewController::viewWillAppear(bool animated)
{
    KRActivationBaseViewController::viewWillAppear(animated);
    setTitle(localizedString(QStringLiteral("cActivationCode")));
    // Set again on every appearance, because the user may have gone back and had a code sent to
    // another address since viewDidLoad.
    m_activateLabel->setText(activateLabelText());
    setupLabel(m_activateLabel);
    setupLabel(m_instructionLabel);
    setupLabel(m_resendLabel);
    setupLabel(m_linkLabel);
    // A code typed during an earlier visit is dropped, so each appearance starts with an empty
    // field.
    m_PINTextField->setText(QString());
    subscribeForKeyboardNotifications();
    // Covers a verification that is already running when the screen appears. If the progress state
    // was entered before, the call returns at once and the flow is not notified twice.
    if (center().isVerificationNeeded() && center().isActive())
        setupVerificationProgressUIInView(view());
}

void KRCompleteVerificationBaseViewController::viewWillDisappear(bool animated)
{
    KRActivationBaseViewController::viewWillDisappear(animated);
    m_PINTextField->resignFirstResponder();
    m_PINTextField->setText(QString());
    unsubsribeFromKeyboardNotifications();
    // Ends the registration made when a verification was started; starting another one registers
    // again.
    center().removeDelegate(this);
}

void KRCompleteVerificationBaseViewController::setupNavigationButtons()
{
    // The pair of new items is unpacked into the two members, which the enabling code below and
    // setControlsEnabled work on.
    std::tie(m_leftItem, m_rightItem)
        = installCancelAndActivateButtons([this] { cancel(); }, [this] { activatePINCode(); });
    updateRightBarButtonItemForString(m_PINTextField->text());
    // Comes after the text check, which would otherwise leave the right item enabled during a
    // running verification if the field holds a code.
    if (m_isSetupVerificationProgressUI && view()->window()) {
        setBarItemEnabled(m_leftItem.get(), false);
        setBarItemEnabled(m_rightItem.get(), false);
    }
}

void KRCompleteVerificationBaseViewController::updateRightBarButtonItemForString(const QString &text)
{
    // A text of blanks alone counts as empty here, so it does not enable the item.
    setBarItemEnabled(m_rightItem.get(), !text.trimmed().isEmpty());
}

std::optional<bool> KRCompleteVerificationBaseViewController::textFieldShouldChangeCharacters(
    TextField *field, int location, int length, const QString &string)
{
    // The field still holds the old text at this point, so the text after the edit is worked out
    // here. With 1234, location 2, length 1 and the string 9 it becomes 1294. A length of 10 at
    // location 2 is cut to the 2 characters that remain, and a location outside the text leaves it
    // unchanged.
    if (field == m_PINTextField) {
        QString text = field->text();
        if (location >= 0 && location <= text.size())
            text.replace(location, qMin(length, int(text.size()) - location), string);
        updateRightBarButtonItemForString(text);
    }
    return true;
}

std::optional<bool> KRCompleteVerificationBaseViewController::textFieldShouldClear(TextField *)
{
    // The field is not empty yet, so the coming empty text is passed instead of the field's own.
    updateRightBarButtonItemForString(QString());
    return true;
}

std::optional<bool> KRCompleteVerificationBaseViewController::textFieldShouldReturn(TextField *)
{
    initiateVerification();
    return true;
}

void KRCompleteVerificationBaseViewController::activatePINCode()
{
    m_PINTextField->resignFirstResponder();
    initiateVerification();
}

void KRCompleteVerificationBaseViewController::initiateVerification()
{
    const QString code = m_PINTextField->text();
    // Without a code, or when the center is not waiting for one, nothing starts: no registration,
    // no tracking and no progress state.
    if (code.isEmpty() || !center().isVerificationNeeded())
        return;
    // Registered before the code is handed over, so that an answer arriving during that call is
    // not missed.
    center().addDelegate(this);
    KRGATracker::trackScreen(QStringLiteral("/activation/activating"));
    center().continueAuthorizationWithVerificationCode(code);
    setupVerificationProgressUIInView(view());
    m_PINTextField->resignFirstResponder();
}

void KRCompleteVerificationBaseViewController::initiateVerificationWithPINCode(const QString &code, View *inView)
{
    center().addDelegate(this);
    if (!center().isVerificationNeeded())
        return;
    // Shows the given code in the field, so that trying again after a failure, which reads the
    // field, sends the same code.
    m_PINTextField->setText(code);
    m_PINTextField->resignFirstResponder();
    center().continueAuthorizationWithVerificationCode(code);
    setupVerificationProgressUIInView(inView);
}

void KRCompleteVerificationBaseViewController::setControlsEnabled(bool enabled)
{
    m_PINTextField->setEnabled(enabled);
    if (m_linkLabel)
        m_linkLabel->setUserInteractionEnabled(enabled);
    // The items are switched together here, whatever the field holds; the text check applies again
    // at the next edit.
    setBarItemEnabled(m_leftItem.get(), enabled);
    setBarItemEnabled(m_rightItem.get(), enabled);
}

void KRCompleteVerificationBaseViewController::setupVerificationProgressUIInView(View *)
{
    // A second start while one is in progress must not lock the controls or notify the flow again.
    if (m_isSetupVerificationProgressUI)
        return;
    m_isSetupVerificationProgressUI = true;
    // A code from a link can be verified with the screen out of the window. The controls are then
    // left alone and only the flag and the flow's notice apply.
    if (view()->window())
        setControlsEnabled(false);
    if (auto *flow = verificationDelegate())
        flow->completeVerificationControllerDidStartVerification(this);
}

void KRCompleteVerificationBaseViewController::removeVerificationProgressUIWithError(const platform::ErrorPtr &error)
{
    setControlsEnabled(true);
    // Cleared before the flow is told, so isActive already answers false while the delegate
    // handles the result. A null error stands for success.
    m_isSetupVerificationProgressUI = false;
    if (auto *flow = verificationDelegate()) {
        if (error)
            flow->completeVerificationControllerDidFailVerificationWithError(this, error);
        else
            flow->completeVerificationControllerDidFinishVerification(this);
    }
}

void KRCompleteVerificationBaseViewController::OAuthCenterDidFinishAuthorization(MPOAuthCenter *)
{
    center().removeDelegate(this);
    KRGATracker::trackScreen(QStringLiteral("/activation/success"));
    // On success the flow gets two calls in this order: first that verification finished, then
    // that activation is complete.
    removeVerificationProgressUIWithError(nullptr);
    if (auto *flow = verificationDelegate())
        flow->completeVerificationControllerDidCompleteActivation(this);
}

void KRCompleteVerificationBaseViewController::OAuthCenterDidFailWithError(
    MPOAuthCenter *, const platform::ErrorPtr &error)
{
    // Trying again from the alert goes through initiateVerification, which registers anew.
    center().removeDelegate(this);
    removeVerificationProgressUIWithError(error);
    // One alert at a time: a further failure still resets the controls and reaches the flow, but
    // raises no second alert.
    if (m_alertView)
        return;
    QPointer<KRCompleteVerificationBaseViewController> guard(this);
    // Codes are compared only within the center's own error domain, since another domain may use
    // the same numbers. A null or foreign error falls through to the connection check below.
    const bool ours = error && error->domain() == MPOAuthCenter::ErrorDomain;
    const qint64 code = error ? error->code() : 0;
    QString title;
    QString message;
    QString cancelTitle;
    QString otherTitle;
    // The pending authorization can no longer be completed with any code, so the second button
    // leads back to the e-mail step instead of trying again.
    if (ours && (code == MPOAuthCenter::ErrorTokenExpired || code == MPOAuthCenter::ErrorInvalidToken)) {
        KRGATracker::trackScreen(QStringLiteral("/activation/code-expired"));
        title = localizedString(QStringLiteral("cActivationCodeExpiredTitle"));
        message = localizedString(QStringLiteral("cPreviousActivationHasExpired"));
        cancelTitle = localizedString(QStringLiteral("cCancel"));
        otherTitle = localizedString(QStringLiteral("cActivate"));
        m_alertAction = [guard] {
            if (guard)
                guard->notifyEmailActivationControllerIsRequired();
        };
    } else if (ours && code == MPOAuthCenter::ErrorInvalidVerifier) {
        // The user only has to correct the code, so the alert has a single button and sets no
        // action.
        KRGATracker::trackScreen(QStringLiteral("/activation/error-code-invalid"));
        title = localizedString(QStringLiteral("cCheckYourActivationCodeTitle"));
        message = localizedString(QStringLiteral("cInvalidActivationCode"));
        cancelTitle = localizedString(QStringLiteral("cDismiss"));
    } else if (MPNetworkTasksManager::sharedInternetTasksManager().isConnected()) {
        message = localizedString(QStringLiteral("cVerificationNotCompleted"));
        cancelTitle = localizedString(QStringLiteral("cCancel"));
        otherTitle = localizedString(QStringLiteral("cTryAgain"));
        // Runs when the user taps the button, perhaps after this controller is gone, hence the
        // weak pointer. The code is read from the field at that time.
        m_alertAction = [guard] {
            if (guard)
                guard->initiateVerification();
        };
    } else {
        KRGATracker::trackScreen(QStringLiteral("/error-no-internet-connection"));
        title = localizedString(QStringLiteral("cNoInternetConnectionTitile"));
        message = localizedString(QStringLiteral("cNoInternetConnectionDescription"));
        cancelTitle = localizedString(QStringLiteral("cDismiss"));
    }
    QStringList others;
    // The title stays null in the branches that offer no second choice, and the alert then has its
    // cancel button only.
    if (!otherTitle.isNull())
        others << otherTitle;
    auto *alert = new KRDismissableAlertView(title, message, this, cancelTitle, others);
    m_alertView = alert;
    alert->show();
}

void KRCompleteVerificationBaseViewController::alertViewDidDismissWithButtonIndex(AlertView *alertView, int index)
{
    // Ignores a dismissal from any alert other than the current one.
    if (!m_alertView || alertView != m_alertView.data())
        return;
    // A moved-from std::function has no specified content, so the member is emptied explicitly.
    // The action thus runs at most once.
    std::function<void()> action = std::move(m_alertAction);
    m_alertAction = nullptr;
    if (index == alertView->cancelButtonIndex()) {
        m_PINTextField->setEnabled(true);
        if (m_linkLabel)
            m_linkLabel->setUserInteractionEnabled(true);
        // Cancelling keeps the typed code and puts the cursor back, so the user can correct it.
        m_PINTextField->becomeFirstResponder();
    } else if (action) {
        action();
    }
    alertView->setDelegate(nullptr);
    m_alertView = nullptr;
    // The background task is reported finished only after the user's choice has been handled, not
    // when the failure arrives.
    tellBackgroundTaskFinished();
}

void KRCompleteVerificationBaseViewController::sendAgain()
{
    KRGATracker::trackEventWithCategory(QStringLiteral("Activation"), QStringLiteral("Send Again"), QString(), 0);
    m_PINTextField->resignFirstResponder();
    // Asks for no new code itself: the flow is told that the e-mail step is needed and decides how
    // to show it.
    notifyEmailActivationControllerIsRequired();
}

void KRCompleteVerificationBaseViewController::notifyEmailActivationControllerIsRequired()
{
    if (auto *flow = verificationDelegate())
        flow->emailActivationControllerIsRequiredByCompleteVerificationController(this);
}

void KRCompleteVerificationBaseViewController::cancel()
{
    m_PINTextField->resignFirstResponder();
    m_PINTextField->setText(QString());
    // The controller does not close itself; the general delegate is asked to, so this works
    // without the verification interface too.
    if (delegate())
        delegate()->activationControllerShouldBeClosed(this);
}
