/*
 * Tests the tablet welcome flow: a pager with two pages, page dots, a skip button and an optional
 * sign-in button. Most tests let showFlow put the flow at the window's root with a recording
 * delegate, then tap, scroll or turn it and read back frames, page delegates, analytics lines and
 * the delegate's log. The flow has to be shown before pages or buttons are looked up, because the
 * lookup helpers go through the flow pointer. The test that opens the flow from the settings
 * builds and presents it by itself, with a delegate of its own.
 */
#include "WelcomeTestSupport.h"

#include "Sources/shell/KRiPadGeneralWelcomeViewController.h"
#include "Sources/shell/KRiPadMSRWelcomeViewController.h"
#include "Sources/shell/KRiPadWelcomeScreenController.h"
#include "Sources/ui/KRPageControl.h"
#include "Sources/ui/MPUIManager.h"

#include "tests/support/ui/InputSynthesis.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

using namespace welcometest;
using platform::ui::View;

class KRiPadWelcomeScreenControllerTest : public WelcomeTest
{
protected:
    void SetUp() override
    {
        // The base set-up goes first because resize works on the window, which this class does not
        // create. The idiom is set after it and before a flow is made, as showFlow expects the
        // factory to hand out the tablet class.
        WelcomeTest::SetUp();
        platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
        resize({ 768, 1024 });
    }
    void resize(QSizeF screen)
    {
        // Screen and window change together, so code that asks the device and code that lays out
        // from the window see the same size.
        platform::Device::current().setMainScreen(screen, 2);
        window->setFrame(QRectF(QPointF(), screen));
        // What the event loop does before the next frame is drawn.
        window->layoutIfNeeded();
        settle();
    }
    // Shown as the root controller shows it on tablets: as the window's root.
    void showFlow(bool signIn)
    {
        auto made = KRWelcomeScreenController::welcomeScreenController();
        // The factory returns a pointer to the base type. The cast gives null for a class other
        // than the tablet one, and the assert then leaves the helper before flow is used.
        flow = std::dynamic_pointer_cast<KRiPadWelcomeScreenController>(made);
        ASSERT_TRUE(flow);
        // The sign-in choice and the delegate are in place before the flow becomes the root, since
        // becoming the root is what puts its view on screen.
        flow->setShouldShowSignInButton(signIn);
        flow->setDelegate(&root);
        window->setRootViewController(flow);
        settle();
    }
    template <typename T> T *page(unsigned index) const
    {
        // Null when the page at that index is of another class, so callers assert the result
        // before they use it.
        return qobject_cast<T *>(flow->scrollView()->viewControllerAtIndex(index));
    }
    platform::ui::ScrollView *pager() const { return flow->scrollView()->scrollView(); }
    QString skipTitle() const { return flow->skipButton()->titleForState(platform::ui::Control::Normal); }
    // A null target view means window coordinates, which the synthetic tap on the window needs.
    void tapView(View *view) { testsupport::tap(*window, view->convertPointToView(view->bounds().center(), nullptr)); }

    RecordingWelcomeDelegate root { true };
    std::shared_ptr<KRiPadWelcomeScreenController> flow;
};

TEST_F(KRiPadWelcomeScreenControllerTest, LaysOutPagerDotsAndButtonsAndAgainAfterARotation)
{
    struct Case
    {
        bool signIn;
        QSizeF screen;
        // An empty signInFrame stands for a flow without that button, which the check below turns
        // into an empty rectangle too.
        QRectF skip, signInFrame;
    };
    // The row is 76 below the pager's bottom (589); buttons centre on the dots.
    const Case cases[] = {
        { false, { 768, 1024 }, { 336, 665, 95, 42 }, {} },
        // round(384 - (95 + 178 + 16) / 2) = round(239.5) = 240.
        { true, { 768, 1024 }, { 240, 665, 95, 42 }, { 351, 665, 178, 42 } },
        { true, { 1024, 768 }, { 368, 665, 95, 42 }, { 479, 665, 178, 42 } },
        { false, { 1024, 768 }, { 464, 665, 95, 42 }, {} },
    };
    // Registered for the whole table, so where signIn is false the button is absent because the
    // flow was told so, not for want of a sign-in screen.
    registerSignIn(2);
    for (const Case &c : cases) {
        // Back to upright before the flow is made, or a case after a landscape one would start out
        // turned and test no rotation.
        resize({ 768, 1024 });
        showFlow(c.signIn);
        // Turned after appearing: the view takes the new size.
        resize(c.screen);
        const double width = c.screen.width();
        EXPECT_EQ(flow->scrollView()->frame(), QRectF(0, 64, width, 525)) << width;
        EXPECT_EQ(flow->scrollView()->pageWidth(), width);
        EXPECT_EQ(flow->pageControl()->frame().center().x(), width / 2);
        EXPECT_EQ(flow->pageControl()->frame().top(), 599);
        // A lone button is centred with the half dropped: (1024 - 95) / 2 = 464.5 gives 464. A
        // pair is centred as one block with the half going up: 512 - 144.5 = 367.5 gives 368, and
        // sign-in follows at 368 + 95 + 16 = 479.
        EXPECT_EQ(flow->skipButton()->frame(), c.skip) << width;
        EXPECT_EQ(flow->activationButton() ? flow->activationButton()->frame() : QRectF(), c.signInFrame) << width;
    }
}

