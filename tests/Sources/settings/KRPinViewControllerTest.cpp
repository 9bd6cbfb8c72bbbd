/*
 * Exercises PIN entry from the digit view up to the controllers that set, confirm and validate a
 * PIN. Typed, deleted and pasted text goes into a KRPinView; the controller acts when the PIN is
 * complete, changes title and colour on a refusal, and tells its delegate about an accepted or
 * newly chosen PIN. PinEvents plays that delegate and logs calls as text, so tests can compare
 * content and order. Tests that expect validation to succeed first enable restrictions with a
 * known passcode in the shared manager. Recorders are detached before they go out of scope.
 */
#include "SettingsUIFixture.h"

#include "Sources/settings/KRPinView.h"
#include "Sources/settings/KRSetupPinViewController.h"
#include "Sources/settings/KRStandaloneRestrictionsValidateViewController.h"
#include "Sources/settings/KRValidatePinViewController.h"
#include "Sources/ui/KRViewWithLabel.h"
#include "platform/Bundle.h"
#include "platform/ui/Label.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

namespace {

// Expected titles and hints are looked up by key, so the comparisons don't depend on the active
// language.
QString pinText(const char *key)
{
    return platform::localizedString(QString::fromLatin1(key));
}

// One recorder implements both delegate interfaces, so it can be handed to validating and setup
// controllers alike.
struct PinEvents : KRValidatePinViewControllerDelegate, KRSetupPinViewControllerDelegate
{
    QStringList log;
    void pinViewControllerWillAppear(KRPinViewController *, bool animated) override
    {
        // The bool is formatted as a number, so the log reads "will-appear 0" without animation
        // and "will-appear 1" with it.
        log << QStringLiteral("will-appear %1").arg(animated);
    }
    void pinViewControllerDidAppear(KRPinViewController *, bool animated) override
    {
        log << QStringLiteral("did-appear %1").arg(animated);
    }
    void pinViewControllerWillDisappear(KRPinViewController *, bool animated) override
    {
        log << QStringLiteral("will-disappear %1").arg(animated);
    }
    void pinViewControllerDidDisappear(KRPinViewController *, bool animated) override
    {
        log << QStringLiteral("did-disappear %1").arg(animated);
    }
    void pinViewControllerDidValidatePin(KRPinViewController *) override { log << QStringLiteral("valid"); }
    // The prefix with its trailing space lets a test pick out obtained PINs with filter("pin "),
    // since no other logged line contains it.
    void pinViewControllerDidObtainPin(KRPinViewController *, const QString &pin) override { log << "pin " + pin; }
};

class KRPinViewControllerTest : public SettingsUITest
{
};

} // namespace

TEST_F(KRPinViewControllerTest, PinViewTakesOnlyWholeDigitInput)
{
    KRPinView view(QRectF(0, 0, 320, 100));
    int changes = 0;
    view.addTarget([&](platform::ui::Control *) { ++changes; }, platform::ui::Control::ValueChanged);
    // The PIN carries over from row to row: "a" leaves the "1" alone, and "2 " adds just the 2.
    // "34" then fills the four places, so the "5" is dropped.
    const struct
    {
        const char *typed;
        const char *pin;
    } cases[] = { { "1", "1" }, { "a", "1" }, { "2 ", "12" }, { "34", "1234" }, { "5", "1234" } };
    for (const auto &c : cases) {
        type(&view, QString::fromLatin1(c.typed));
        EXPECT_EQ(view.pin(), QString::fromLatin1(c.pin)) << c.typed;
    }
    // One change is sent per accepted digit: 1, 2, 3 and 4. "34" therefore counts twice, while
    // "a", the space and "5" count nothing.
    EXPECT_EQ(changes, 4);
    for (int i = 0; i < view.pinBoxes().size(); ++i)
        EXPECT_TRUE(view.pinBoxes()[i]->isPinState()) << i;

    // Five deletions meet four digits. The first four bring the count from 4 to 8, and the fifth
    // finds the PIN empty.
    for (int i = 0; i < 5; ++i)
        backspace(&view);
    EXPECT_EQ(view.pin(), QString());
    EXPECT_EQ(changes, 8) << "a delete on an empty PIN does nothing";
    EXPECT_FALSE(view.pinBoxes()[0]->isPinState());

    // Pasted text goes in whole or not at all.
    const struct
    {
        // These rows share one view too. "12a4" and the five-digit "12345" leave it empty, then
        // "12" goes in. "345" would make five digits, so it is refused whole and not cut to fit;
        // "34" completes 1234.
        const char *pasted;
        const char *pin;
    } pastes[] = { { "12a4", "" }, { "12345", "" }, { "12", "12" }, { "345", "12" }, { "34", "1234" } };
    for (const auto &p : pastes) {
        QGuiApplication::clipboard()->setText(QString::fromLatin1(p.pasted));
        QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(view.pin(), QString::fromLatin1(p.pin)) << p.pasted;
    }
    // Neither an empty insertion nor a reset may send a change. The count stood at 8, and the two
    // accepted pastes add one each whatever their length, which makes 10.
    view.insertText(QString());
    view.resetPin();
    EXPECT_EQ(changes, 10) << "reset sends nothing";
}

