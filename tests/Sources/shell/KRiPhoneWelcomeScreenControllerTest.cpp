/*
 * Drives the phone welcome flow inside a window with synthesized touches and a clock the test
 * advances, and checks its page list, layout, paging, sign-in, ending and picture movement. The
 * fixture puts a flow on show and records its end through a delegate. Tests that want the sign-in
 * button register a sign-in flow before showing, since the button needs that as well as being
 * asked for. Expected numbers assume a screen 320 points wide, so half a page is 160.
 */
#include "WelcomeTestSupport.h"

#include "Sources/shell/KRWelcomeBaseViewController.h"
#include "Sources/shell/KRiPhoneWelcomeScreenController.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/KRPageControl.h"

#include "tests/support/ui/InputSynthesis.h"

#include "platform/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

using namespace welcometest;
using platform::ui::View;

namespace {

// A phone flow over a page list given by the test.
class PhoneWelcomeFlowWithData : public KRiPhoneWelcomeScreenController
{
public:
    explicit PhoneWelcomeFlowWithData(QVariant data)
        : m_data(std::move(data))
    { }

protected:
    // Reached only once construction is over: C++ would not dispatch to this override from the
    // base constructor, so the list has to be read by a later call.
    QVariant welcomeScreenData() const override { return m_data; }

private:
    QVariant m_data;
};

QVariantMap phoneWelcomeEntry(const QString &className, bool firstLaunchOnly = false)
{
    QVariantMap entry;
    // A null name leaves the class key out, so phoneWelcomeEntry(QString()) gives an empty map; an
    // empty but non-null name would still be inserted.
    if (!className.isNull())
        entry.insert(QStringLiteral("welcomeViewControllerClass"), className);
    // The key counts whatever its value.
    if (firstLaunchOnly)
        entry.insert(QStringLiteral("welcomeViewControllerFirstLaunchOnly"), false);
    return entry;
}

QPointF phoneWelcomeCentre(const View *view)
{
    return view->frame().center();
}

} // namespace

class KRiPhoneWelcomeScreenControllerTest : public WelcomeTest
{
protected:
    // Shows the flow as the root controller does: in a navigation controller filling the window.
    void show(const std::shared_ptr<KRiPhoneWelcomeScreenController> &shown, QSizeF screen = { 320, 568 })
    {
        platform::Device::current().setMainScreen(screen, 2);
        window->setFrame(QRectF(QPointF(), screen));
        flow = shown;
        flow->setDelegate(&root);
        navigation = std::make_shared<KRNavigationController>(flow);
        window->setRootViewController(navigation);
        settle();
    }
    void showFlow(bool signIn, QSizeF screen = { 320, 568 })
    {
        auto made = std::make_shared<KRiPhoneWelcomeScreenController>();
        made->setShouldShowSignInButton(signIn);
        show(made, screen);
    }

    // Takes a point in the view's own coordinates and gives window coordinates, ready for a
    // synthesized touch. The default (-1, -1) is a marker for the view's centre, so that exact
    // point can't be asked for.
    QPointF inWindow(View *view, QPointF point = { -1, -1 }) const
    {
        if (point == QPointF(-1, -1))
            point = view->bounds().center();
        return view->convertPointToView(point, nullptr);
    }
    void tapView(View *view) { testsupport::tap(*window, inWindow(view)); }
    QString skipTitle() const { return flow->skipButton()->titleForState(platform::ui::Control::Normal); }

    // Logs "dismiss" when the flow ends; the settings test makes its own delegate with false and
    // gets "willDismiss" instead.
    RecordingWelcomeDelegate root { true };
    std::shared_ptr<KRiPhoneWelcomeScreenController> flow;
    std::shared_ptr<KRNavigationController> navigation;
};