TEST_F(KRiPadWelcomeScreenControllerTest, OnlyTheShownPageTalksToTheFlowAndTheLastReadsDone)
{
    showFlow(false);
    auto *general = page<KRiPadGeneralWelcomeViewController>(0);
    auto *locations = page<KRiPadMSRWelcomeViewController>(1);
    ASSERT_TRUE(general && locations);
    EXPECT_EQ(flow->currentController(), general);
    // A page reaches the flow through its delegate, so the null pointer on page 2 is what keeps it
    // from steering the flow while it is off screen.
    EXPECT_EQ(general->delegate(), flow.get());
    EXPECT_EQ(locations->delegate(), nullptr);
    EXPECT_EQ(skipTitle(), QStringLiteral("Skip"));

    // The dots scroll to the page they pick, animated.
    KRPageControl *dots = flow->pageControl();
    // Three quarters across lies in the right half of the control, which belongs to the second of
    // the two dots.
    testsupport::tap(*window, dots->convertPointToView({ dots->bounds().width() * 0.75, 13 }, nullptr));
    // A moment after the tap the offset must lie strictly between the pages; a jump without
    // animation would already read 768.
    advance(32);
    EXPECT_GT(pager()->contentOffset().x(), 0);
    EXPECT_LT(pager()->contentOffset().x(), 768);
    settle();
    EXPECT_EQ(pager()->contentOffset().x(), 768);
    EXPECT_EQ(flow->currentController(), locations);
    EXPECT_EQ(general->delegate(), nullptr);
    EXPECT_EQ(locations->delegate(), flow.get());
    EXPECT_EQ(skipTitle(), QStringLiteral("Done"));

    // The lock takes touches away from the pager, so the user cannot swipe off the page until that
    // same page unlocks it.
    locations->notifyDelegateRequiresToLockScreen();
    EXPECT_FALSE(flow->scrollView()->isUserInteractionEnabled());
    general->notifyDelegateRequiresToUnLockScreen(); // not the shown page: not heard
    EXPECT_FALSE(flow->scrollView()->isUserInteractionEnabled());
    locations->notifyDelegateRequiresToUnLockScreen();
    EXPECT_TRUE(flow->scrollView()->isUserInteractionEnabled());
    locations->skip();
    EXPECT_EQ(root.log, QStringList { QStringLiteral("dismiss") });
}

TEST_F(KRiPadWelcomeScreenControllerTest, AppearingAgainKeepsOnePageEachAndOneDotsTarget)
{
    showFlow(false);
    // Two rounds of disappearing and appearing, without animation, on the same flow object.
    for (int i = 0; i < 2; ++i) {
        flow->beginAppearanceTransition(false, false);
        flow->endAppearanceTransition();
        flow->beginAppearanceTransition(true, false);
        flow->endAppearanceTransition();
    }
    settle();
    // Two pages make two subviews; pages added afresh on a later appearance would raise the count.
    // The tap below must then move exactly one page, from index 0 to 1.
    EXPECT_EQ(pager()->subviews().size(), 2u);
    KRPageControl *dots = flow->pageControl();
    testsupport::tap(*window, dots->convertPointToView({ dots->bounds().width() * 0.75, 13 }, nullptr));
    settle();
    EXPECT_EQ(flow->scrollView()->currentPageIndex(), 1u);
}

