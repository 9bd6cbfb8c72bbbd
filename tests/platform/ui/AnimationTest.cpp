/*
 * Checks that an animated change sets a view's model value at once while its presentation value
 * follows the clock. Time moves only when a test advances the fixture's clock, so positions can be
 * checked at chosen moments. The tests also cover when the completion callback runs and which
 * value it gets after a normal end or an interruption.
 */
#include "UITestFixture.h"

using namespace platform::ui;

namespace {
class AnimationTest : public UITest
{
};
} // namespace

TEST_F(AnimationTest, FrameMovesOnTheClockWhileTheModelHasItsEndValue)
{
    auto *view = new View(QRectF(0, 0, 100, 100));
    window->addSubview(view);
    bool finished = false;
    Animation::animate(
        0.2, [view] { view->setFrame(QRectF(200, 0, 100, 100)); }, [&](bool done) { finished = done; }, 0,
        Animation::Curve::Linear);
    EXPECT_EQ(view->frame().x(), 200);
    EXPECT_EQ(view->presentationFrame().x(), 0);
    // Half of the 0.2 seconds on a linear curve from 0 to 200 gives about 100; the tolerance of 20
    // leaves room for the frame step.
    clock.advance(std::chrono::milliseconds(100));
    EXPECT_NEAR(view->presentationFrame().x(), 100, 20);
    // The widget's real geometry follows the presentation frame, rounded to whole pixels, and not
    // the model frame.
    EXPECT_EQ(view->geometry().x(), qRound(view->presentationFrame().x()));
    EXPECT_FALSE(finished);
    clock.advance(std::chrono::milliseconds(100));
    EXPECT_TRUE(finished);
    EXPECT_FALSE(view->isAnimatingFrame());
    EXPECT_EQ(view->geometry().x(), 200);
    EXPECT_EQ(Animation::runningCount(), 0);
}

TEST_F(AnimationTest, ChangingAgainInterruptsAndEndsWithFalse)
{
    auto *view = new View(QRectF(0, 0, 100, 100));
    window->addSubview(view);
    // An optional tells a callback that never ran from one that ran with false.
    std::optional<bool> first;
    Animation::animate(
        0.3, [view] { view->setAlpha(0); }, [&](bool done) { first = done; });
    clock.advance(std::chrono::milliseconds(100));
    // Set outside an animation block, the new value applies directly and ends the running fade.
    view->setAlpha(1);
    EXPECT_FALSE(view->isAnimatingAlpha());
    settle();
    ASSERT_TRUE(first.has_value());
    EXPECT_FALSE(*first);
    EXPECT_EQ(view->alpha(), 1);
}

TEST_F(AnimationTest, ImmediateModeAndZeroDurationEndInsideTheCall)
{
    auto *view = new View(QRectF(0, 0, 100, 100));
    window->addSubview(view);
    bool finished = false;
    // The clock isn't advanced anywhere in this test, so the flag can only be set if the callback
    // runs before the call returns.
    Animation::animate(
        0, [view] { view->setCenter(QPointF(10, 10)); }, [&](bool) { finished = true; });
    EXPECT_TRUE(finished);
    ScopedAnimationMode immediate(Animation::Mode::Immediate);
    finished = false;
    Animation::animate(
        5, [view] { view->setAlpha(0.5); }, [&](bool) { finished = true; });
    EXPECT_TRUE(finished);
    EXPECT_EQ(view->presentationAlpha(), 0.5);
}

TEST_F(AnimationTest, DelayHoldsTheStart)
{
    auto *view = new View(QRectF(0, 0, 100, 100));
    window->addSubview(view);
    Animation::animate(
        0.1, [view] { view->setFrame(QRectF(100, 0, 100, 100)); }, {}, 0.5);
    // The move runs from 500 to 600 ms: at 400 it hasn't begun, and at 700 it is over.
    clock.advance(std::chrono::milliseconds(400));
    EXPECT_EQ(view->presentationFrame().x(), 0);
    clock.advance(std::chrono::milliseconds(300));
    EXPECT_EQ(view->presentationFrame().x(), 100);
}
