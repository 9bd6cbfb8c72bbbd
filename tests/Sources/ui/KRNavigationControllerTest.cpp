/*
 * Checks two navigation controllers: one that guards the swipe back from the screen's edge, and a
 * home screen one that wraps a stack and adds its own bar along the bottom. The swipe may begin
 * when no transition runs and the top screen agrees, from system version 7 on. The home screen
 * controller keeps the bar's items in step with the pushed screens and shares its height between
 * the stack and the bar. Many steps read the state both during a transition and after settle(), so
 * the order of these calls matters.
 */
#include "UIFixture.h"

#include "Sources/ui/KRHomeScreenNavigationController.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/KRViewController.h"

#include "platform/Device.h"
#include "ui/InputSynthesis.h"

using platform::ui::ViewController;

namespace {

// Lets a test choose the top screen's answer to the swipe, and records the orientation each turn
// started from.
class Screen : public KRViewController
{
public:
    explicit Screen(QString title = {}) { setTitle(title); }
    bool canSwipeBack() const override { return swipeBack; }
    void didRotateFromInterfaceOrientation(int from) override
    {
        KRViewController::didRotateFromInterfaceOrientation(from);
        turnedFrom.push_back(from);
    }
    bool swipeBack = true;
    std::vector<int> turnedFrom;
};

} // namespace

class KRNavigationControllerTest : public KRUITest
{
protected:
    void SetUp() override
    {
        KRUITest::SetUp();
        // The swipe rules depend on the system version, so the tests start from one where they
        // apply.
        platform::Device::current().setSystemVersion(QStringLiteral("7.0"));
    }
    void TearDown() override
    {
        // Running transitions end first, while the version they started under still holds. The
        // version belongs to the shared device and must be put back for other tests.
        settle();
        platform::Device::current().setSystemVersion(savedVersion);
        KRUITest::TearDown();
    }
    bool swipeMayBegin()
    {
        // No answer from the controller counts as permission here.
        return navigation->gestureRecognizerShouldBegin(navigation->interactivePopGestureRecognizer()).value_or(true);
    }

    // Read when the fixture is constructed, before SetUp() changes the version.
    QString savedVersion = platform::Device::current().systemVersion();
    // Must stay declared before navigation, whose initializer uses it.
    std::shared_ptr<Screen> root = std::make_shared<Screen>(QStringLiteral("root"));
    std::shared_ptr<KRNavigationController> navigation = std::make_shared<KRNavigationController>(root);
};

TEST_F(KRNavigationControllerTest, BackSwipeWaitsForTransitionsAndAsksTheTopScreen)
{
    int didAppear = 0;
    // Set before the controller enters the window, because it appears, and runs the handler,
    // within that call.
    navigation->setCompletionBlockOnDidAppear([&] {
        ++didAppear;
        EXPECT_EQ(navigation->delegate(), nullptr); // before the system's handling
    });
    window->setRootViewController(navigation);
    EXPECT_EQ(didAppear, 1);
    EXPECT_FALSE(navigation->interactivePopGestureRecognizer()->isEnabled()); // on the root

    auto second = std::make_shared<Screen>();
    navigation->pushViewController(second, true);
    EXPECT_TRUE(navigation->isActive());
    // The swipe is refused while the push is still running, although the top screen allows it.
    EXPECT_FALSE(swipeMayBegin());
    settle();
    EXPECT_FALSE(navigation->isActive());
    EXPECT_TRUE(navigation->interactivePopGestureRecognizer()->isEnabled());
    EXPECT_TRUE(swipeMayBegin());
    // The screen is asked at each attempt, so the change works without another push.
    second->swipeBack = false;
    EXPECT_FALSE(swipeMayBegin());

    // Other gestures, and every gesture before version 7, are not held back.
    platform::ui::PanGestureRecognizer other;
    // Here a missing answer would count as a refusal, so the controller has to permit other
    // gestures explicitly.
    EXPECT_TRUE(navigation->gestureRecognizerShouldBegin(&other).value_or(false));
    platform::Device::current().setSystemVersion(QStringLiteral("6.1"));
    // The top screen still refuses, which shows that it is not asked under the older version.
    EXPECT_TRUE(swipeMayBegin());

    window->setRootViewController(nullptr);
    window->setRootViewController(navigation);
    EXPECT_EQ(didAppear, 1); // the handler ran once
}