TEST_F(KRiPadWelcomeScreenControllerTest, SignInEndsTheFlowOnceItsScreenHasGoneOrAfterTheDelay)
{
    for (double delay : { 0.0, 2.0 }) {
        // The recorder lives as long as the test, so a dismiss from the first round would
        // otherwise count in the second.
        root.log.clear();
        registerSignIn(delay);
        showFlow(true);
        tapView(flow->activationButton());
        ASSERT_TRUE(activation);
        EXPECT_EQ(flow->presentedViewController(), activation.get());
        activation->setKeepsOpen(delay > 0);
        activation->finish(true);
        // Both buttons sit on this view, so switching off its touches stops a second tap from
        // skipping or signing in again during the wait.
        EXPECT_FALSE(flow->view()->isUserInteractionEnabled());
        if (delay > 0) {
            // The delay is in seconds and advance counts milliseconds: 2.0 is 2000, so at 1999 the
            // log is still empty and one more ends the flow.
            advance(1999);
            EXPECT_TRUE(root.log.isEmpty());
            advance(1);
        }
        // With a delay of 0 the test itself moves no time after finish, so the dismiss has to be
        // logged by then.
        EXPECT_EQ(root.log, QStringList { QStringLiteral("dismiss") }) << delay;
    }
}

TEST_F(KRiPadWelcomeScreenControllerTest, CancelledSignInStays)
{
    registerSignIn(0);
    showFlow(true);
    tapView(flow->activationButton());
    activation->finish(false);
    settle();
    // 3000 is beyond the 2000 that the longer successful case waits, so a dismissal that was
    // merely late would show up here.
    advance(3000);
    EXPECT_TRUE(root.log.isEmpty());
    EXPECT_TRUE(flow->view()->isUserInteractionEnabled());
}

TEST_F(KRiPadWelcomeScreenControllerTest, ShownAgainFromTheSettingsClosesItselfAnimated)
{
    // The flag marks the welcome as one to skip, yet the factory must still return a flow when
    // asked for one.
    KRWelcomeScreenController::setSkipWelcomeScreen(true);
    auto settings = std::make_shared<KRViewController>();
    window->setRootViewController(settings);
    flow = std::dynamic_pointer_cast<KRiPadWelcomeScreenController>(
        KRWelcomeScreenController::welcomeScreenController());
    ASSERT_TRUE(flow);
    RecordingWelcomeDelegate section(false);
    flow->setDelegate(&section);
    settings->presentViewController(flow, false);
    settle();
    // Both pages are reported on appearing, though the second is off screen, and under the
    // settings path instead of /welcome.
    EXPECT_EQ(analytics.lines(),
        (QStringList { QStringLiteral("screen /settings/view-intro-again/orvio"),
            QStringLiteral("screen /settings/view-intro-again/msv") }));
    tapView(flow->skipButton());
    // The log holds willDismiss and no dismiss: this delegate is told of the closing, and the flow
    // carries it out.
    EXPECT_EQ(section.log, QStringList { QStringLiteral("willDismiss") });
    // Read before settle, while the animated closing is still under way; after it the presenting
    // controller has let go of the flow.
    EXPECT_TRUE(flow->isBeingDismissed());
    settle();
    EXPECT_EQ(settings->presentedViewController(), nullptr);
}