TEST_F(KRiPhoneWelcomeScreenControllerTest, PageListLeavesOutFirstLaunchOnlyEntriesOnceFinishedAndUnknownClasses)
{
    // Four entries, one for each reason to keep or drop a page: a known class, an unknown one,
    // none at all, and a known one meant for the first launch. With the flag off, the first and
    // last survive; with it on, just the first.
    const QVariantList data { phoneWelcomeEntry(QStringLiteral("KRGeneralWelcomeViewController")),
        phoneWelcomeEntry(QStringLiteral("NoSuchWelcomePage")), phoneWelcomeEntry(QString()),
        phoneWelcomeEntry(QStringLiteral("KRMSRWelcomeViewController"), true) };
    const QStringList both { QStringLiteral("KRGeneralWelcomeViewController"),
        QStringLiteral("KRMSRWelcomeViewController") };
    struct Case
    {
        QVariant data;
        bool finishedOnce;
        QStringList pages;
    } cases[] = {
        { data, false, both },
        { data, true, { QStringLiteral("KRGeneralWelcomeViewController") } },
        { QVariant(QStringLiteral("not a list")), false, {} },
        { QVariant(), false, {} },
    };
    for (const Case &c : cases) {
        KRWelcomeScreenController::setSkipWelcomeScreen(c.finishedOnce);
        PhoneWelcomeFlowWithData made(c.data);
        EXPECT_EQ(made.welcomeViewControllersClasses(), c.pages) << c.data.toString().toStdString();
        // Read once: a later change of the flag does not change the flow's pages.
        KRWelcomeScreenController::setSkipWelcomeScreen(!c.finishedOnce);
        EXPECT_EQ(made.welcomeViewControllersClasses(), c.pages);
    }
    // The bundle's own list shows both pages, also when shown again.
    for (bool finishedOnce : { false, true }) {
        KRWelcomeScreenController::setSkipWelcomeScreen(finishedOnce);
        EXPECT_EQ(KRiPhoneWelcomeScreenController().welcomeViewControllersClasses(), both);
    }
}

TEST_F(KRiPhoneWelcomeScreenControllerTest, EmptyPageListShowsNoPageAndSkip)
{
    show(std::make_shared<PhoneWelcomeFlowWithData>(QVariant()));
    EXPECT_TRUE(flow->viewControllers().empty());
    EXPECT_EQ(flow->pageControl()->numberOfPages(), 0);
    // Without pages no page counts as the last, so the title stays "Skip", and the button must
    // still end the flow.
    EXPECT_EQ(skipTitle(), QStringLiteral("Skip"));
    tapView(flow->skipButton());
    EXPECT_EQ(root.log, QStringList { QStringLiteral("dismiss") });
}

TEST_F(KRiPhoneWelcomeScreenControllerTest, ShortScreenSqueezesTitleAndDotsTallScreenCentresThePages)
{
    struct Case
    {
        double screenHeight;
        bool signIn;
        // Trace for 480: the title moves up from 50 to 29 and ends at 59, the dots move down from
        // 368 to 389. That leaves 330 points for pages 310 high, so they start 10 below the title,
        // at 69.
        double titleTop, pageControlTop, scrollTop;
        // Alone, Skip is centred: (320 - 95) / 2 = 112.5, kept as 112. With sign-in, Skip starts
        // at 16 and ends at 111; the second button follows 16 further on at 127 and, 177 wide,
        // ends at 304, again 16 from the edge.
        QRectF skip, signInFrame;
    };
    // The title is 30 points high; the page control 8; the button row 43, 19 above the bottom.
    const Case cases[] = {
        // 480: row at 418, dots at 368; gap 288 < 337, so both move by round((330 - 288) / 2) = 21.
        { 480, false, 29, 389, 69, { 112, 418, 95, 43 }, {} },
        { 480, true, 29, 389, 69, { 16, 418, 95, 43 }, { 127, 418, 177, 43 } },
        // 568: row at 506, dots at 456; gap 376 keeps them; pages at 80 + 7 + round(66 / 2).
        { 568, false, 50, 456, 120, { 112, 506, 95, 43 }, {} },
    };
    for (const Case &c : cases) {
        // Registered from the second case on, so the 568 case also shows that a registered flow
        // adds no button when it isn't asked for.
        if (c.signIn)
            registerSignIn(2);
        showFlow(c.signIn, { 320, c.screenHeight });
        ASSERT_EQ(flow->titleLabel()->frame().height(), 30);
        EXPECT_EQ(flow->titleLabel()->frame(), QRectF(0, c.titleTop, 320, 30)) << c.screenHeight;
        EXPECT_EQ(flow->pageControl()->frame(), QRectF(0, c.pageControlTop, 320, 8)) << c.screenHeight;
        EXPECT_EQ(flow->scrollView()->frame(), QRectF(0, c.scrollTop, 320, 310)) << c.screenHeight;
        EXPECT_EQ(flow->skipButton()->frame(), c.skip) << c.screenHeight;
        EXPECT_EQ(flow->activationButton() ? flow->activationButton()->frame() : QRectF(), c.signInFrame);
        EXPECT_EQ(flow->scrollView()->contentSize(), QSizeF(640, 310));
        // The screen fades in.
        EXPECT_EQ(flow->holderView()->alpha(), 1);
    }
}

