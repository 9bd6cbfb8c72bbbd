#include "ActivationFlowTestSupport.h"
#include "KRCompleteVerificationViewController.h"
#include "KREmailActivationViewController.h"
#include "KRIPadEmailActivationViewController.h"
#include "KROrvioActivationHeaderView.h"
#include "KROrvioActivationTableViewSection.h"

#include "Sources/ui/ApplicationAdditions.h"
#include "Sources/ui/KRLinkLabel.h"
#include "Sources/ui/KRViewWithTextAndLabel.h"
#include "foundation/GBInfoDictionaryExtension.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace {

using namespace activationtest;
using testsupport::CloudServiceStandIn;

// Counts how often a section asks its delegate for a reload. It does no reloading itself, so a
// test can compare the number directly.
struct SectionReloads : KRTableViewSectionDelegate
{
    int reloads = 0;
    void tableViewSectionNeedsReload(KRTableViewSection *) override { ++reloads; }
};

// The cast helpers answer two questions at once: they hand out the step, and by returning null
// they tell that the flow is currently showing a different one.
class ActivationFlowTest : public ActivationFlowFixture
{
protected:
    // The section hands out its flow by the base type; the result is null if there is no flow or
    // it is of another kind.
    static KROAuth1ActivationManagerViewController *oauthFlow(KRActivationManagerViewController *flow)
    {
        return dynamic_cast<KROAuth1ActivationManagerViewController *>(flow);
    }
    // Casting to the base class lets a test work with the email step without naming its concrete
    // screen class. The result is a plain pointer that keeps nothing alive, so fetch it again
    // after the flow has changed steps.
    static KREmailActivationBaseViewController *emailStep(KROAuth1ActivationManagerViewController *flow)
    {
        return dynamic_cast<KREmailActivationBaseViewController *>(flow->activationController());
    }
    // Turns from null to a step once the flow has moved past the email address, which is what the
    // tests poll for after sending one.
    static KRCompleteVerificationBaseViewController *codeStep(KROAuth1ActivationManagerViewController *flow)
    {
        return dynamic_cast<KRCompleteVerificationBaseViewController *>(flow->activationController());
    }
    // A flow on screen with the code step shown for the address.
    std::shared_ptr<KROAuth1ActivationManagerViewController> flowOnCodeStep(const QString &address)
    {
        // The code has to be awaited before activate(), because the flow then opens directly on
        // the code step instead of the email step.
        waitForCode(address);
        auto flow = KROAuth1ActivationManagerViewController::create();
        flow->activate();
        settle();
        return flow;
    }
};

// The whole path in one go: tap the section's header, type an address, enter the mailed code, and
// find the account row where the header was.
TEST_F(ActivationFlowTest, NewUserSignsInFromTheAccountSection)
{
    KROrvioActivationTableViewSection section;
    SectionReloads reloads;
    section.setDelegate(&reloads);
    // Signed out, the section shows its activation header as its header view; after sign-in the
    // same call gives null.
    EXPECT_EQ(section.headerView(), section.activationHeader());
    section.activationHeader()->activate();
    settle();

    auto *flow = oauthFlow(section.activationController());
    ASSERT_NE(flow, nullptr);
    ClosingListener listener;
    flow->addDelegate(&listener);
    EXPECT_EQ(ApplicationAdditions::topViewController(), flow);
    EXPECT_TRUE(screenReported("/activation/email"));
    KREmailActivationBaseViewController *email = emailStep(flow);
    ASSERT_NE(email, nullptr);

    // 64 + 1 + 189 characters: the longest address allowed; one more is refused.
    const QString local(64, QLatin1Char('a'));
    // Three labels of 60 letters, each followed by a dot, make 183 characters. The ending "abcdef"
    // brings the domain to 189 and the address to 64 + 1 + 189 = 254; "abcdefg" makes it 255.
    const QString labels = QString(60, QLatin1Char('b')) + "." + QString(60, QLatin1Char('c')) + "."
        + QString(60, QLatin1Char('d')) + ".";
    const struct
    {
        QString address;
        bool enabled;
    } typed[] = {
        { local + "@" + labels + "abcdef", true },
        { local + "@" + labels + "abcdefg", false },
        { "ann@", false },
        { "ann@example.com", true },
    };
    for (const auto &c : typed) {
        // The text is offered as an insertion at position 0 of an emptied field, so the address
        // being judged is the one from the table and carries nothing over from the case before.
        email->emailTextField()->setText(QString());
        email->textFieldShouldChangeCharacters(email->emailTextField(), 0, 0, c.address);
        EXPECT_EQ(isEnabled(email->rightBarButtonItem()), c.enabled) << c.address.size();
    }
    // The last case left the button enabled, so finding it disabled here is the work of the
    // clearing.
    email->textFieldShouldClear(email->emailTextField());
    EXPECT_FALSE(isEnabled(email->rightBarButtonItem()));

    email->emailTextField()->setText(QStringLiteral("ann@example.com"));
    // Requests are compared with a count taken beforehand, so those made earlier do not matter.
    const int before = requestTokenRequests();
    email->activateEmail();
    // A second tap while the first request is under way must be ignored: the count below rises by
    // one, not two.
    email->activateEmail();
    EXPECT_EQ(overlayTitle(flow), text("cSendingCode"));
    EXPECT_TRUE(email->isStarted());
    ASSERT_TRUE(testsupport::waitUntil([&] { return codeStep(flow) != nullptr; }));
    EXPECT_EQ(requestTokenRequests(), before + 1);
    EXPECT_EQ(overlayTitle(flow), text("cActivationCodeSent"));
    // The report is waited for separately, since the code step can exist before its screen has
    // been reported.
    EXPECT_TRUE(testsupport::waitUntil([&] { return screenReported("/activation/code-enter"); }));
    // The notice stays for two seconds: at 1900 ms it is still up, and at 1900 + 500 = 2400 ms it
    // is gone.
    clock.advance(std::chrono::milliseconds(1900));
    EXPECT_EQ(overlayTitle(flow), text("cActivationCodeSent"));
    clock.advance(std::chrono::milliseconds(500));
    EXPECT_EQ(overlayTitle(flow), QString());

    KRCompleteVerificationBaseViewController *code = codeStep(flow);
    code->PINTextField()->setText(standIn().lastCodeFor(QStringLiteral("ann@example.com")));
    code->activatePINCode();
    EXPECT_EQ(overlayTitle(flow), text("cActivatingEllipsis"));
    // The closing is announced while the completion notice is still up, so the notice can be read
    // right after this wait.
    ASSERT_TRUE(testsupport::waitUntil([&] { return listener.closings > 0; }));
    EXPECT_EQ(overlayTitle(flow), text("cActivationComplete"));
    // The listener is told of a delay in seconds; it matches the two seconds for which the
    // completion notice stays.
    EXPECT_EQ(listener.delay, 2.0);
    settle();
    EXPECT_EQ(ApplicationAdditions::topViewController(), root.get());
    // Checked again after settling, because taking the screen down must not announce the closing a
    // second time.
    EXPECT_EQ(listener.closings, 1);
    // At least one reload is needed for the row to replace the header; how many more a sign-in
    // causes is left open.
    EXPECT_GE(reloads.reloads, 1);
    EXPECT_TRUE(screenReported("/activation/success"));

    EXPECT_EQ(section.numberOfRows(), 1u);
    EXPECT_EQ(section.headerView(), nullptr);
    platform::ui::TableViewCell *row = section.cellForRowIndex(0, nullptr);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->detailTextLabel()->text(), QStringLiteral("ann@example.com"));
    // The listener lives in this function, so it is taken off the flow before it goes out of
    // scope.
    flow->removeDelegate(&listener);
}

