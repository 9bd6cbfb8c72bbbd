/*
 * Checks where a popover lands, how its content size is chosen and what makes it go away. The
 * fixture turns the shared device into a tablet, sizes the window to 1024 by 768 and wraps 300 by
 * 200 content in a popover with a counting delegate. Tests present it from a rectangle, then read
 * its frame and the content's appearance state. The device is put back to a phone afterwards,
 * because later tests share it.
 */
#include "UITestFixture.h"

#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/ViewController.h"

using namespace platform::ui;

namespace {

class Dismissals : public PopoverControllerDelegate
{
public:
    bool allow = true;
    int told = 0;
    std::optional<bool> popoverControllerShouldDismissPopover(PopoverController *) override { return allow; }
    void popoverControllerDidDismissPopover(PopoverController *) override { ++told; }
};

class PopoverControllerTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
        window->setFrame(QRectF(0, 0, 1024, 768));
        content = std::make_shared<ViewController>();
        content->setPreferredContentSize(QSizeF(300, 200));
        popover = std::make_unique<PopoverController>(content);
        popover->setDelegate(&dismissals);
    }
    void TearDown() override
    {
        // The popover points to dismissals, which is declared after it and so would be destroyed
        // before it. Resetting here ends the popover first.
        popover.reset();
        platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone);
        UITest::TearDown();
    }

    std::shared_ptr<ViewController> content;
    std::unique_ptr<PopoverController> popover;
    Dismissals dismissals;
};

} // namespace

TEST_F(PopoverControllerTest, PointsAtTheRectangleFromWhereThereIsRoom)
{
    popover->presentPopoverFromRect(QRectF(100, 100, 40, 40), window.get(), PopoverArrowAny, false);
    ASSERT_TRUE(popover->isPopoverVisible());
    EXPECT_EQ(popover->popoverArrowDirection(), PopoverArrowUp);
    const QRectF box = popover->popoverView()->frame();
    // The rectangle ends at y 100 + 40 = 140, and the box starts right there.
    EXPECT_EQ(box.top(), 140);
    EXPECT_EQ(content->view()->frame().size(), QSizeF(300, 200));
    EXPECT_EQ(content->appearanceState(), ViewController::AppearanceState::Appeared);
    popover->dismissPopoverAnimated(false);

    // Near the bottom the box goes above, arrow down.
    popover->presentPopoverFromRect(QRectF(500, 700, 40, 40), window.get(), PopoverArrowAny, false);
    // The rectangle ends at 740, leaving 28 of the window's 768 points below it, too few for
    // content 200 high.
    EXPECT_EQ(popover->popoverArrowDirection(), PopoverArrowDown);
    EXPECT_LE(popover->popoverView()->frame().bottom(), 700);
    popover->dismissPopoverAnimated(false);
    EXPECT_EQ(content->appearanceState(), ViewController::AppearanceState::Disappeared);
    // Both dismissals came from code, and those do not tell the delegate.
    EXPECT_EQ(dismissals.told, 0);
}

TEST_F(PopoverControllerTest, TapOutsideDismissesUnlessRefusedOrPassedThrough)
{
    auto *passthrough = new View(QRectF(800, 600, 100, 100));
    window->addSubview(passthrough);
    int taps = 0;
    struct Counter : View
    {
        // A local class cannot use the test's local variables, so the count comes in by pointer.
        int *taps;
        explicit Counter(int *t)
            : taps(t)
        { }
        void touchesEnded(const Touch &) override { ++*taps; }
    };
    auto *counter = new Counter(&taps);
    // The tap lands on this child, not on the listed view itself, so passing through has to cover
    // subviews.
    passthrough->addSubview(counter);
    counter->setFrame(passthrough->bounds());
    popover->setPassthroughViews({ passthrough });
    popover->presentPopoverFromRect(QRectF(100, 100, 40, 40), window.get(), PopoverArrowAny, false);

    testsupport::tap(*window, QPointF(850, 650));
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(popover->isPopoverVisible());

    dismissals.allow = false;
    // This point is outside both the popover and the passthrough view, so the delegate's answer
    // decides.
    testsupport::tap(*window, QPointF(700, 50));
    EXPECT_TRUE(popover->isPopoverVisible());

    dismissals.allow = true;
    testsupport::tap(*window, QPointF(700, 50));
    EXPECT_FALSE(popover->isPopoverVisible());
    // The refused tap is not counted, only the one that closed the popover.
    EXPECT_EQ(dismissals.told, 1);
}