TEST_F(KRiPhoneWelcomeScreenControllerTest, ScrollingPastHalfAPageSwitchesThePage)
{
    showFlow(false);
    const double y = flow->scrollView()->frame().center().y();
    struct Case
    {
        // Points the content is dragged after the pan has begun. 159 is still page 0; 160, exactly
        // half of 320, already counts as page 1.
        int drag;
        int page;
    } cases[] = { { 159, 0 }, { 160, 1 }, { 161, 1 } };
    for (const Case &c : cases) {
        // The pan starts once the finger has moved 20 points; the content follows from there.
        testsupport::press(*window, { 300, y });
        testsupport::move(*window, { 280, y });
        testsupport::move(*window, { 280.0 - c.drag, y });
        EXPECT_EQ(flow->scrollView()->contentOffset().x(), c.drag);
        EXPECT_EQ(flow->pageControl()->currentPage(), c.page) << c.drag;
        EXPECT_EQ(flow->currentPage(), c.page) << c.drag;
        // The finger goes back to where the pan began before it lifts, so the offset is 0 again
        // and the next case starts from the first page.
        testsupport::move(*window, { 280, y });
        testsupport::release(*window, { 280, y });
        settle();
        EXPECT_EQ(flow->pageControl()->currentPage(), 0);
    }
}

TEST_F(KRiPhoneWelcomeScreenControllerTest, PageControlScrollIsNotTurnedBackByTheScrolling)
{
    showFlow(false);
    KRPageControl *dots = flow->pageControl();
    // Three quarters along the 320-point control is x = 240, right of the middle, which asks for
    // the next page; y = 4 is half its height.
    testsupport::tap(*window, inWindow(dots, { dots->bounds().width() * 0.75, 4 }));
    EXPECT_EQ(dots->currentPage(), 1);
    // While this is set the offset does not decide the page. Otherwise the first steps of the
    // animated scroll, still below 160, would put the dots back to page 0.
    EXPECT_TRUE(flow->pageControlUsed());
    EXPECT_EQ(skipTitle(), QStringLiteral("Done"));
    // Early in the animated scroll the offset is below half a page; the page stays.
    advance(32);
    const double early = flow->scrollView()->contentOffset().x();
    EXPECT_GT(early, 0);
    EXPECT_LT(early, 160);
    EXPECT_EQ(dots->currentPage(), 1);
    EXPECT_EQ(flow->currentPage(), 1);
    settle();
    EXPECT_EQ(flow->scrollView()->contentOffset().x(), 320);

    // A drag hands the page back to the scrolling.
    const double y = flow->scrollView()->frame().center().y();
    testsupport::drag(*window, { 20, y }, { 300, y }, 10, &clock);
    EXPECT_FALSE(flow->pageControlUsed());
    settle();
    EXPECT_EQ(dots->currentPage(), 0);
    EXPECT_EQ(skipTitle(), QStringLiteral("Skip"));
}

TEST_F(KRiPhoneWelcomeScreenControllerTest, SkipReadsDoneOnlyOnTheLastPage)
{
    showFlow(false);
    EXPECT_EQ(skipTitle(), QStringLiteral("Skip"));
    const double y = flow->scrollView()->frame().center().y();
    const struct
    {
        // Each swipe starts from the page the one before it ended on, so their order matters:
        // forward to offset 320, the last of two pages, then back to 0.
        QPointF from, to;
        double offset;
        const char *title;
    } swipes[] = { { { 300, y }, { 60, y }, 320, "Done" }, { { 20, y }, { 300, y }, 0, "Skip" } };
    for (const auto &swipe : swipes) {
        testsupport::drag(*window, swipe.from, swipe.to, 10, &clock);
        settle();
        EXPECT_EQ(flow->scrollView()->contentOffset().x(), swipe.offset);
        EXPECT_EQ(skipTitle(), QLatin1String(swipe.title));
    }
}

TEST_F(KRiPhoneWelcomeScreenControllerTest, NoSignInButtonWithoutASignInFlowOrWhenNotAsked)
{
    for (bool registered : { false, true }) {
        // Registration is not undone inside the loop, so the unregistered round has to come first.
        if (registered)
            registerSignIn(2);
        for (bool asked : { false, true }) {
            showFlow(asked);
            EXPECT_EQ(flow->activationButton() != nullptr, registered && asked);
        }
    }
}