// The boxes over the window, each by its title.
QStringList activityBoxTitles(platform::ui::Window &window)
{
    QStringList titles;
    for (auto *label : window.findChildren<platform::ui::Label *>()) {
        platform::ui::View *box = label->superview();
        // A box is a direct child of the window and its label a direct child of the box. Labels
        // deeper inside a screen are skipped here, as are empty ones.
        if (!box || box->superview() != &window || label->text().isEmpty())
            continue;
        // Of the remaining labels, those with one of the four notice texts count; other text
        // placed directly over the window is left out.
        for (const char *key : { "cSendingCode", "cActivationCodeSent", "cActivatingEllipsis", "cActivationComplete" })
            if (label->text() == text(key))
                titles << label->text();
    }
    return titles;
}

TEST_F(ActivationFlowTest, ACodeTypedWhileTheSentNoticeShowsReplacesIt)
{
    // A person types the mailed code within the two seconds "code sent" stays: each notice takes
    // the place of the one before, never lies over it.
    auto flow = KROAuth1ActivationManagerViewController::create();
    flow->activate();
    settle();
    KREmailActivationBaseViewController *email = emailStep(flow.get());
    ASSERT_NE(email, nullptr);
    email->emailTextField()->setText(QStringLiteral("ann@example.com"));
    email->activateEmail();
    // Comparing whole lists checks both the text and that a single box is up.
    EXPECT_EQ(activityBoxTitles(*window), QStringList { text("cSendingCode") });
    ASSERT_TRUE(testsupport::waitUntil([&] { return codeStep(flow.get()) != nullptr; }));
    EXPECT_EQ(activityBoxTitles(*window), QStringList { text("cActivationCodeSent") });
    // Moves 500 ms into the two seconds of the "code sent" notice, so its timer is still running
    // when the next notices take its place.
    clock.advance(std::chrono::milliseconds(500));

    KRCompleteVerificationBaseViewController *code = codeStep(flow.get());
    code->PINTextField()->setText(standIn().lastCodeFor(QStringLiteral("ann@example.com")));
    ClosingListener listener;
    flow->addDelegate(&listener);
    code->activatePINCode();
    EXPECT_EQ(activityBoxTitles(*window), QStringList { text("cActivatingEllipsis") });
    ASSERT_TRUE(testsupport::waitUntil([&] { return listener.closings > 0; }));
    EXPECT_EQ(activityBoxTitles(*window), QStringList { text("cActivationComplete") });
    // The first notice's own time runs out under the last one: the last stays its two seconds.
    clock.advance(std::chrono::milliseconds(1600));
    // By now 500 + 1600 = 2100 ms have been added since "code sent" appeared, but just 1600 ms
    // since the completion notice did. If the old timer took down whatever box is showing, the
    // list would be empty here.
    EXPECT_EQ(activityBoxTitles(*window), QStringList { text("cActivationComplete") });
    // Brings the completion notice to 1600 + 500 = 2100 ms, past its own two seconds.
    clock.advance(std::chrono::milliseconds(500));
    EXPECT_EQ(activityBoxTitles(*window), QStringList());
    flow->removeDelegate(&listener);
}

