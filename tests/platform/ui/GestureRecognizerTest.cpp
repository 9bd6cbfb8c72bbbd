/*
 * Sends touches to a view with recognizers attached and checks which recognizer wins, which states
 * it reports and what the view itself still receives. Most tests go through the window, so hit
 * testing and the arbitration between recognizers take part; one calls a recognizer's touch
 * methods directly to control two fingers. Time comes from the fixture's clock, which must be
 * advanced for long presses, double taps and velocities to mean anything. The target lies at (50,
 * 100) in the window, so window points and view points differ by that much.
 */
#include "UITestFixture.h"

#include "platform/ui/Button.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <QtCore/QStringList>

using namespace platform::ui;

namespace {

class Gate : public GestureRecognizerDelegate
{
public:
    bool allowBegin = true;
    bool together = false;
    // The answer is read from the field on each call, so a test can change its mind between two
    // touches.
    std::optional<bool> gestureRecognizerShouldBegin(GestureRecognizer *) override { return allowBegin; }
    std::optional<bool> gestureRecognizerShouldRecognizeSimultaneously(
        GestureRecognizer *, GestureRecognizer *) override
    {
        return together;
    }
};

// A view that logs the touches it gets.
class TouchLog : public View
{
public:
    using View::View;
    QStringList touches;
    void touchesBegan(const Touch &) override { touches << QStringLiteral("began"); }
    void touchesMoved(const Touch &) override { touches << QStringLiteral("moved"); }
    void touchesEnded(const Touch &) override { touches << QStringLiteral("ended"); }
    void touchesCancelled(const Touch &) override { touches << QStringLiteral("cancelled"); }
};

class GestureRecognizerTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        target = new TouchLog(QRectF(50, 100, 200, 300));
        window->addSubview(target);
    }
    TouchLog *target = nullptr;
};

} // namespace

TEST_F(GestureRecognizerTest, TapRecognizesAndTheDelegateMayRefuse)
{
    int taps = 0;
    QPointF where;
    // The handler runs while the tap is being recognized, so the location is taken there and not
    // after the touch is over.
    auto *tap = new TapGestureRecognizer([&](GestureRecognizer *g) {
        ++taps;
        where = g->locationInView(target);
    });
    Gate gate;
    tap->setDelegate(&gate);
    target->addGestureRecognizer(tap);
    // Less the target's origin of (50, 100), this window point is (10, 20) in the view.
    testsupport::tap(*window, QPointF(60, 120));
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(where, QPointF(10, 20));
    // The tap took the touch from the view.
    EXPECT_EQ(target->touches, QStringList({ "began", "cancelled" }));

    // A refusal at the start keeps the handler from running, so the count stays at 1.
    gate.allowBegin = false;
    testsupport::tap(*window, QPointF(60, 120));
    EXPECT_EQ(taps, 1);
}

TEST_F(GestureRecognizerTest, DoubleTapNeedsTwoTapsInTime)
{
    int doubles = 0;
    auto *tap = new TapGestureRecognizer([&](GestureRecognizer *) { ++doubles; });
    tap->setNumberOfTapsRequired(2);
    target->addGestureRecognizer(tap);
    testsupport::tap(*window, QPointF(100, 200));
    clock.advance(std::chrono::milliseconds(100));
    // The second tap may be slightly off the first, here by 2 points and 1 point, and still make a
    // pair.
    testsupport::tap(*window, QPointF(102, 201));
    EXPECT_EQ(doubles, 1);
    // This tap must open a new pair and not join the one just recognized. Its partner comes 500 ms
    // later, which is too late, so the count does not move.
    testsupport::tap(*window, QPointF(100, 200));
    clock.advance(std::chrono::milliseconds(500));
    testsupport::tap(*window, QPointF(100, 200));
    EXPECT_EQ(doubles, 1);
}

TEST_F(GestureRecognizerTest, PanReportsTranslationAndVelocity)
{
    QStringList states;
    QPointF translation, velocity;
    auto *pan = new PanGestureRecognizer([&](GestureRecognizer *g) {
        auto *p = static_cast<PanGestureRecognizer *>(g);
        states << QString::number(int(g->state()));
        translation = p->translationInView(target);
        velocity = p->velocityInView(target);
    });
    target->addGestureRecognizer(pan);
    // 100 points in 10 steps are 10 points a step. Passing the clock makes the helper advance it
    // between steps; without it the velocity would have no time to be measured over.
    testsupport::drag(*window, QPointF(100, 200), QPointF(200, 200), 10, &clock);
    ASSERT_FALSE(states.isEmpty());
    EXPECT_EQ(states.first(), QString::number(int(GestureRecognizer::State::Began)));
    EXPECT_EQ(states.last(), QString::number(int(GestureRecognizer::State::Ended)));
    // The pan starts after the first 10-point step.
    EXPECT_EQ(translation, QPointF(90, 0));
    // 10 points in 0.016 s are 625 points a second.
    EXPECT_NEAR(velocity.x(), 625, 1); // 10 points each 16 ms
}