TEST_F(KRPinViewControllerTest, PinViewHeightLeavesOutTheHint)
{
    KRPinView view(QRectF(10, 20, 320, 0));
    // Without title and hint the expected height is the box height plus 20, so the 0 and the 20
    // act vertically and the two 22s don't.
    view.setContentInsets(platform::ui::EdgeInsets(22, 0, 22, 20));
    view.sizeToFit();
    const qreal boxHeight = view.pinBoxes()[0]->sizeThatFits(QSizeF()).height();
    // Guards the comparisons below, which would prove little if the boxes had no height.
    ASSERT_GT(boxHeight, 0);
    EXPECT_EQ(view.frame(), QRectF(10, 20, 320, 20 + boxHeight));
    view.setText(QStringLiteral("Title"));
    view.setHint(QStringLiteral("Hint"));
    view.sizeToFit();
    // Measured while a hint is set. Clearing the hint and sizing again must give the same height,
    // so the hint takes no part in it.
    const qreal withTitle = view.frame().height();
    EXPECT_GT(withTitle, 20 + boxHeight);
    view.setHint(QString());
    view.sizeToFit();
    EXPECT_EQ(view.frame().height(), withTitle);
    EXPECT_TRUE(view.hintView()->isHidden());
}

TEST_F(KRPinViewControllerTest, ValidatingShowsWrongPinUntilTheNextDigit)
{
    // The passcode must be in place before a PIN is compared; without it the refusal below would
    // happen for the wrong reason.
    ASSERT_TRUE(
        KRRestrictionsManager::sharedRestrictionsManager().enableRestrictionsWithPasscode(QStringLiteral("2468")));
    KRRestrictionsValidatePinViewController controller;
    PinEvents events;
    controller.setDelegate(&events);
    controller.presentInViewController(host.get(), false);
    ASSERT_TRUE(controller.isPresented());
    // The validating controller keeps using this view after a refusal, so the pointer stays good
    // for the second try.
    KRPinView *pin = controller.pinView();
    EXPECT_TRUE(pin->isFirstResponder());
    EXPECT_EQ(pin->text(), pinText("cTypePassword"));
    EXPECT_EQ(pin->hint(), QString()) << "no hint on phones";

    // Nothing is pressed to submit: the fourth digit starts the comparison. A refusal empties the
    // view, ready for the next try.
    type(pin, QStringLiteral("1357"));
    EXPECT_EQ(pin->text(), pinText("cWrongPassword"));
    EXPECT_EQ(pin->textColor(), controller.errorTextColor());
    EXPECT_EQ(pin->pin(), QString());
    EXPECT_EQ(screens(), QStringList { "/settings/parental-control/password" });
    EXPECT_FALSE(events.log.contains("valid"));

    // This digit both clears the error and counts as the start of the new PIN, so adding "468"
    // gives 2468.
    type(pin, QStringLiteral("2"));
    EXPECT_EQ(pin->text(), pinText("cTypePassword"));
    EXPECT_EQ(pin->textColor(), controller.normalTextColor());
    type(pin, QStringLiteral("468"));
    EXPECT_EQ(events.log.last(), "valid");
    // The recorder is declared after the controller and is therefore destroyed first. Detaching it
    // keeps the controller from calling a dead object during its own destruction.
    controller.setDelegate(nullptr);
}

TEST_F(KRPinViewControllerTest, LockOffRefusesEveryPin)
{
    KRRestrictionsValidatePinViewController controller;
    PinEvents events;
    controller.setDelegate(&events);
    controller.presentInViewController(host.get(), false);
    // No passcode has been enabled here. A lock that is off must answer like a wrong PIN and not
    // let everything through.
    for (const char *typed : { "0000", "1234", "9999" }) {
        type(controller.pinView(), QString::fromLatin1(typed));
        EXPECT_EQ(controller.pinView()->text(), pinText("cWrongPassword")) << typed;
    }
    EXPECT_FALSE(events.log.contains("valid"));
    controller.setDelegate(nullptr);
}