TEST_F(KRiPhoneWelcomeScreenControllerTest, CompletedSignInEndsTheFlowAfterThePreferredDelay)
{
    registerSignIn(2);
    showFlow(true);
    ASSERT_TRUE(flow->activationButton());
    EXPECT_EQ(flow->activationButton()->titleForState(platform::ui::Control::Normal), QStringLiteral("Sign In"));
    tapView(flow->activationButton());
    ASSERT_TRUE(activation);
    EXPECT_EQ(activation->activations, 1);
    EXPECT_EQ(navigation->presentedViewController(), activation.get());

    activation->finish(true);
    // Both buttons are children of the holder, so with it switched off neither can be tapped
    // during the wait.
    EXPECT_FALSE(flow->holderView()->isUserInteractionEnabled());
    // The clock counts milliseconds: the 2-second delay is still running at 1999 and is over at
    // 2000.
    advance(1999);
    EXPECT_TRUE(root.log.isEmpty());
    advance(1);
    EXPECT_EQ(root.log, QStringList { QStringLiteral("dismiss") });
    advance(5000);
    EXPECT_EQ(root.log.size(), 1);
}

TEST_F(KRiPhoneWelcomeScreenControllerTest, CancelledSignInKeepsTheFlowUsableAndASecondAttemptIsHeard)
{
    registerSignIn(2);
    showFlow(true);
    tapView(flow->activationButton());
    activation->finish(false);
    settle();
    advance(5000);
    EXPECT_TRUE(root.log.isEmpty());
    EXPECT_TRUE(flow->holderView()->isUserInteractionEnabled());

    // The same sign-in screen again; this time it ends signed in.
    const auto first = activation;
    tapView(flow->activationButton());
    EXPECT_EQ(activation, first);
    EXPECT_EQ(activation->activations, 2);
    activation->finish(true);
    advance(2000);
    EXPECT_EQ(root.log, QStringList { QStringLiteral("dismiss") });
}

TEST_F(KRiPhoneWelcomeScreenControllerTest, SignInWithoutDelayClosesItsScreenAndEndsAtOnce)
{
    registerSignIn(0);
    showFlow(true);
    tapView(flow->activationButton());
    activation->setKeepsOpen(true);
    activation->finish(true);
    // The clock isn't advanced after finish(), so with a delay of 0 the sign-in screen has to be
    // gone and the end reported before that call returns.
    EXPECT_EQ(navigation->presentedViewController(), nullptr);
    EXPECT_EQ(root.log, QStringList { QStringLiteral("dismiss") });
}

TEST_F(KRiPhoneWelcomeScreenControllerTest, FlowGoneDuringTheDelayEndsNothing)
{
    registerSignIn(2);
    showFlow(true);
    tapView(flow->activationButton());
    activation->finish(true);
    settle();
    QPointer<KRiPhoneWelcomeScreenController> gone = flow.get();
    // The window, the navigation controller and the fixture's pointer each keep the flow alive, so
    // each has to let go. The ASSERT on the weak pointer proves the flow is really destroyed;
    // without that the empty log would show nothing.
    window->setRootViewController(std::make_shared<KRViewController>());
    navigation.reset();
    flow.reset();
    activation.reset();
    ASSERT_TRUE(gone.isNull());
    advance(3000);
    EXPECT_TRUE(root.log.isEmpty());
}

TEST_F(KRiPhoneWelcomeScreenControllerTest, ShownAgainFromTheSettingsClosesItselfAnimated)
{
    registerSignIn(2);
    KRWelcomeScreenController::setSkipWelcomeScreen(true);
    auto settings = std::make_shared<KRViewController>();
    window->setRootViewController(settings);
    auto again = KRWelcomeScreenController::welcomeScreenController();
    auto phone = std::dynamic_pointer_cast<KRiPhoneWelcomeScreenController>(again);
    ASSERT_TRUE(phone);
    RecordingWelcomeDelegate section(false);
    phone->setDelegate(&section);
    settings->presentViewController(std::make_shared<KRNavigationController>(phone), false);
    settle();
    EXPECT_FALSE(phone->activationButton());

    tapView(phone->skipButton());
    // This delegate leaves the closing to the flow: it hears "willDismiss", the presented screen
    // is on its way out at once, and only after settling is it gone.
    EXPECT_EQ(section.log, QStringList { QStringLiteral("willDismiss") });
    ASSERT_TRUE(settings->presentedViewController());
    EXPECT_TRUE(settings->presentedViewController()->isBeingDismissed());
    settle();
    EXPECT_EQ(settings->presentedViewController(), nullptr);
    EXPECT_TRUE(KRWelcomeScreenController::skipWelcomeScreen());
}

