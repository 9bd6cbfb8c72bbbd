#include "UITestFixture.h"

#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/ScrollView.h"

#include <QtCore/QStringList>

#include <cmath>

using namespace platform::ui;

namespace {

class ZoomLog : public ScrollViewDelegate
{
public:
    View *zoomed = nullptr;
    QStringList events;
    int zooms = 0;

    View *viewForZoomingInScrollView(ScrollView *) override { return zoomed; }
    void scrollViewWillBeginZooming(ScrollView *, View *view) override
    {
        events << QStringLiteral("willBegin %1").arg(view == zoomed);
    }
    void scrollViewDidZoom(ScrollView *) override { ++zooms; }
    void scrollViewDidEndZooming(ScrollView *, View *view, qreal scale) override
    {
        events << QStringLiteral("didEnd %1 %2").arg(view == zoomed).arg(scale, 0, 'f', 2);
    }
};

// A 300 x 400 scroll view at the window's corner whose one subview, a sheet the size of the
// scroll view, zooms from 1 to 3 times.
class ScrollViewZoomTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        scroll = new ScrollView(QRectF(0, 0, 300, 400));
        sheet = new View(QRectF(0, 0, 300, 400));
        scroll->addSubview(sheet);
        scroll->setContentSize(sheet->frame().size());
        scroll->setMaximumZoomScale(3);
        log.zoomed = sheet;
        scroll->setDelegate(&log);
        window->addSubview(scroll);
    }

    // Two fingers from `from` apart to `to` apart, level and centred on the point.
    void pinch(const QPointF &centre, qreal from, qreal to, bool lift = true)
    {
        testsupport::touchPress(*window, 4, centre - QPointF(from / 2, 0));
        testsupport::touchPress(*window, 9, centre + QPointF(from / 2, 0));
        for (int step = 1; step <= 4; ++step) {
            clock.advance(std::chrono::milliseconds(16));
            const qreal d = from + (to - from) * step / 4;
            testsupport::touchMoveTwo(*window, 4, centre - QPointF(d / 2, 0), 9, centre + QPointF(d / 2, 0));
        }
        if (!lift)
            return;
        testsupport::touchRelease(*window, 9, centre + QPointF(to / 2, 0));
        testsupport::touchRelease(*window, 4, centre - QPointF(to / 2, 0));
    }

    ZoomLog log;
    ScrollView *scroll = nullptr;
    View *sheet = nullptr;
};

} // namespace

TEST_F(ScrollViewZoomTest, TwoFingersZoomTheSheetAroundThePointBetweenThem)
{
    // 100 points apart, then 200: twice the size, the point between the fingers stays put.
    pinch(QPointF(150, 200), 100, 200, false);
    EXPECT_TRUE(scroll->isZooming());
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 2);
    EXPECT_EQ(sheet->frame(), QRectF(0, 0, 600, 800));
    EXPECT_EQ(scroll->contentSize(), QSizeF(600, 800));
    EXPECT_EQ(scroll->contentOffset(), QPointF(150, 200));
    EXPECT_GT(log.zooms, 0);

    // Moving both fingers drags the zoomed sheet with them.
    testsupport::touchMoveTwo(*window, 4, QPointF(30, 150), 9, QPointF(230, 150));
    EXPECT_EQ(scroll->contentOffset(), QPointF(170, 250));

    testsupport::touchRelease(*window, 9, QPointF(230, 150));
    testsupport::touchRelease(*window, 4, QPointF(30, 150));
    EXPECT_FALSE(scroll->isZooming());
    EXPECT_EQ(log.events, QStringList({ "willBegin 1", "didEnd 1 2.00" }));
    // Lifting the fingers does not fling the content.
    const QPointF rest = scroll->contentOffset();
    settle();
    EXPECT_EQ(scroll->contentOffset(), rest);

    // Pinching in again brings it back to its own size.
    pinch(QPointF(150, 200), 200, 100);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 1);
    EXPECT_EQ(sheet->frame(), QRectF(0, 0, 300, 400));
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 0));
}

TEST_F(ScrollViewZoomTest, PastALimitThePinchResistsAndSpringsBackWhenTheFingersLift)
{
    // Four times wanted: more than three shown while the fingers are down, three after.
    pinch(QPointF(150, 200), 50, 200, false);
    const qreal shown = scroll->zoomScale();
    EXPECT_GT(shown, 3);
    EXPECT_LT(shown, 4);
    testsupport::touchRelease(*window, 9, QPointF(250, 200));
    testsupport::touchRelease(*window, 4, QPointF(50, 200));
    EXPECT_TRUE(scroll->isZoomBouncing());
    EXPECT_TRUE(log.events.filter("didEnd").isEmpty());
    settle();
    EXPECT_FALSE(scroll->isZoomBouncing());
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 3);
    EXPECT_EQ(sheet->frame().size(), QSizeF(900, 1200));
    EXPECT_EQ(log.events.last(), "didEnd 1 3.00");

    // Below the minimum it comes back to 1; without bouncing it never leaves the limits.
    scroll->setZoomScale(1);
    pinch(QPointF(150, 200), 200, 100, false);
    EXPECT_LT(scroll->zoomScale(), 1);
    testsupport::touchRelease(*window, 9, QPointF(200, 200));
    testsupport::touchRelease(*window, 4, QPointF(100, 200));
    settle();
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 1);
    EXPECT_EQ(sheet->frame(), QRectF(0, 0, 300, 400));

    scroll->setBouncesZoom(false);
    pinch(QPointF(150, 200), 50, 200, false);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 3);
    testsupport::touchRelease(*window, 9, QPointF(250, 200));
    testsupport::touchRelease(*window, 4, QPointF(50, 200));
}

