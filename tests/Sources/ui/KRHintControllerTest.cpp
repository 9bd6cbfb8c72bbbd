/*
 * Checks where a hint lands beside the rect it points to, how showing and dismissing it reach its
 * content, and how a popover background divides itself into arrow and panel. The fixture builds a
 * host view of 320 x 480 and one hint around a logging content controller; a test presents the
 * hint from a rect in the host, then reads frames, the log or the delegate's count. One hint
 * serves several presentations within a test, because presenting again first takes the earlier one
 * down. The popover test needs none of this and lays its views out directly.
 */
#include "UIFixture.h"

#include "Sources/ui/KRHintController.h"
#include "Sources/ui/KRPopoverBackgroundView.h"

#include "platform/ui/ImageView.h"

#include <QtCore/QStringList>

using namespace platform::ui;

namespace {

// Writes down the appearance calls in the order they come, with the animated flag as 1 or 0, so
// that a test can compare a whole sequence at once.
class Content : public ViewController
{
public:
    void viewWillAppear(bool a) override { log << QStringLiteral("willAppear %1").arg(a); }
    void viewDidAppear(bool a) override { log << QStringLiteral("didAppear %1").arg(a); }
    void viewWillDisappear(bool a) override { log << QStringLiteral("willDisappear %1").arg(a); }
    void viewDidDisappear(bool a) override { log << QStringLiteral("didDisappear %1").arg(a); }
    QStringList log;
};

class Delegate : public KRHintControllerDelegate
{
public:
    void hintControllerDidDismiss(KRHintController *) override { ++dismissed; }
    int dismissed = 0;
};

class KRHintControllerTest : public KRUITest
{
protected:
    void SetUp() override
    {
        // The base has to run first, since window is used right after it.
        KRUITest::SetUp();
        host = new View(QRectF(0, 0, 320, 480));
        window->addSubview(host);
        content = std::make_shared<Content>();
        hint = KRHintController::create(content);
        hint->setHintContentSize(QSizeF(180, 100));
    }

