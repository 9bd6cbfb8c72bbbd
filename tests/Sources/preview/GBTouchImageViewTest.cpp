/*
 * Drives a GBTouchImageView with made-up touches and compares the resulting QTransform with values
 * worked out by hand. The began calls record where the fingers start, a moved call redraws on top
 * of the kept base transform, and an ended call commits the result as the new base, pulled back to
 * the maximum scale where one applies. Animations run on a manual clock, so the spring back can be
 * examined midway. The last test leaves touches aside and follows the transform through frame
 * changes.
 */
#include "Sources/preview/GBTouchImageView.h"

#include "platform/Scheduler.h"
#include "platform/ui/Animation.h"

#include <gtest/gtest.h>

namespace {

// Compares the six affine entries with a small tolerance, since scale and rotation come from
// divisions and may miss the exact number by rounding.
void expectTouchTransform(const QTransform &actual, const QTransform &expected)
{
    EXPECT_NEAR(actual.m11(), expected.m11(), 1e-9);
    EXPECT_NEAR(actual.m12(), expected.m12(), 1e-9);
    EXPECT_NEAR(actual.m21(), expected.m21(), 1e-9);
    EXPECT_NEAR(actual.m22(), expected.m22(), 1e-9);
    EXPECT_NEAR(actual.dx(), expected.dx(), 1e-9);
    EXPECT_NEAR(actual.dy(), expected.dy(), 1e-9);
}

// The photo's frame is centred on (100, 100).
class GBTouchImageViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.setAllowsTransformChangeOnTouches(true);
        view.setMaxScaleFactor(4);
    }

    // Takes offsets from the frame's centre, so finger(1, -10, 0) lands at (90, 100) and the
    // expected transforms can be written about the centre.
    static GBTouch finger(int id, qreal x, qreal y) { return GBTouch { id, QPointF(100 + x, 100 + y) }; }

    // Two fingers go down, move to the given places and lift (the first one first).
    void twoFingerGesture(GBTouch a, GBTouch b, QPointF aTo, QPointF bTo)
    {
        // The first list holds the fingers that changed, the second those taking part in the
        // event; a lifting finger is still in the second one.
        view.touchesBegan({ a }, { a });
        view.touchesBegan({ b }, { a, b });
        a.location = QPointF(100, 100) + aTo;
        b.location = QPointF(100, 100) + bTo;
        view.touchesMoved({ a, b });
        view.touchesEnded({ a }, { a, b });
        view.touchesEnded({ b }, { b });
    }

    platform::ScopedManualScheduler clock;
    platform::ui::ScopedAnimationMode mode { platform::ui::Animation::Mode::Clocked };
    GBTouchImageView view { QRectF(50, 50, 100, 100) };
};

TEST_F(GBTouchImageViewTest, TouchesAreOrderedByIdentity)
{
    // Despite the function's name, the order comes from the touch's number, with -1, 0 and 1 as
    // answers.
    EXPECT_EQ(gb_compareByAddress(GBTouch { 1, {} }, GBTouch { 2, {} }), -1);
    EXPECT_EQ(gb_compareByAddress(GBTouch { 2, {} }, GBTouch { 2, {} }), 0);
    EXPECT_EQ(gb_compareByAddress(GBTouch { 3, {} }, GBTouch { 2, {} }), 1);
}

TEST_F(GBTouchImageViewTest, MoveModeFollowsTheFirstSortedFingerOnly)
{
    view.setEditMode(1);
    GBTouch second = finger(7, 30, 0);
    GBTouch first = finger(3, -30, 0);
    view.touchesBegan({ second, first }, { second, first });
    second.location += QPointF(50, 50);
    first.location += QPointF(5, -8);
    view.touchesMoved({ second, first });
    // Finger 3 sorts before finger 7 although it was passed second, so its step (5, -8) counts and
    // the (50, 50) of finger 7 is dropped.
    expectTouchTransform(view.transform(), QTransform::fromTranslate(5, -8));
    // The base is committed only when the fingers change.
    expectTouchTransform(view.originalTransform(), QTransform());
    view.touchesEnded({ second, first }, { second, first });
    expectTouchTransform(view.originalTransform(), QTransform::fromTranslate(5, -8));
    EXPECT_FALSE(view.hasCachedTouches());
}