// One flow and one email step serve the whole table, so a case must leave the step ready for
// another attempt: not started, without an overlay and with its alert gone.
TEST_F(ActivationFlowTest, EmailStepAlerts)
{
    auto flow = KROAuth1ActivationManagerViewController::create();
    flow->activate();
    settle();
    KREmailActivationBaseViewController *email = emailStep(flow.get());
    ASSERT_NE(email, nullptr);
    const struct
    {
        const char *what;
        QString address;
        // Chooses between the return key and the bar button. The way in matters: for the same
        // invalid address the alert's button reads "Dismiss" after the key and "OK" after the
        // button.
        bool returnKey;
        // The answer for the next token request, or nothing for addresses that are turned down
        // before a request is made.
        std::optional<CloudServiceStandIn::Failure> failure;
        bool online;
        // Whether a request reaches the service. The offline case expects one too: being offline
        // changes which alert explains the failure, not whether the address is sent.
        bool sent;
        QString title;
        QString message;
        QStringList buttons;
        // Null where no particular screen report is expected; the check is then skipped.
        const char *screen;
    } cases[] = {
        { "invalid address by the return key", "ann@", true, std::nullopt, true, false, text("cCheckYourEmailAddress"),
            text("cInvalidEmailAddress"), { text("cDismiss") }, "/activation/error-invalid-email-address" },
        { "invalid address by the button", "ann@", false, std::nullopt, true, false, text("cCheckYourEmailAddress"),
            text("cInvalidEmailAddress"), { text("cOK") }, "/activation/error-invalid-email-address" },
        { "printer domain in other letter case", "desk@Print.ORVIO.example", false, std::nullopt, true, false,
            text("cEnterYourOwnEmailAddress"), text("cPrinterEmailAddressEnterAnother"), { text("cDismiss") },
            "/activation/error-printer-email-address" },
        { "failure with a connection", "ann@example.com", false, CloudServiceStandIn::Failure { 500, "down" }, true,
            true, QString(), text("cActivationNotCompleted"), { text("cCancel"), text("cSendAgainButtonTitle") },
            nullptr },
        { "failure offline", "ann@example.com", true, CloudServiceStandIn::Failure { 500, "down" }, false, true,
            text("cNoInternetConnectionTitile"), text("cNoInternetConnectionDescription"), { text("cDismiss") },
            "/error-no-internet-connection" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The first two cases expect the same screen, so without clearing the first report would
        // satisfy the second case.
        analytics->clear();
        setOnline(c.online);
        if (c.failure)
            standIn().failNext(CloudServiceStandIn::RequestTokenPath, *c.failure);
        const int before = requestTokenRequests();
        email->emailTextField()->setText(c.address);
        if (c.returnKey) {
            // The return key is accepted exactly when the address goes out, so its result is
            // compared with the same flag as the request count.
            EXPECT_EQ(email->textFieldShouldReturn(email->emailTextField()), c.sent);
        } else
            email->activateEmail();
        ASSERT_TRUE(waitForAlert());
        platform::ui::AlertView *alert = interface.visibleAlert();
        EXPECT_EQ(alert->title(), c.title);
        EXPECT_EQ(alert->message(), c.message);
        QStringList buttons;
        for (int i = 0; i < alert->numberOfButtons(); ++i)
            buttons << alert->buttonTitleAtIndex(i);
        EXPECT_EQ(buttons, c.buttons);
        if (c.screen) {
            EXPECT_TRUE(screenReported(QString::fromLatin1(c.screen))) << analytics.lines().join(", ").toStdString();
        }
        // Turned-down addresses must leave the count unchanged; the others add one request, even
        // though it fails.
        EXPECT_EQ(requestTokenRequests() - before, c.sent ? 1 : 0);
        EXPECT_FALSE(email->isStarted());
        EXPECT_EQ(overlayTitle(flow.get()), QString());
        // Button 0 is the one that gives up in these cases (Cancel, Dismiss or OK), so nothing is
        // sent again. The step must then let go of its alert before the next case raises another.
        interface.tapAlertButton(0);
        settle();
        EXPECT_EQ(email->alertView(), nullptr);
    }
    // The last case leaves the connection off, so it is switched back on here.
    setOnline(true);
}

// The step listens to the center and not just to its own requests, so it has to show a failure
// even if something else started the authorization.
TEST_F(ActivationFlowTest, EmailStepShowsAFailureOfARequestItDidNotSend)
{
    auto flow = KROAuth1ActivationManagerViewController::create();
    flow->activate();
    settle();
    KREmailActivationBaseViewController *email = emailStep(flow.get());
    ASSERT_NE(email, nullptr);
    ClosingListener listener;
    flow->addDelegate(&listener);
    standIn().failNext(CloudServiceStandIn::RequestTokenPath, { 500, "down" });
    // Goes straight to the center, bypassing the step. That is why the step still has a null
    // address and does not count as started when the alert appears.
    center().initiateAuthorizationWithEmail(QStringLiteral("ann@example.com"));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(interface.visibleAlert()->message(), text("cActivationNotCompleted"));
    EXPECT_TRUE(email->emailAddress().isNull());
    EXPECT_FALSE(email->isStarted());
    // The same step object is still current: the failure neither rebuilt the step nor closed the
    // flow.
    EXPECT_EQ(emailStep(flow.get()), email);
    EXPECT_EQ(overlayTitle(flow.get()), QString());
    EXPECT_EQ(listener.closings, 0);
    EXPECT_EQ(ApplicationAdditions::topViewController(), flow.get());
    interface.tapAlertButton(0);
    flow->removeDelegate(&listener);
}

// The failure is set for one request, so the repeated one gets a normal answer and leads on to the
// code step.
TEST_F(ActivationFlowTest, SendAgainFromTheFailureAlertRepeatsTheRequest)
{
    auto flow = KROAuth1ActivationManagerViewController::create();
    flow->activate();
    settle();
    KREmailActivationBaseViewController *email = emailStep(flow.get());
    standIn().failNext(CloudServiceStandIn::RequestTokenPath, { 500, "down" });
    email->emailTextField()->setText(QStringLiteral("ann@example.com"));
    email->activateEmail();
    ASSERT_TRUE(waitForAlert());
    // Taken after the failed request, so the difference below counts the repeat alone.
    const int before = requestTokenRequests();
    // Button 1 is "send again"; button 0 would cancel.
    interface.tapAlertButton(1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return codeStep(flow.get()) != nullptr; }));
    EXPECT_EQ(requestTokenRequests(), before + 1);
}