TEST_F(ScrollViewZoomTest, CtrlWheelZoomsInStepsAroundThePointer)
{
    const QPointF pointer(100, 100);
    testsupport::wheel(*window, pointer, 120, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), Window::WheelZoomFactorPerNotch);
    // The point under the pointer stays under it.
    EXPECT_EQ(scroll->contentOffset(), pointer * Window::WheelZoomFactorPerNotch - pointer);
    testsupport::wheel(*window, pointer, 120 * 10, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 3) << "within the limits";
    EXPECT_EQ(log.events, QStringList { "willBegin 1" });
    clock.advance(std::chrono::milliseconds(ScrollView::ZoomStepsEndDelayMs));
    EXPECT_EQ(log.events, QStringList({ "willBegin 1", "didEnd 1 3.00" }));

    // Without Ctrl the wheel scrolls the zoomed sheet.
    const QPointF before = scroll->contentOffset();
    testsupport::wheel(*window, pointer, -120);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 3);
    EXPECT_GT(scroll->contentOffset().y(), before.y());
}

TEST_F(ScrollViewZoomTest, ATouchpadPinchZoomsAsTheFingersDo)
{
    const QPointF pointer(150, 200);
    testsupport::nativeGesture(*window, pointer, Qt::BeginNativeGesture);
    testsupport::nativeGesture(*window, pointer, Qt::ZoomNativeGesture, 0.5);
    testsupport::nativeGesture(*window, pointer, Qt::ZoomNativeGesture, 0.2);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 1.5 * 1.2);
    EXPECT_EQ(log.events, QStringList { "willBegin 1" });
    testsupport::nativeGesture(*window, pointer, Qt::EndNativeGesture);
    EXPECT_EQ(log.events, QStringList({ "willBegin 1", "didEnd 1 1.80" }));
    // Pinching in past the minimum stops at it.
    testsupport::nativeGesture(*window, pointer, Qt::ZoomNativeGesture, -0.9);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 1);
}

TEST_F(ScrollViewZoomTest, SettingTheScaleAndZoomingToARectangle)
{
    scroll->setZoomScale(2);
    // The middle of the visible area stays in the middle.
    EXPECT_EQ(scroll->contentOffset(), QPointF(150, 200));
    EXPECT_EQ(sheet->frame(), QRectF(0, 0, 600, 800));
    EXPECT_TRUE(log.events.isEmpty()) << "a zoom without animation is no zooming that ends";
    scroll->setZoomScale(10);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 3);

    // A rectangle of the sheet at scale 1 fills the view as far as the limits allow, centred.
    scroll->setZoomScale(1);
    scroll->zoomToRect(QRectF(100, 100, 150, 200), false);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 2);
    EXPECT_EQ(scroll->contentOffset(), QPointF(175 * 2 - 150, 200 * 2 - 200));
    scroll->zoomToRect(QRectF(100, 100, 10, 10), true);
    clock.advance(std::chrono::milliseconds(100));
    EXPECT_GT(scroll->zoomScale(), 2);
    EXPECT_LT(scroll->zoomScale(), 3);
    settle();
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 3);
    EXPECT_EQ(scroll->contentOffset(), QPointF(105 * 3 - 150, 105 * 3 - 200));
    EXPECT_EQ(log.events, QStringList { "didEnd 1 3.00" });
}

TEST_F(ScrollViewZoomTest, WithoutAViewOrRoomToZoomTwoFingersDoNothingAndOneStillScrolls)
{
    for (int variant = 0; variant < 2; ++variant) {
        if (variant == 0)
            log.zoomed = nullptr;
        else {
            log.zoomed = sheet;
            scroll->setMaximumZoomScale(1);
        }
        EXPECT_FALSE(scroll->canZoom());
        pinch(QPointF(150, 200), 100, 200);
        testsupport::wheel(*window, QPointF(150, 200), 120, Qt::ControlModifier);
        EXPECT_DOUBLE_EQ(scroll->zoomScale(), 1);
        EXPECT_EQ(sheet->frame(), QRectF(0, 0, 300, 400));
        EXPECT_TRUE(log.events.isEmpty());
    }
    scroll->setContentSize(QSizeF(300, 1000));
    testsupport::drag(*window, QPointF(150, 300), QPointF(150, 200), 10, &clock);
    EXPECT_GT(scroll->contentOffset().y(), 50);
}

TEST_F(ScrollViewZoomTest, TheSecondFingerReachesThePinchThroughAViewThatTakesOneFinger)
{
    // The sheet takes one finger only; the pinch of the scroll view around it still gets both.
    ASSERT_FALSE(sheet->isMultipleTouchEnabled());
    pinch(QPointF(150, 200), 100, 150);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 1.5);
    EXPECT_EQ(scroll->pinchGestureRecognizer()->state(), GestureRecognizer::State::Possible);
    EXPECT_FALSE(window->isTracking());
    EXPECT_EQ(window->secondaryTouchCount(), 0);
}