TEST_F(GBTouchImageViewTest, TwoFingersCarryTheirBeginPointsOntoTheirPlaces)
{
    view.setEditMode(4);
    const QPointF b0(-20, 10), b1(30, -5), p0(-35, 40), p1(45, 12);
    view.touchesBegan({ finger(1, b0.x(), b0.y()), finger(2, b1.x(), b1.y()) },
        { finger(1, b0.x(), b0.y()), finger(2, b1.x(), b1.y()) });
    // Two point pairs fix a similarity completely: b1 - b0 = (50, -15) has to turn and stretch
    // into p1 - p0 = (80, -28), a scale of about 1.62.
    const QTransform t = view.incrementalTransformWithTouches({ finger(1, p0.x(), p0.y()), finger(2, p1.x(), p1.y()) });
    EXPECT_NEAR(t.map(b0).x(), p0.x(), 1e-9);
    EXPECT_NEAR(t.map(b0).y(), p0.y(), 1e-9);
    EXPECT_NEAR(t.map(b1).x(), p1.x(), 1e-9);
    EXPECT_NEAR(t.map(b1).y(), p1.y(), 1e-9);
    // A similarity: no shear, no mirror.
    EXPECT_DOUBLE_EQ(t.m11(), t.m22());
    EXPECT_DOUBLE_EQ(t.m12(), -t.m21());
}

TEST_F(GBTouchImageViewTest, ResizeModeIgnoresATwist)
{
    view.setEditMode(2);
    // u = (100, 0), v = (200, 100): scale 2 with a quarter of a twist.
    twoFingerGesture(finger(1, 50, 0), finger(2, -50, 0), QPointF(100, 50), QPointF(-100, -50));
    // The factor is the part of v that lies along u: u.v / u.u = 20000 / 10000 = 2. The plain
    // ratio of lengths would give about 2.24.
    expectTouchTransform(view.transform(), QTransform(2, 0, 0, 2, 0, 0));
}

TEST_F(GBTouchImageViewTest, FingersThatBeganAtOnePointMoveInsteadOfScaling)
{
    view.setEditMode(4);
    GBTouch a = finger(1, 10, 10);
    GBTouch b = finger(2, 10, 10.2);
    view.touchesBegan({ a, b }, { a, b });
    a.location += QPointF(7, 3);
    b.location += QPointF(40, -20);
    // The fingers began 0.2 points apart and end about 40 apart, which as a scale would be about
    // 200. The view falls back to the first finger's step instead.
    expectTouchTransform(view.incrementalTransformWithTouches({ a, b }), QTransform::fromTranslate(7, 3));
}

TEST_F(GBTouchImageViewTest, PinchBeyondTheLimitShowsItThenSpringsBackWithItsTranslation)
{
    view.setEditMode(4);
    GBTouch a = finger(1, -10, 0);
    GBTouch b = finger(2, 10, 0);
    view.touchesBegan({ a }, { a });
    view.touchesBegan({ b }, { a, b });
    a.location = QPointF(100 - 48, 100);
    b.location = QPointF(100 + 72, 100);
    view.touchesMoved({ a, b });
    // The distance grows from 20 to 120, so the scale is 6, and the midpoint moves from 0 to 12.
    // While the fingers are down the limit of 4 is not applied.
    expectTouchTransform(view.transform(), QTransform(6, 0, 0, 6, 12, 0));

    view.touchesEnded({ a }, { a, b });
    // Committed at the limit, the translation shrunk alike; drawn from 6x back to 4x.
    expectTouchTransform(view.transform(), QTransform(4, 0, 0, 4, 8, 0));
    // The offset shrinks by the same 4 / 6 as the scale: 12 * 4 / 6 = 8.
    expectTouchTransform(view.originalTransform(), QTransform(4, 0, 0, 4, 8, 0));
    expectTouchTransform(view.presentationTransform(), QTransform(6, 0, 0, 6, 12, 0));
    // 150 ms falls inside the animation and 350 ms after its end, so a changed duration has to
    // stay between the two.
    clock.advance(std::chrono::milliseconds(150));
    EXPECT_GT(view.presentationTransform().m11(), 4);
    EXPECT_LT(view.presentationTransform().m11(), 6);
    clock.advance(std::chrono::milliseconds(200));
    expectTouchTransform(view.presentationTransform(), QTransform(4, 0, 0, 4, 8, 0));
}