TEST_F(KRiPadWelcomeScreenControllerTest, PicturesFollowThePagerAndTheWidthAfterARotation)
{
    showFlow(false);
    EXPECT_EQ(analytics.lines(),
        (QStringList { QStringLiteral("screen /welcome/orvio"), QStringLiteral("screen /welcome/msv") }));
    auto *general = page<KRiPadGeneralWelcomeViewController>(0);
    auto *locations = page<KRiPadMSRWelcomeViewController>(1);
    ASSERT_TRUE(general && locations);
    // The page area lies below the 47-point bar; the texts inside it, 19 from its top.
    EXPECT_EQ(general->holderView()->frame(), QRectF(0, 47, 768, 478));
    EXPECT_EQ(general->titleLabel()->frame().top(), 19);
    EXPECT_EQ(general->messageLabel()->frame().top(), 19 + general->titleLabel()->frame().height() + 15);

    struct Case
    {
        // The centre is in the scrolled content's coordinates, so a picture that seems to stand
        // still on screen has an x that grows with the offset.
        double width, offset;
        KRWelcomeBaseViewController::Record record;
        QPointF centre;
        double alpha;
        bool hidden;
    };
    const auto check = [](const Case &c) {
        const View *picture = c.record->view();
        EXPECT_NEAR(picture->frame().center().x(), c.centre.x(), 1e-9) << c.width << " at " << c.offset;
        EXPECT_NEAR(picture->frame().center().y(), c.centre.y(), 1e-9) << c.width << " at " << c.offset;
        EXPECT_NEAR(picture->alpha(), c.alpha, 1e-9) << c.width << " at " << c.offset;
        EXPECT_EQ(picture->isHidden(), c.hidden) << c.width << " at " << c.offset;
    };
    // Taken once before scrolling and reused at another width, so the checks also require that the
    // title keeps its height.
    const double titleY = general->titleHolder()->view()->frame().center().y();
    // 768 wide: H = 384; the print-locations page starts its pins at fractions of the width.
    const Case portrait[] = {
        { 768, 0, general->titleHolder(), { 384, titleY }, 1, false },
        { 768, 0, general->imageHolder(), { 389, 310 }, 1, false },
        { 768, 0, general->XLSIconHolder(), { 583, 380 }, 1, false },
        { 768, 480, general->IMGIconHolder(), { 2 * 768 + 172, 227 }, 1, true }, // ends at 0.625 W
        { 768, 0, locations->imageHolder(), { 768, 317 }, 0, false },
        { 768, 576, locations->imageHolder(), { 574.5, 317 }, 0.5, false },
        { 768, 768, locations->imageHolder(), { 381, 317 }, 1, false },
        // The hotel starts at 576 from 246 - 192 = 54 and stays put on screen while it drops.
        { 768, 576, locations->hotelIconHolder(), { 54, 142 }, 0, false },
        { 768, 672, locations->hotelIconHolder(), { 150, 211 }, 0.5, false },
        { 768, 768, locations->hotelIconHolder(), { 246, 280 }, 1, false },
    };
    // The offset is set without animation and check follows with no settle, so the pictures must
    // be placed within that call. At 576 the locations picture is halfway from 768 to 381, at
    // 574.5 with alpha 0.5. From 576 to 672 the hotel's x grows by the same 96 as the offset.
    for (const Case &c : portrait) {
        pager()->setContentOffset(QPointF(c.offset, 0));
        check(c);
    }

    // Turned on page 2: the pager keeps the page, every record is placed for the new width.
    pager()->setContentOffset(QPointF(768, 0));
    resize({ 1024, 768 });
    EXPECT_EQ(pager()->contentOffset().x(), 1024);
    EXPECT_EQ(locations->view()->frame().width(), 1024);
    const Case landscape[] = {
        { 1024, 1024, locations->imageHolder(), { 509, 317 }, 1, false },
        { 1024, 1024, locations->hotelIconHolder(), { 374, 280 }, 1, false },
        { 1024, 1024, general->titleHolder(), { 0, titleY }, 1, false },
        { 1024, 1024, general->XLSIconHolder(), { 2048 + 141, 380 }, 1, true },
    };
    // Centres hang on half the width: 384 - 3 = 381 becomes 512 - 3 = 509, and the hotel's 384 -
    // 138 = 246 becomes 512 - 138 = 374. The heights do not change.
    for (const Case &c : landscape)
        check(c);
    pager()->setContentOffset(QPointF(0, 0));
    // The first page was off screen during the turn and must be placed anew as well: 384 + 5 = 389
    // becomes 512 + 5 = 517.
    check({ 1024, 0, general->imageHolder(), { 517, 310 }, 1, false });
    check({ 1024, 0, general->PDFIconHolder(), { 350, 410 }, 1, false });
}

TEST_F(KRiPadWelcomeScreenControllerTest, ButtonsSitOnTheViewInBoldAndKeepToTheBottomAsTheyTurn)
{
    registerSignIn(2);
    showFlow(true);
    const QFont bold = UIBuilderOrPlain(flow.get())->boldDefaultFontOfSize(16);
    // The top margin is not among the flexible ones, so the buttons keep their distance from the
    // top while the other margins stretch. This agrees with the y of 665 expected in both
    // orientations.
    const unsigned margins
        = platform::ui::FlexibleLeftMargin | platform::ui::FlexibleRightMargin | platform::ui::FlexibleBottomMargin;
    ASSERT_TRUE(flow->activationButton());
    for (platform::ui::Button *button : { flow->skipButton(), flow->activationButton() }) {
        EXPECT_EQ(button->superview(), flow->view());
        EXPECT_EQ(button->titleLabel()->font(), bold);
        EXPECT_EQ(button->titleLabel()->minimumScaleFactor(), 0.5);
        EXPECT_TRUE(button->titleLabel()->adjustsFontSizeToFitWidth());
        EXPECT_EQ(button->autoresizingMask(), margins);
    }
}