TEST_F(KRNavigationControllerTest, ACancelledBackSwipeLeavesTheStackReadyForTheNext)
{
    window->setRootViewController(navigation);
    auto second = std::make_shared<Screen>();
    navigation->pushViewController(second, false);
    settle();

    testsupport::drag(*window, QPointF(5, 300), QPointF(60, 300), 5); // too short: cancelled
    // The controller is ready again right after the cancelled drag, without settle(); otherwise
    // the later swipe would be held back.
    EXPECT_FALSE(navigation->isActive());
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    testsupport::drag(*window, QPointF(150, 300), QPointF(370, 300), 5); // not from the edge
    EXPECT_EQ(navigation->viewControllers().size(), 2u);

    // A drag of 295 points from the edge completes the pop. The screen has left the stack before
    // settle(), which only lets the transition finish.
    testsupport::drag(*window, QPointF(5, 300), QPointF(300, 300), 5);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    settle();
    EXPECT_FALSE(navigation->isActive());
}

TEST_F(KRNavigationControllerTest, HomeScreenBarFollowsTheStackAlongTheBottomEdge)
{
    auto home = std::make_shared<KRHomeScreenNavigationController>(root);
    window->setRootViewController(home);
    EXPECT_TRUE(home->isNavigationBarHidden());
    home->setNavigationBarHidden(true, true); // already hidden: nothing
    // No bar exists while it is hidden, and the stack has the whole height.
    EXPECT_EQ(home->navigationBar(), nullptr);
    EXPECT_EQ(home->navigationController()->view()->frame(), QRectF(0, 0, 375, 667));

    // Only the orientation changes; the window stays 375 wide. The limit of 250 thus follows the
    // orientation, not the window's width.
    platform::ui::Application::shared().setStatusBarOrientation(3);
    home->setNavigationBarHidden(false);
    ASSERT_NE(home->navigationBar(), nullptr);
    EXPECT_EQ(home->navigationBar()->maxBarButtonItemWidth(), 250);
    // The bar takes 50 points at the bottom and the stack keeps 667 - 50 = 617.
    EXPECT_EQ(home->navigationBarHolder()->frame(), QRectF(0, 617, 375, 50));
    EXPECT_EQ(home->navigationController()->view()->frame(), QRectF(0, 0, 375, 617));

    std::vector<std::shared_ptr<Screen>> screens;
    for (int i = 1; i <= 3; ++i) {
        screens.push_back(std::make_shared<Screen>(QString::number(i)));
        home->pushViewController(screens.back(), false);
    }
    // The three pushed screens and the root.
    EXPECT_EQ(home->navigationBar()->items().size(), 4);
    EXPECT_EQ(home->navigationBar()->topItem().get(), screens.back()->customNavigationItem());

    EXPECT_EQ(home->popToRootViewControllerAnimated(false).size(), 3u);
    // Popping several screens at once removes their items from the bar as well.
    ASSERT_EQ(home->navigationBar()->items().size(), 1);
    EXPECT_EQ(home->navigationBar()->topItem().get(), root->customNavigationItem());

    home->setNavigationBarHidden(true, true);
    settle();
    EXPECT_EQ(home->navigationBar(), nullptr); // dropped once the slide ends
    EXPECT_EQ(home->navigationController()->view()->frame(), QRectF(0, 0, 375, 667));
}

TEST_F(KRNavigationControllerTest, TurningTheTabletWidensTheHomeBarsButtonsAndReachesTheStack)
{
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
    auto home = std::make_shared<KRHomeScreenNavigationController>(root);
    window->setRootViewController(home);
    home->setNavigationBarHidden(false);
    EXPECT_EQ(home->navigationBar()->maxBarButtonItemWidth(), 150);

    // Orientation 3 swaps the window's sides, so the bar moves to 375 - 50 = 325 and the button
    // limit grows from 150 to 250.
    turnDevice(3);
    settle();
    EXPECT_EQ(home->navigationBar()->maxBarButtonItemWidth(), 250);
    EXPECT_EQ(home->navigationBarHolder()->frame(), QRectF(0, 325, 667, 50));
    EXPECT_EQ(home->navigationController()->view()->frame(), QRectF(0, 0, 667, 325));
    EXPECT_EQ(root->turnedFrom, std::vector<int> { 1 }); // once, through the wrapped stack

    // Orientation 2 brings the limit back to 150, and the root records 3 as the orientation it
    // came from.
    turnDevice(2);
    settle();
    EXPECT_EQ(home->navigationBar()->maxBarButtonItemWidth(), 150);
    EXPECT_EQ(root->turnedFrom, (std::vector<int> { 1, 3 }));
}