TEST_F(GBTouchImageViewTest, NoLimitWithANegativeMaximum)
{
    view.setMaxScaleFactor(-1);
    view.setEditMode(2);
    twoFingerGesture(finger(1, -10, 0), finger(2, 10, 0), QPointF(-60, 0), QPointF(60, 0));
    expectTouchTransform(view.transform(), QTransform(6, 0, 0, 6, 0, 0));
}

TEST_F(GBTouchImageViewTest, PinchedTogetherKeepsTheLastGoodPlacement)
{
    view.setEditMode(4);
    view.setTransform(QTransform(2, 0, 0, 2, 5, 5));
    // Both fingers end on one point, a scale of 0. Committing that would leave a base that cannot
    // be inverted, so the placement from before is kept.
    twoFingerGesture(finger(1, -10, 0), finger(2, 10, 0), QPointF(0, 0), QPointF(0, 0));
    expectTouchTransform(view.transform(), QTransform(2, 0, 0, 2, 5, 5));
    EXPECT_TRUE(view.originalTransform().isInvertible());
    // A later gesture still works from there.
    twoFingerGesture(finger(1, -10, 0), finger(2, 10, 0), QPointF(-15, 0), QPointF(15, 0));
    // The distance goes from 20 to 30. The base is applied first and the gesture after it, so the
    // scale becomes 3 and the offset (7.5, 7.5).
    expectTouchTransform(view.transform(), QTransform(2, 0, 0, 2, 5, 5) * QTransform::fromScale(1.5, 1.5));
}

TEST_F(GBTouchImageViewTest, TouchesChangeNothingUnlessAllowed)
{
    view.setAllowsTransformChangeOnTouches(false);
    view.setEditMode(1);
    GBTouch a = finger(1, 0, 0);
    view.touchesBegan({ a }, { a });
    a.location += QPointF(30, 30);
    view.touchesMoved({ a });
    view.touchesEnded({ a }, { a });
    expectTouchTransform(view.transform(), QTransform());
}

TEST_F(GBTouchImageViewTest, FrameChangeKeepsRotationAndScaleAndScalesTheOffset)
{
    GBTouchImageView fresh;
    fresh.setTransform(QTransform(0, 2, -2, 0, 10, 4));
    // The first frame on zero bounds keeps the transform.
    fresh.setFrame(QRectF(0, 0, 100, 50));
    expectTouchTransform(fresh.transform(), QTransform(0, 2, -2, 0, 10, 4));
    fresh.setFrame(QRectF(20, 20, 200, 25));
    // The width doubles and the height halves, so the offset (10, 4) becomes (20, 2); the quarter
    // turn and the scale of 2 are untouched.
    expectTouchTransform(fresh.transform(), QTransform(0, 2, -2, 0, 20, 2));
    expectTouchTransform(fresh.originalTransform(), fresh.transform());

    // A frame that had no width gives no ratio for the horizontal offset: it stays.
    GBTouchImageView flat(QRectF(0, 0, 0, 10));
    flat.setTransform(QTransform::fromTranslate(5, 3));
    flat.setFrame(QRectF(0, 0, 100, 20));
    expectTouchTransform(flat.transform(), QTransform::fromTranslate(5, 6));
}

} // namespace