TEST_F(GestureRecognizerTest, FirstToBeginWinsUnlessBothMayRun)
{
    int taps = 0, pans = 0;
    auto *tap = new TapGestureRecognizer([&](GestureRecognizer *) { ++taps; });
    auto *pan = new PanGestureRecognizer([&](GestureRecognizer *) { ++pans; });
    target->addGestureRecognizer(tap);
    target->addGestureRecognizer(pan);
    // The finger travels 100 points, so this is no longer a tap, and the pan takes the touch.
    testsupport::drag(*window, QPointF(100, 200), QPointF(100, 300), 5, &clock);
    EXPECT_EQ(taps, 0);
    EXPECT_GT(pans, 0);

    // A long press and a pan on the same touch: once the press began, the pan fails.
    auto *press = new LongPressGestureRecognizer([&](GestureRecognizer *) {});
    target->addGestureRecognizer(press);
    pans = 0;
    testsupport::press(*window, QPointF(100, 200));
    // The wait has to pass the press's delay before the finger moves; moving earlier would let the
    // pan begin first.
    clock.advance(std::chrono::milliseconds(600));
    EXPECT_EQ(press->state(), GestureRecognizer::State::Began);
    testsupport::move(*window, QPointF(100, 260));
    testsupport::release(*window, QPointF(100, 260));
    EXPECT_EQ(pans, 0);

    Gate gate;
    gate.together = true;
    // Only the pan has this delegate; one recognizer's consent is enough for both to run.
    pan->setDelegate(&gate);
    pans = 0;
    int presses = 0;
    // This adds a second handler beside the empty one given at construction.
    press->addTarget([&](GestureRecognizer *) { ++presses; });
    testsupport::press(*window, QPointF(100, 200));
    clock.advance(std::chrono::milliseconds(600));
    testsupport::move(*window, QPointF(100, 260));
    testsupport::release(*window, QPointF(100, 260));
    EXPECT_GT(pans, 0);
    EXPECT_GT(presses, 0);
}

TEST_F(GestureRecognizerTest, SwipeOnlyInItsDirection)
{
    int swipes = 0;
    auto *swipe = new SwipeGestureRecognizer([&](GestureRecognizer *) { ++swipes; });
    swipe->setDirection(SwipeGestureRecognizer::Left);
    target->addGestureRecognizer(swipe);
    // A rightward drag of the same length and speed as the next one, so direction is the only
    // difference between them.
    testsupport::drag(*window, QPointF(100, 200), QPointF(200, 200), 5, &clock);
    EXPECT_EQ(swipes, 0);
    testsupport::drag(*window, QPointF(200, 200), QPointF(100, 200), 5, &clock);
    EXPECT_EQ(swipes, 1);
}

TEST_F(GestureRecognizerTest, ControlKeepsItsTapFromATapAround)
{
    int taps = 0, presses = 0;
    target->addGestureRecognizer(new TapGestureRecognizer([&](GestureRecognizer *) { ++taps; }));
    auto *button = new Button(Button::Type::Custom, QRectF(10, 10, 100, 40));
    button->setTitle(QStringLiteral("Go"));
    button->addTarget([&](Control *) { ++presses; }, Control::TouchUpInside);
    target->addSubview(button);
    // The button covers (60, 110) to (160, 150) in the window, so this point is on it. The tap
    // recognizer sits on the parent view and must give way to the control.
    testsupport::tap(*window, QPointF(80, 130));
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(taps, 0);
    // Below the button but still inside the target, so the recognizer gets its tap as usual.
    testsupport::tap(*window, QPointF(80, 300));
    EXPECT_EQ(taps, 1);
}

TEST_F(GestureRecognizerTest, HiddenAndTransparentViewsAreNotHit)
{
    auto *cover = new View(QRectF(0, 0, 200, 300));
    target->addSubview(cover);
    EXPECT_EQ(window->hitTest(QPointF(60, 110)), cover);
    cover->setAlpha(0);
    EXPECT_EQ(window->hitTest(QPointF(60, 110)), target);
    // Opacity is restored first, so hiding alone accounts for the next result.
    cover->setAlpha(1);
    cover->setHidden(true);
    EXPECT_EQ(window->hitTest(QPointF(60, 110)), target);
    // With interaction off, the target drops out as well and the touch falls through to the
    // window.
    target->setUserInteractionEnabled(false);
    EXPECT_EQ(window->hitTest(QPointF(60, 110)), window.get());
}

TEST_F(GestureRecognizerTest, PanWithOneTouchFollowsItsFirstFingerOnly)
{
    int pans = 0;
    auto *pan = new PanGestureRecognizer([&](GestureRecognizer *) { ++pans; });
    target->addGestureRecognizer(pan);
    pan->setMaximumNumberOfTouches(1);
    EXPECT_EQ(pan->maximumNumberOfTouches(), 1);
    // Builds bare touches for direct calls; only the finger's identifier and its window position
    // are set.
    const auto touch = [](int finger, double x, double y) {
        Touch t;
        t.identifier = finger;
        t.windowLocation = QPointF(x, y);
        return t;
    };
    pan->touchesBegan(touch(1, 100, 200));
    pan->touchesBegan(touch(2, 150, 200));
    // The second finger's movement neither starts nor moves the pan.
    pan->touchesMoved(touch(2, 150, 260));
    EXPECT_EQ(pan->state(), GestureRecognizer::State::Possible);
    // The 20 points of this move start the pan, and translation counts from here. The next move,
    // from 220 to 230, therefore gives 10 and not 30.
    pan->touchesMoved(touch(1, 100, 220));
    pan->touchesMoved(touch(1, 100, 230));
    EXPECT_EQ(pan->translationInView(target), QPointF(0, 10));
    pan->touchesMoved(touch(2, 150, 400));
    pan->touchesEnded(touch(2, 150, 400));
    // Lifting the ignored second finger must not end the pan that the first one still holds.
    EXPECT_TRUE(pan->isActive());
    EXPECT_EQ(pan->translationInView(target), QPointF(0, 10));
    pan->touchesEnded(touch(1, 100, 230));
    EXPECT_EQ(pan->state(), GestureRecognizer::State::Ended);
    // Three calls in all: began at 220, changed at 230 and ended on lifting the first finger. The
    // second finger's events add none.
    EXPECT_EQ(pans, 3);
}