    View *host = nullptr;
    std::shared_ptr<Content> content;
    std::shared_ptr<KRHintController> hint;
};

TEST_F(KRHintControllerTest, placesBelowWhenThereIsRoomElseAbove)
{
    // Needed room: 10 + 100 + 10 + 15 = 135; hint 200 x 135.
    struct Case
    {
        QRectF rect;
        unsigned direction;
        QRectF frame;
    };
    const Case cases[] = {
        { QRectF(100, 50, 40, 20), 1, QRectF(20, 70, 200, 135) },   // room below (and above not)
        { QRectF(100, 200, 40, 20), 1, QRectF(20, 220, 200, 135) }, // both: up wins
        { QRectF(100, 400, 40, 20), 2, QRectF(20, 265, 200, 135) }, // only above
    };
    // x is the rect's centre less half the hint's width: 100 + 20 - 100 = 20. Below the rect, y is
    // the rect's bottom, 50 + 20 = 70; above it, y is the rect's top less the hint's height, 400 -
    // 135 = 265.
    for (const Case &c : cases) {
        hint->presentHintFromRect(c.rect, host, false);
        auto *background = dynamic_cast<KRHintBackgroundView *>(hint->backgroundView());
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(background->arrowDirection(), c.direction);
        EXPECT_EQ(hint->view()->frame(), c.frame);
        EXPECT_EQ(background->frame(), QRectF(0, 0, 200, 135));
        // The content lies inside the insets, below the arrow when it points up.
        EXPECT_EQ(content->view()->frame(), QRectF(10, c.direction == 1 ? 25 : 10, 180, 100));
        EXPECT_EQ(hint->view()->subviews().back(), content->view());
    }
}

TEST_F(KRHintControllerTest, withNoRoomNothingIsPlaced)
{
    // Now 400 + 35 = 435 points are needed, with 260 left below the rect and 200 above it, so
    // neither side will do. The hint's view still joins the host and counts as visible, but it
    // gets no background and no content.
    hint->setHintContentSize(QSizeF(180, 400));
    hint->presentHintFromRect(QRectF(100, 200, 40, 20), host, false);
    EXPECT_EQ(hint->view()->superview(), host);
    EXPECT_TRUE(hint->view()->subviews().empty());
    EXPECT_TRUE(hint->isVisible());
}

TEST_F(KRHintControllerTest, nearAnEdgeTheArrowMovesInstead)
{
    struct Case
    {
        QRectF rect;
        double x, offset;
    };
    const Case cases[] = {
        { QRectF(0, 50, 40, 20), 0, -80 },      // centre 20: left = 20 - 100 = -80
        { QRectF(290, 50, 30, 20), 120, 85 },   // centre 305: right = 405 - 320 = 85
        { QRectF(150, 50, 20, 20), 60, 0 },
    };
    // The hint stays within the host's 320 points, and the arrow's offset, counted from the hint's
    // middle, makes up for the shift. For the second rect x is 320 - 200 = 120, and the arrow
    // stands at 120 + 100 + 85 = 305, the rect's centre.
    for (const Case &c : cases) {
        hint->presentHintFromRect(c.rect, host, false);
        auto *background = dynamic_cast<KRHintBackgroundView *>(hint->backgroundView());
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(hint->view()->frame().x(), c.x);
        EXPECT_EQ(background->arrowOffset(), c.offset);
    }
}

TEST_F(KRHintControllerTest, presentAndDismissTellTheContentAndFade)
{
    hint->presentHintFromRect(QRectF(100, 50, 40, 20), host, true);
    EXPECT_EQ(content->log, QStringList { "willAppear 1" });
    // The alpha already reads as its final value while the fade runs, so it takes
    // isAnimatingAlpha() to tell that the fade is under way.
    EXPECT_EQ(hint->view()->alpha(), 1);
    EXPECT_TRUE(hint->view()->isAnimatingAlpha());
    settle();
    EXPECT_EQ(content->log.last(), QStringLiteral("didAppear 1"));

    // Presenting again first takes the old one away at once.
    content->log.clear();
    hint->presentHintFromRect(QRectF(100, 50, 40, 20), host, false);
    EXPECT_EQ(content->log, (QStringList { "willDisappear 0", "didDisappear 0", "willAppear 0", "didAppear 0" }));

    content->log.clear();
    // An animated dismissal leaves the view in the host until the animation has run, hence the
    // superview is checked on both sides of settle().
    hint->dismissHintAnimated(true);
    EXPECT_EQ(hint->view()->superview(), host);
    settle();
    EXPECT_EQ(hint->view()->superview(), nullptr);
    EXPECT_EQ(content->log, (QStringList { "willDisappear 1", "didDisappear 1" }));
    hint->dismissHintAnimated(false);
    EXPECT_EQ(content->log.size(), 2) << "a second dismissal does nothing";
    EXPECT_EQ(KRHintController::create(nullptr), nullptr);
}

TEST_F(KRHintControllerTest, hiddenWhileTheInterfaceTurnsAndNotPlacedAgain)
{
    hint->presentHintFromRect(QRectF(100, 50, 40, 20), host, false);
    const QRectF placed = hint->view()->frame();
    // The hint is hidden from the start of the turn until it settles, then comes back with the
    // frame it had, although the window now measures 667 x 375.
    turnDevice(3);
    EXPECT_EQ(window->bounds().size(), QSizeF(667, 375));
    EXPECT_TRUE(hint->view()->isHidden());
    settle();
    EXPECT_FALSE(hint->view()->isHidden());
    EXPECT_EQ(hint->view()->frame(), placed);
    EXPECT_TRUE(hint->isVisible());
}

TEST_F(KRHintControllerTest, onATabletATapOutsideDismissesExceptInPassthroughViews)
{
    // Set before presenting, since the presented hint is expected to have a gesture recognizer
    // here and to lose it again on dismissal.
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
    auto *passthrough = new View(QRectF(250, 400, 60, 60));
    host->addSubview(passthrough);
    Delegate delegate;
    hint->setDelegate(&delegate);
    hint->setPassthroughViews({ passthrough });
    hint->presentHintFromRect(QRectF(100, 50, 40, 20), host, false);
    ASSERT_NE(hint->gestureRecognizer(), nullptr);

    auto tapAt = [&](QPointF p) {
        window->sendTouch(Touch::Phase::Began, p);
        window->sendTouch(Touch::Phase::Ended, p);
        settle();
    };
    tapAt(QPointF(100, 120)); // inside the hint
    tapAt(QPointF(260, 410)); // inside the passthrough view
    EXPECT_TRUE(hint->isVisible());
    hint->setIgnoresTouches(true);
    // This point lies outside both the hint, which ends at y 205, and the passthrough view, which
    // starts at x 250. The same tap is sent again below, so the ignoresTouches flag alone accounts
    // for the different outcome.
    tapAt(QPointF(30, 400));
    EXPECT_TRUE(hint->isVisible());
    hint->setIgnoresTouches(false);
    tapAt(QPointF(30, 400));
    EXPECT_FALSE(hint->isVisible());
    EXPECT_EQ(delegate.dismissed, 1);
    EXPECT_EQ(hint->gestureRecognizer(), nullptr);
}

TEST_F(KRHintControllerTest, popoverArrowLayout)
{
    struct Case
    {
        unsigned direction;
        double offset;
        QRectF arrow, panel;
    };
    // A 100 x 200 popover.
    const Case cases[] = {
        { 1, 0, QRectF(38, 0, 25, 12), QRectF(0, 10, 100, 188) },
        { 1, 40, QRectF(72, 0, 25, 12), QRectF(0, 10, 100, 188) },
        { 1, -60, QRectF(3, 0, 25, 12), QRectF(0, 10, 100, 188) },
        { 2, 10, QRectF(48, 188, 25, 12), QRectF(0, 0, 100, 189) },
        { 4, -100, QRectF(0, -13, 12, 25), QRectF(12, 0, 88, 200) }, // -12.5 rounds away from zero, unclamped
        { 8, 0, QRectF(), QRectF(0, 0, 100, 200) },
    };
    // Along its edge the arrow starts at (length - 25) / 2 + offset, rounded: 37.5 gives 38. On
    // the top edge it keeps 3 points from either end, so 77.5 becomes 100 - 25 - 3 = 72 and -22.5
    // becomes 3. Direction 8 leaves the arrow's frame empty and gives the panel the whole popover.
    for (const Case &c : cases) {
        KRPopoverBackgroundView view(QRectF(0, 0, 100, 200));
        view.setArrowDirection(c.direction);
        view.setArrowOffset(c.offset);
        view.layoutSubviews();
        EXPECT_EQ(view.arrowView()->frame(), c.arrow) << c.direction << " " << c.offset;
        EXPECT_EQ(view.backgroundView()->frame(), c.panel) << c.direction;
    }

    KRPopoverBackgroundViewImplementor implementor;
    EXPECT_EQ(implementor.backgroundView()->showShadow(), true);
    EXPECT_EQ(implementor.backgroundView()->shadowRadius(), 6);
    // Frame, direction and offset are handed on to the background view, so the arrow lands where
    // the table's case with direction 2 and offset 10 puts it.
    implementor.setFrame(QRectF(0, 0, 100, 200));
    implementor.setArrowDirection(PopoverArrowDown);
    implementor.setArrowOffset(10);
    implementor.layoutSubviews();
    EXPECT_EQ(implementor.backgroundView()->arrowView()->frame(), QRectF(48, 188, 25, 12));
    EXPECT_EQ(implementor.contentViewInsets(), QMarginsF(8, 8, 8, 10));
}

} // namespace