TEST_F(PopoverControllerTest, OwnBackgroundViewDecidesTheInsets)
{
    struct Plain : PopoverBackgroundView
    {
        EdgeInsets contentViewInsets() const override { return EdgeInsets(0, 0, 0, 0); }
        qreal arrowHeight() const override { return 20; }
    };
    popover->setPopoverBackgroundViewFactory([] { return new Plain; });
    popover->presentPopoverFromRect(QRectF(100, 100, 40, 40), window.get(), PopoverArrowUp, false);
    EXPECT_NE(dynamic_cast<Plain *>(popover->popoverView()), nullptr);
    // With zero insets the width stays 300, and the arrow adds its 20 to the height of 200. It
    // points up, so the content starts at y 20.
    EXPECT_EQ(popover->popoverView()->frame().size(), QSizeF(300, 220));
    EXPECT_EQ(content->view()->frame(), QRectF(0, 20, 300, 200));
}

TEST_F(PopoverControllerTest, ContentSizeComesFromThePopoverThePreferenceThePopoverSizeOrTheDefault)
{
    auto plain = std::make_shared<ViewController>();
    // Each step adds a source that outranks the ones before and leaves those set: 200 by 100 wins
    // while 320 by 420 is still there.
    EXPECT_EQ(PopoverController(plain).popoverContentSize(), QSizeF(320, 480));
    plain->setContentSizeForViewInPopover(QSizeF(320, 420));
    EXPECT_EQ(PopoverController(plain).popoverContentSize(), QSizeF(320, 420));
    plain->setPreferredContentSize(QSizeF(200, 100));
    EXPECT_EQ(PopoverController(plain).popoverContentSize(), QSizeF(200, 100));
    PopoverController sized(plain);
    sized.setPopoverContentSize(QSizeF(250, 250));
    EXPECT_EQ(sized.popoverContentSize(), QSizeF(250, 250));

    // A stack takes its top screen's size, with room for the bar while the bar is shown.
    auto top = std::make_shared<ViewController>();
    top->setContentSizeForViewInPopover(QSizeF(320, 420));
    auto stack = std::make_shared<NavigationController>(top);
    EXPECT_EQ(stack->contentSizeForViewInPopover(), QSizeF(320, 420 + NavigationBar::defaultHeight()));
    stack->setNavigationBarHidden(true);
    EXPECT_EQ(stack->contentSizeForViewInPopover(), QSizeF(320, 420));
    stack->setContentSizeForViewInPopover(QSizeF(100, 100));
    EXPECT_EQ(stack->contentSizeForViewInPopover(), QSizeF(100, 100));
    // With no top screen the result is the invalid default QSizeF, not 320 by 480.
    EXPECT_EQ(std::make_shared<NavigationController>()->contentSizeForViewInPopover(), QSizeF());
}

TEST_F(PopoverControllerTest, AControllerGoneWhileItsPopoverFadesInLeavesTheContentAppeared)
{
    popover->presentPopoverFromRect(QRectF(100, 100, 40, 40), window.get(), PopoverArrowAny, true);
    EXPECT_EQ(content->appearanceState(), ViewController::AppearanceState::Appearing);
    // The popover is destroyed during the fade. The content must still get from Appearing to
    // Appeared, not stay stuck halfway.
    popover.reset();
    settle();
    EXPECT_EQ(content->appearanceState(), ViewController::AppearanceState::Appeared);
}