TEST_F(KRPinViewControllerTest, SetupTakesTheSamePinTwice)
{
    KRSetupPinViewController controller;
    PinEvents events;
    controller.setDelegate(&events);
    controller.setAnimation(KRPinViewController::AnimationSlide);
    controller.presentInViewController(host.get(), false);
    KRPinView *first = controller.pinView();
    type(first, QStringLiteral("1234"));
    EXPECT_TRUE(controller.isValidating());
    // The confirmation view takes over once the slide has run, so pinView() is asked again
    // afterwards.
    advance(1);
    settle();
    KRPinView *confirmation = controller.pinView();
    ASSERT_NE(confirmation, first) << "a fresh view slides in for the confirmation";
    EXPECT_TRUE(confirmation->isFirstResponder());
    EXPECT_TRUE(platform::ui::Keyboard::isVisible()) << "the number pad stays up across the hand-over";
    EXPECT_EQ(confirmation->text(), pinText("cConfirmPassword"));

    // A mismatch starts over.
    type(confirmation, QStringLiteral("1243"));
    // 1243 has the digits of 1234 in another order, so the comparison has to respect position. The
    // controller falls back to the first step and shows the message in the view already on screen.
    EXPECT_FALSE(controller.isValidating());
    EXPECT_EQ(confirmation->text(), pinText("cPasswordDontMatch"));
    EXPECT_EQ(confirmation->textColor(), controller.errorTextColor());
    // The view that held the failed confirmation now takes the first entry of the new round: "5"
    // and "678" make 5678.
    type(confirmation, QStringLiteral("5"));
    EXPECT_EQ(confirmation->text(), pinText("cTypePassword"));
    type(confirmation, QStringLiteral("678"));
    advance(1);
    settle();
    // Another slide has replaced the view, so the earlier pointer can't be used for the second
    // confirmation.
    type(controller.pinView(), QStringLiteral("5678"));
    // A single line shows that neither 1234 nor the mismatched entry reached the delegate.
    EXPECT_EQ(events.log.filter("pin "), QStringList { "pin 5678" });
    controller.setDelegate(nullptr);
}

TEST_F(KRPinViewControllerTest, PinRidesOnTheKeyboardAndOnlyDismissalTakesItAway)
{
    KRSetupPinViewController controller;
    PinEvents events;
    controller.setDelegate(&events);
    controller.setAnimation(KRPinViewController::AnimationSlide);
    controller.presentInViewController(host.get(), false);
    EXPECT_EQ(events.log, (QStringList { "will-appear 0", "did-appear 0" }));
    const QRectF keyboard = platform::ui::Keyboard::frame();
    // The bottom edge of the PIN view must meet the top of the keyboard with no gap or overlap.
    EXPECT_EQ(controller.pinView()->frame().bottom(), keyboard.top()) << "alignment 2 puts the boxes on the pad";

    controller.presentInViewController(host.get(), false);
    EXPECT_EQ(events.log.size(), 2) << "presenting twice does nothing";

    platform::ui::Keyboard::hide();
    EXPECT_TRUE(controller.isPresented()) << "hiding the pad by other means leaves the PIN view";

    controller.dismissAnimated(false);
    EXPECT_FALSE(controller.isPresented());
    // Skips the two appearance lines logged above, leaving what the dismissal added.
    EXPECT_EQ(events.log.mid(2), (QStringList { "will-disappear 0", "did-disappear 0" }));
    controller.dismissAnimated(false);
    EXPECT_EQ(events.log.size(), 4) << "dismissing when not presented does nothing";

    // Animated: the slide ends before the delegate hears it.
    events.log.clear();
    controller.presentInViewController(host.get(), true);
    // Before settling, just the first half of the pair may have been sent; the "did" half waits
    // for the slide.
    EXPECT_EQ(events.log, QStringList { "will-appear 1" });
    settle();
    EXPECT_EQ(events.log.last(), "did-appear 1");
    controller.dismissAnimated(true);
    // The controller still counts as presented while it slides out, and changes over when the
    // movement ends.
    EXPECT_TRUE(controller.isPresented());
    settle();
    EXPECT_FALSE(controller.isPresented());
    EXPECT_EQ(events.log.last(), "did-disappear 1");
    controller.setDelegate(nullptr);
}

TEST_F(KRPinViewControllerTest, TabletShowsHintAndPlacesFromTheTop)
{
    // Switched before the controller is built, so that it is set up for a tablet from the start.
    useTablet();
    KRRestrictionsValidatePinViewController controller;
    controller.presentInViewController(host.get(), false);
    EXPECT_EQ(controller.pinView()->hint(), pinText("cNumbersOnlyWithParentheses"));
    EXPECT_EQ(controller.pinView()->frame().top(), 80);
    EXPECT_EQ(controller.pinView()->contentInsets(), platform::ui::EdgeInsets(100, 20, 100, 20));
}

TEST_F(KRPinViewControllerTest, StandaloneScreenAsksAndPassesTheResultOn)
{
    ASSERT_TRUE(
        KRRestrictionsManager::sharedRestrictionsManager().enableRestrictionsWithPasscode(QStringLiteral("1111")));
    auto screen = std::make_shared<KRStandaloneRestrictionsValidateViewController>();
    PinEvents events;
    screen->setDelegate(&events);
    // Making the screen the window's root is enough to bring up its inner PIN controller; the test
    // doesn't present it.
    window->setRootViewController(screen);
    window->layoutIfNeeded();
    EXPECT_EQ(screen->title(), pinText("cParentalControl"));
    ASSERT_TRUE(screen->validatePinViewController()->isPresented());
    // Checks for membership, not equality, which leaves room for other screens reported on the
    // way.
    EXPECT_TRUE(screens().contains("/web/password"));
    type(screen->validatePinViewController()->pinView(), QStringLiteral("1111"));
    // The PIN goes into the inner controller, yet the recorder is attached to the outer screen, so
    // this line proves that the result is passed on.
    EXPECT_EQ(events.log.last(), "valid");
    screen->setDelegate(nullptr);
    // The window outlives this test body, so its usual root goes back in.
    window->setRootViewController(host);
}