TEST_F(ActivationFlowTest, CodeStepAlerts)
{
    // What must hold after the alert's button has been tapped; the switch at the end of the loop
    // checks it.
    enum Then { BackToEmail, Editable, SentAgain, Dismissed };
    const struct
    {
        const char *what;
        // Status and body to answer with. Either 401 text is shown as an expired code, 400 as a
        // wrong code and 500 as a general failure. The same 500 while offline brings the
        // connection alert instead.
        CloudServiceStandIn::Failure failure;
        bool online;
        QString title;
        QString message;
        QStringList buttons;
        const char *screen;
        // Index of the button to tap: 1 is the action in alerts with two buttons, 0 the lone
        // dismiss button.
        int tap;
        Then then;
    } cases[] = {
        { "expired token", { 401, "Expired token" }, true, text("cActivationCodeExpiredTitle"),
            text("cPreviousActivationHasExpired"), { text("cCancel"), text("cActivate") }, "/activation/code-expired",
            1, BackToEmail },
        { "invalid token", { 401, "Invalid token" }, true, text("cActivationCodeExpiredTitle"),
            text("cPreviousActivationHasExpired"), { text("cCancel"), text("cActivate") }, "/activation/code-expired",
            1, BackToEmail },
        { "invalid code", { 400, "" }, true, text("cCheckYourActivationCodeTitle"), text("cInvalidActivationCode"),
            { text("cDismiss") }, "/activation/error-code-invalid", 0, Editable },
        { "other error", { 500, "down" }, true, QString(), text("cVerificationNotCompleted"),
            { text("cCancel"), text("cTryAgain") }, nullptr, 1, SentAgain },
        { "offline", { 500, "down" }, false, text("cNoInternetConnectionTitile"),
            text("cNoInternetConnectionDescription"), { text("cDismiss") }, "/error-no-internet-connection", 0,
            Dismissed },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The outcomes differ too much to share a flow: some cases go back to the email step, one
        // ends signed in. So a fresh flow is opened on the code step for each.
        auto flow = flowOnCodeStep(QStringLiteral("ann@example.com"));
        KRCompleteVerificationBaseViewController *code = codeStep(flow.get());
        ASSERT_NE(code, nullptr);
        analytics->clear();
        setOnline(c.online);
        // Set after the flow is on screen and just before the code is sent, so the refusal meets
        // this access token request.
        standIn().failNext(CloudServiceStandIn::AccessTokenPath, c.failure);
        const QString mailed = standIn().lastCodeFor(QStringLiteral("ann@example.com"));
        code->PINTextField()->setText(mailed);
        code->activatePINCode();
        // While the request is under way the progress shows and the field is locked, so the code
        // cannot change under it.
        EXPECT_TRUE(code->isSetupVerificationProgressUI());
        EXPECT_FALSE(code->PINTextField()->isEnabled());
        ASSERT_TRUE(waitForAlert());
        platform::ui::AlertView *alert = interface.visibleAlert();
        EXPECT_EQ(alert->title(), c.title);
        EXPECT_EQ(alert->message(), c.message);
        QStringList buttons;
        for (int i = 0; i < alert->numberOfButtons(); ++i)
            buttons << alert->buttonTitleAtIndex(i);
        EXPECT_EQ(buttons, c.buttons);
        if (c.screen) {
            EXPECT_TRUE(screenReported(QString::fromLatin1(c.screen)));
        }
        // The progress must have ended by the time the alert is up, whatever the failure was.
        EXPECT_FALSE(code->isSetupVerificationProgressUI());
        EXPECT_EQ(overlayTitle(flow.get()), QString());
        // The connection returns before the tap, so that what the button starts does not run
        // offline. The count is also taken now, after the refused request, to measure the tap
        // alone.
        setOnline(true);
        const int before = accessTokenRequests();
        interface.tapAlertButton(c.tap);
        settle();
        switch (c.then) {
        case BackToEmail: {
            KREmailActivationBaseViewController *email = emailStep(flow.get());
            ASSERT_NE(email, nullptr);
            // The address is carried back to the email step, so a new code can be asked for
            // without typing it again.
            EXPECT_EQ(email->emailTextField()->text(), QStringLiteral("ann@example.com"));
            break;
        }
        case Editable:
            EXPECT_EQ(codeStep(flow.get()), code);
            EXPECT_TRUE(code->PINTextField()->isEnabled());
            // With a wrong code the keyboard focus returns to the field, ready for a correction.
            EXPECT_TRUE(code->PINTextField()->isFirstResponder());
            break;
        case SentAgain:
            // The same code goes again; the flow then closes.
            EXPECT_EQ(code->PINTextField()->text(), mailed);
            ASSERT_TRUE(testsupport::waitUntil([&] { return center().isAuthorized(); }));
            EXPECT_EQ(accessTokenRequests(), before + 1);
            break;
        case Dismissed:
            // Dismissing sends nothing by itself, but the field is usable again for another try.
            EXPECT_EQ(accessTokenRequests(), before);
            EXPECT_TRUE(code->PINTextField()->isEnabled());
            break;
        }
        // Brings back a common start for the next case: the pending authorization is cancelled, a
        // sign-in such as the one SentAgain ends with is dropped, and the flow is taken off the
        // screen.
        center().cancel();
        center().invalidate();
        root->dismissViewControllerAnimated(false);
        settle();
    }
}