TEST_F(KRiPhoneWelcomeScreenControllerTest, PagesReportTheirScreensUnderTheLaunchTheyAreShownIn)
{
    const struct
    {
        bool finishedOnce;
        QStringList screens;
    } cases[] = {
        { false, { QStringLiteral("screen /welcome/orvio"), QStringLiteral("screen /welcome/msv") } },
        { true,
            { QStringLiteral("screen /settings/view-intro-again/orvio"),
                QStringLiteral("screen /settings/view-intro-again/msv") } },
    };
    for (const auto &c : cases) {
        analytics->clear();
        // Chosen before the flow is shown, as it decides the path prefix: /welcome on a first
        // launch, /settings/view-intro-again later.
        KRWelcomeScreenController::setSkipWelcomeScreen(c.finishedOnce);
        showFlow(false);
        // Both screens are expected straight after showing, without a swipe: the second page
        // reports as well, though it still lies one page to the right.
        EXPECT_EQ(analytics.lines(), c.screens);
    }
}

TEST_F(KRiPhoneWelcomeScreenControllerTest, PicturesFollowThePagerOffset)
{
    showFlow(false);
    ASSERT_EQ(flow->viewControllers().size(), 2u);
    const auto &general = flow->viewControllers()[0]->animableViews();
    const auto &locations = flow->viewControllers()[1]->animableViews();
    ASSERT_EQ(general.size(), 7u);
    ASSERT_EQ(locations.size(), 10u);
    const QPointF title = phoneWelcomeCentre(general[0]->view());
    const double titleY = phoneWelcomeCentre(locations[0]->view()).y();
    struct Case
    {
        const std::vector<KRWelcomeBaseViewController::Record> *records;
        size_t index;
        // The expected values follow straight lines over a stretch of offsets. The phone goes from
        // 160 to 262 over 0 to 320, so it is at 211 halfway. The hotel goes from (1, 115) to (81,
        // 187) over 240 to 320, so 280 gives (41, 151). The picture icon is 160 / 200 = 0.8 along
        // at 160: 100 + 0.8 * 631 = 604.8.
        double offset;
        QPointF centre;
        double alpha;
    };
    const Case cases[] = {
        { &general, 0, 0, title, 1 }, { &general, 0, 160, title - QPointF(80, 0), 1 },
        { &general, 0, 320, title - QPointF(160, 0), 1 }, { &general, 1, 0, { 160, 200 }, 1 }, // the phone
        { &general, 1, 160, { 211, 200 }, 1 }, { &general, 1, 320, { 262, 200 }, 1 },
        { &general, 3, 160, { 604.8, 140 }, 1 }, // the picture icon ends at 200
        { &general, 3, 320, { 731, 140 }, 1 }, { &locations, 0, 0, { 250, titleY }, 1 },
        { &locations, 0, 320, { 160, titleY }, 1 }, { &locations, 1, 0, { 320, 211 }, 0 }, // the map waits for 160
        { &locations, 1, 160, { 320, 211 }, 0 }, { &locations, 1, 240, { 240, 211 }, 0.5 },
        { &locations, 1, 320, { 160, 211 }, 1 }, { &locations, 3, 160, { 1, 115 }, 0 }, // the hotel drops from 240
        { &locations, 3, 280, { 41, 151 }, 0.5 }, { &locations, 3, 320, { 81, 187 }, 1 },
        { &locations, 2, 300, { 61, 220 }, 0.5 }, // its shadow from 280
    };
    for (const Case &c : cases) {
        // The cases jump back and forth between offsets, so a picture's place must follow from the
        // current offset alone and not from how it got there.
        flow->scrollView()->setContentOffset(QPointF(c.offset, 0));
        View *picture = (*c.records)[c.index]->view();
        const QPointF centre = phoneWelcomeCentre(picture);
        EXPECT_NEAR(centre.x(), c.centre.x(), 1e-9) << c.index << " at " << c.offset;
        EXPECT_NEAR(centre.y(), c.centre.y(), 1e-9) << c.index << " at " << c.offset;
        EXPECT_NEAR(picture->alpha(), c.alpha, 1e-9) << c.index << " at " << c.offset;
    }
}

TEST_F(KRiPhoneWelcomeScreenControllerTest, ButtonsSitInTheHolderAndShrinkTheirTitlesToFit)
{
    registerSignIn(2);
    showFlow(true);
    ASSERT_TRUE(flow->activationButton());
    for (platform::ui::Button *button : { flow->skipButton(), flow->activationButton() }) {
        EXPECT_EQ(button->superview(), flow->holderView());
        EXPECT_EQ(button->titleLabel()->minimumScaleFactor(), 0.5);
        EXPECT_TRUE(button->titleLabel()->adjustsFontSizeToFitWidth());
        // Only the tablet's keep to the bottom as the view turns.
        EXPECT_EQ(button->autoresizingMask(), 0u);
    }
}