// The button looks at the text without its surrounding white space: "   " and "\n\t" count as
// empty, while " 12ab " has something to send.
TEST_F(ActivationFlowTest, CodeStepRightButtonFollowsTrimmedText)
{
    auto flow = flowOnCodeStep(QStringLiteral("ann@example.com"));
    KRCompleteVerificationBaseViewController *code = codeStep(flow.get());
    ASSERT_NE(code, nullptr);
    const struct
    {
        QString typed;
        bool enabled;
    } cases[] = { { "   ", false }, { "\n\t", false }, { " 12ab ", true } };
    for (const auto &c : cases) {
        code->textFieldShouldChangeCharacters(code->PINTextField(), 0, 0, c.typed);
        EXPECT_EQ(isEnabled(code->rightBarButtonItem()), c.enabled) << c.typed.toStdString();
    }
    // The return key sends spaces as typed; the service refuses them.
    const int before = accessTokenRequests();
    code->PINTextField()->setText(QStringLiteral("   "));
    EXPECT_EQ(code->textFieldShouldReturn(code->PINTextField()), true);
    EXPECT_TRUE(code->isSetupVerificationProgressUI());
    ASSERT_TRUE(waitForAlert());
    // One request went out, unlike on the email step, where a refused address sends nothing.
    EXPECT_EQ(accessTokenRequests(), before + 1);
}

TEST_F(ActivationFlowTest, VerificationLinks)
{
    // No code awaited, or no code in the link: not taken.
    EXPECT_FALSE(KRActivationManagerViewController::handleActivationWithURL(QUrl("nqkorvana://Orvio?vc=123")));
    // From here on a code is awaited, so the next link is turned down for its missing "vc" value
    // and not for the state of the center.
    waitForCode(QStringLiteral("ann@example.com"));
    EXPECT_FALSE(KRActivationManagerViewController::handleActivationWithURL(QUrl("nqkorvana://Orvio?other=1")));

    // A flow on screen on its code step closes through its own observation.
    auto onScreen = KROAuth1ActivationManagerViewController::create();
    // Attached to the flow on screen, not to the shared one that takes the link. Its closing
    // therefore shows that the flow noticed a sign-in it had not started.
    ClosingListener listener;
    onScreen->addDelegate(&listener);
    onScreen->activate();
    settle();
    ASSERT_NE(codeStep(onScreen.get()), nullptr);

    const QString mailed = standIn().lastCodeFor(QStringLiteral("ann@example.com"));
    // The code in the link is the one last mailed, and the call returns true as soon as the link
    // is taken; the sign-in itself finishes later.
    ASSERT_TRUE(KRActivationManagerViewController::handleActivationWithURL(QUrl("nqkorvana://Orvio?vc=" + mailed)));
    KROAuth1ActivationManagerViewController *shared
        = KROAuth1ActivationManagerViewController::defaultOAuth1ActivationController();
    // The shared controller is marked as working on a link while the request runs, and the mark is
    // gone again once the sign-in is complete.
    EXPECT_TRUE(shared->isURLActivation());
    EXPECT_EQ(overlayTitle(shared), text("cActivatingEllipsis"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return listener.closings > 0; }));
    EXPECT_TRUE(center().isAuthorized());
    EXPECT_EQ(overlayTitle(shared), text("cActivationComplete"));
    EXPECT_FALSE(shared->isURLActivation());
    // The shared controller shows its progress as an overlay without being presented, so there is
    // no second screen to take down.
    EXPECT_EQ(shared->presentingViewController(), nullptr);
    settle();
    EXPECT_EQ(ApplicationAdditions::topViewController(), root.get());
    EXPECT_EQ(listener.closings, 1);
    onScreen->removeDelegate(&listener);
}

// Being signed in already must not be mistaken for a sign-in that has just succeeded: the flow
// opens on the email step, stays on screen and announces no closing.
TEST_F(ActivationFlowTest, ActivateWhileSignedInOpensReactivationAndStays)
{
    ASSERT_FALSE(signIn(QStringLiteral("ann@example.com")).isEmpty());
    auto flow = KROAuth1ActivationManagerViewController::create();
    ClosingListener listener;
    flow->addDelegate(&listener);
    flow->activate();
    settle();
    EXPECT_TRUE(screenReported("/activation/reactivation"));
    EXPECT_NE(emailStep(flow.get()), nullptr);
    EXPECT_EQ(ApplicationAdditions::topViewController(), flow.get());
    EXPECT_EQ(listener.closings, 0);

    // On a phone a flow already on top is not presented again.
    const size_t presentations = interface.presentations.size();
    flow->activate();
    settle();
    EXPECT_EQ(interface.presentations.size(), presentations);
    EXPECT_EQ(ApplicationAdditions::topViewController(), flow.get());
    flow->removeDelegate(&listener);
}

TEST_F(ActivationFlowTest, CompletionOverlayOutlivesAFlowOnlyItsPresenterKept)
{
    // As after the expired sign-in alert: the caller activates a flow and lets go of it.
    waitForCode(QStringLiteral("ann@example.com"));
    std::weak_ptr<KROAuth1ActivationManagerViewController> weak;
    // Declared outside the block because it is never taken off the flow and so has to outlive it.
    ClosingListener listener;
    {
        // The block holds the only strong reference this test keeps. After it the flow lives on
        // just because it is presented.
        auto flow = KROAuth1ActivationManagerViewController::create();
        flow->addDelegate(&listener);
        flow->activate();
        settle();
        weak = flow;
    }
    ASSERT_FALSE(weak.expired());
    // The temporary from lock() ends with this statement. The step stays valid because the
    // presenter still holds the flow.
    KRCompleteVerificationBaseViewController *code = codeStep(weak.lock().get());
    ASSERT_NE(code, nullptr);
    code->PINTextField()->setText(standIn().lastCodeFor(QStringLiteral("ann@example.com")));
    code->activatePINCode();
    ASSERT_TRUE(testsupport::waitUntil([&] { return listener.closings > 0; }));
    // A QPointer turns null when the view is destroyed, so the box can be asked about after its
    // flow has gone.
    QPointer<platform::ui::View> box;
    // The strong reference is confined to this block. Held any longer, it would keep the flow
    // alive and the check for its end below would fail.
    if (const auto flow = weak.lock()) {
        ASSERT_EQ(overlayTitle(flow.get()), text("cActivationComplete"));
        box = flow->activityViewController()->view();
    }
    // At 1500 ms the flow has been dismissed and destroyed, while the notice still has half a
    // second of its two seconds left.
    clock.advance(std::chrono::milliseconds(1500));
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(ApplicationAdditions::topViewController(), root.get());
    ASSERT_TRUE(box);
    EXPECT_NE(box->superview(), nullptr);
    clock.advance(std::chrono::milliseconds(1000));
    // At 2500 ms the notice must be down. Either a destroyed box or one taken out of the window
    // will do.
    EXPECT_TRUE(!box || !box->superview());
}

TEST_F(ActivationFlowTest, LinksOpenThePrivacyStatementAndTheWebCentre)
{
    auto flow = KROAuth1ActivationManagerViewController::create();
    flow->activate();
    settle();
    auto *email = dynamic_cast<KREmailActivationViewController *>(flow->activationController());
    ASSERT_NE(email, nullptr);
    // Calls the label's click handler directly, in place of a tap.
    email->privacyLinkLabel()->onClick();

    // The section has a footer, and with it the web link, only while signed in.
    ASSERT_FALSE(signIn(QStringLiteral("ann@example.com")).isEmpty());
    KROrvioActivationTableViewSection section;
    auto *footer = dynamic_cast<KRViewWithTextAndLabel *>(section.footerView());
    ASSERT_NE(footer, nullptr);
    footer->linkLabel()->onClick();

    const std::vector<QUrl> expected { GBInfoDictionaryExtension::gb_privacyStatementURL(),
        QUrl(QStringLiteral("https://connect.orvio.example/")) };
    // Guards the comparison that follows: with an empty privacy address, opening an empty URL
    // would match and pass.
    EXPECT_FALSE(expected.front().isEmpty());
    // Compares the whole list, so order matters and an additional opened address would fail the
    // test.
    EXPECT_EQ(interface.openedUrls, expected);
}

TEST_F(ActivationFlowTest, CancelClosesAndTheNextActivationOpensTheCodeStep)
{
    auto flow = flowOnCodeStep(QStringLiteral("ann@example.com"));
    ClosingListener listener;
    flow->addDelegate(&listener);
    // Cancelling closes the screen but leaves the center waiting for the mailed code. That is why
    // the next flow opens on the code step instead of asking for the address again.
    codeStep(flow.get())->cancel();
    settle();
    EXPECT_EQ(listener.closings, 1);
    EXPECT_EQ(ApplicationAdditions::topViewController(), root.get());
    EXPECT_TRUE(center().isVerificationNeeded());
    auto again = KROAuth1ActivationManagerViewController::create();
    again->activate();
    settle();
    EXPECT_NE(codeStep(again.get()), nullptr);
    flow->removeDelegate(&listener);
}

// Takes one section through signed out, signed in on phone and tablet, signed out and signed in
// again, checking that its answers follow the center's state without the section being made anew.
TEST_F(ActivationFlowTest, AccountSectionForms)
{
    KROrvioActivationTableViewSection section;
    platform::ui::TableView table(QRectF(0, 0, 375, 600));
    EXPECT_EQ(section.numberOfRows(), 0u);
    EXPECT_TRUE(section.title().isNull());
    EXPECT_TRUE(section.footerTitle().isNull());
    EXPECT_EQ(section.footerView(), nullptr);
    EXPECT_EQ(section.heightForFooterInTableView(&table, 0), 0);
    EXPECT_EQ(section.orvioCell(), nullptr);
    // Without an account row the height is a fixed 30; once signed in, row 0 takes the table's own
    // row height.
    EXPECT_EQ(section.cellHeightForRowIndex(0, &table), 30);
    EXPECT_EQ(section.heightForHeaderInTableView(&table, 0), section.activationHeader()->heightForWidth(375));
    // The center's activation title has a text of its own.
    EXPECT_EQ(section.activationHeader()->activateButton()->titleForState(0), QStringLiteral("Activate"));

    // However narrow, the header holds the icon and its insets.
    KROrvioActivationHeaderView *header = section.activationHeader();
    const QSizeF icon = header->logoImageView()->image().size();
    // With no icon loaded the height check below would prove next to nothing.
    ASSERT_FALSE(icon.isEmpty());
    // Starts at width 0, where no room is left for the text, so the icon alone has to set the
    // least height.
    for (const qreal width : { 0.0, 10.0, 60.0 })
        EXPECT_GE(header->heightForWidth(width), icon.height() + header->contentInsets().top()) << width;
    // The header gets the height it asked for itself, so the positions below are those of a layout
    // that fits.
    header->setFrame(QRectF(0, 0, 320, header->heightForWidth(320)));
    header->layoutSubviews();
    EXPECT_EQ(header->activateButton()->frame().left(), header->textLabel()->frame().left());
    // The button sits 10 points below the text and shares its left edge.
    EXPECT_EQ(header->activateButton()->frame().top(), header->textLabel()->frame().bottom() + 10);

    ASSERT_FALSE(signIn(QStringLiteral("bob@example.com")).isEmpty());
    // The idiom changes under a living section, so it must be looked up at each call. The tablet
    // comes last and stays set, and the footer is first asked for after the loop.
    for (const auto idiom :
        { platform::Device::UserInterfaceIdiom::Phone, platform::Device::UserInterfaceIdiom::Pad }) {
        platform::Device::current().setUserInterfaceIdiom(idiom);
        const bool tablet = idiom == platform::Device::UserInterfaceIdiom::Pad;
        EXPECT_EQ(section.numberOfRows(), 1u);
        EXPECT_EQ(section.title(), tablet ? QStringLiteral("") : text("cActivatedThisEmail"));
        // Qt treats a null string and an empty one as equal, so the comparison above cannot tell
        // them apart. On a tablet the title is empty but present, unlike the null title when
        // signed out.
        EXPECT_FALSE(section.title().isNull());
        EXPECT_EQ(section.footerTitle(), text("cOrvioVirtuallyAnywhereAnytime"));
        EXPECT_EQ(section.headerView(), nullptr);
        EXPECT_EQ(section.cellForRowIndex(1, &table), nullptr);
        EXPECT_EQ(section.cellForRowIndex(0, &table)->detailTextLabel()->text(), QStringLiteral("bob@example.com"));
        EXPECT_EQ(section.cellHeightForRowIndex(0, &table), table.rowHeight());
    }
    ASSERT_NE(section.footerView(), nullptr);
    EXPECT_EQ(section.heightForFooterInTableView(&table, 0), section.footerView()->frame().height());
    EXPECT_GT(section.footerView()->frame().height(), 0);
    // Made on the tablet: slogan and link in the list font at the builder's footer and link sizes.
    {
        auto *footer = dynamic_cast<KRViewWithTextAndLabel *>(section.footerView());
        ASSERT_NE(footer, nullptr);
        const auto builder = section.UIBuilder();
        // The builder may name no font of its own; a size of 14 is then expected for the text and
        // for the link.
        const std::optional<QFont> footerFont = builder->footerDefaultFont();
        const std::optional<QFont> linkFont = builder->linkDefaultFont();
        EXPECT_EQ(platform::ui::Font::pointSize(footer->textLabel()->font()),
            footerFont ? platform::ui::Font::pointSize(*footerFont) : 14);
        EXPECT_EQ(platform::ui::Font::pointSize(footer->linkLabel()->font()),
            linkFont ? platform::ui::Font::pointSize(*linkFont) : 14);
        EXPECT_EQ(footer->linkLabel()->linkText(), QStringLiteral("connect.orvio.example"));
        EXPECT_GT(footer->linkLabel()->frame().height(), 10);
    }

    // Signed out again: the row, titles and footer go and the header comes back; signing in
    // brings the same row with the new address.
    ASSERT_EQ(section.cells().size(), 1);
    // Remembered by address to find out later whether the section made a new row or used this one
    // again.
    platform::ui::TableViewCell *accountRow = section.cells().first();
    center().invalidate();
    ASSERT_FALSE(center().isAuthorized());
    // Signing out must show at once in each of these answers, with no reload of the section in
    // between.
    EXPECT_EQ(section.numberOfRows(), 0u);
    EXPECT_TRUE(section.cells().isEmpty());
    EXPECT_EQ(section.orvioCell(), nullptr);
    EXPECT_EQ(section.cellForRowIndex(0, &table), nullptr);
    EXPECT_TRUE(section.title().isNull());
    EXPECT_TRUE(section.footerTitle().isNull());
    EXPECT_EQ(section.footerView(), nullptr);
    EXPECT_EQ(section.heightForFooterInTableView(&table, 0), 0);
    EXPECT_EQ(section.headerView(), section.activationHeader());
    ASSERT_FALSE(signIn(QStringLiteral("carol@example.com")).isEmpty());
    // The very same row object returns, so the section has to keep it alive while cells() is empty
    // and then fill in the new address.
    EXPECT_EQ(section.cells(), QList<platform::ui::TableViewCell *> { accountRow });
    EXPECT_EQ(section.cellForRowIndex(0, &table)->detailTextLabel()->text(), QStringLiteral("carol@example.com"));

    // A new cloud user reloads the section.
    SectionReloads reloads;
    // Set this late so that reloads caused by the sign-ins above are not counted; one change of
    // user must give exactly one.
    section.setDelegate(&reloads);
    accountManager->tellCloudUserChanged();
    EXPECT_EQ(reloads.reloads, 1);
    // The counter was declared after the section and is destroyed before it, so the section must
    // not keep pointing to it.
    section.setDelegate(nullptr);
}

} // namespace

namespace {

// Runs the flow as on a tablet, where it builds its steps from classes of their own.
class TabletActivationFlowTest : public activationtest::ActivationFlowFixture
{
protected:
    platform::Device::UserInterfaceIdiom idiom() const override { return platform::Device::UserInterfaceIdiom::Pad; }
};

TEST_F(TabletActivationFlowTest, StepsOfTheTabletMoveInFromTheSides)
{
    auto flow = KROAuth1ActivationManagerViewController::create();
    flow->activate();
    settle();
    EXPECT_EQ(ApplicationAdditions::topViewController(), flow.get());
    auto *email = dynamic_cast<KRIPadEmailActivationViewController *>(flow->activationController());
    ASSERT_NE(email, nullptr);
    const qreal width = email->view()->frame().width();
    // The list's type is spelled out because braces holding pointers to different view classes
    // would not deduce a common one.
    for (platform::ui::View *part : std::initializer_list<platform::ui::View *> {
             email->instructionLabel(), email->emailTextFieldHolder(), email->privacyLinkLabel() }) {
        EXPECT_EQ(part->frame().left(), KRIPadEmailActivationViewController::XOffset);
        // The margin on the right equals the one on the left, hence twice the offset is taken from
        // the width.
        EXPECT_EQ(part->frame().width(), width - 2 * KRIPadEmailActivationViewController::XOffset);
    }
    // The step sends nothing here: the center starts waiting for a code by itself, and the open
    // flow must notice and move on to the tablet's code step.
    waitForCode(QStringLiteral("ann@example.com"));
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return dynamic_cast<KRIPadCompleteVerificationViewController *>(flow->activationController()) != nullptr;
    }));
}

} // namespace

namespace {

TEST_F(ActivationFlowTest, KeyboardShortensTheStepAndGivesTheRoomBack)
{
    auto flow = KROAuth1ActivationManagerViewController::create();
    flow->activate();
    settle();
    KREmailActivationBaseViewController *email = emailStep(flow.get());
    ASSERT_NE(email, nullptr);
    platform::ui::ScrollView *scroll = email->scrollView();
    const QRectF before = scroll->frame();
    platform::ui::Keyboard::show(216);
    EXPECT_TRUE(email->didHandleKeyboardNotification());
    // The bounds are converted to window coordinates, since the keyboard's frame is not relative
    // to the step's own view.
    const QRectF shown = scroll->convertRectToView(scroll->bounds(), nullptr);
    // Half a point of tolerance leaves room for rounding in the conversion.
    EXPECT_NEAR(shown.bottom(), platform::ui::Keyboard::frame().top(), 0.5);
    platform::ui::Keyboard::hide();
    EXPECT_FALSE(email->didHandleKeyboardNotification());
    // Once the keyboard has gone, the scroll view reaches from its former top to the bottom of its
    // superview. The expected height is worked out from the superview, not copied from the frame
    // saved earlier.
    EXPECT_EQ(scroll->frame().height(), scroll->superview()->frame().height() - before.top());
}

} // namespace
