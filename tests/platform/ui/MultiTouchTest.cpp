/*
 * Checks how a window hands fingers to a view: under their identifier, in the view's own
 * coordinates, and one at a time unless the view takes several. Tests send made-up presses, moves
 * and wheel turns to the window, then read the text log of the view underneath. That view sits at
 * 50,100, so window point 100,200 is logged as 50,100.
 */
#include "UITestFixture.h"

#include "platform/ui/ScrollView.h"

#include <QtCore/QStringList>

using namespace platform::ui;

namespace {

// A view that logs every finger it gets with its identity.
class FingerLog : public View
{
public:
    using View::View;
    QStringList fingers;
    void log(const char *what, const Touch &touch)
    {
        // Positions are rounded to whole points in this view's coordinates, which keeps the
        // expected strings exact.
        fingers << QStringLiteral("%1 %2 %3,%4")
                       .arg(QLatin1String(what))
                       .arg(touch.identifier)
                       .arg(touch.locationInView(this).x(), 0, 'f', 0)
                       .arg(touch.locationInView(this).y(), 0, 'f', 0);
    }
    void touchesBegan(const Touch &t) override { log("began", t); }
    void touchesMoved(const Touch &t) override { log("moved", t); }
    void touchesEnded(const Touch &t) override { log("ended", t); }
    void touchesCancelled(const Touch &t) override { log("cancelled", t); }
};

class MultiTouchTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        target = new FingerLog(QRectF(50, 100, 200, 300));
        window->addSubview(target);
    }
    FingerLog *target = nullptr;
};

} // namespace

TEST_F(MultiTouchTest, FingersKeepTheirIdentityFromBeginToEnd)
{
    target->setMultipleTouchEnabled(true);
    testsupport::touchPress(*window, 4, QPointF(100, 200));
    testsupport::touchPress(*window, 9, QPointF(150, 200));
    testsupport::touchMoveTwo(*window, 4, QPointF(90, 210), 9, QPointF(160, 190));
    // Finger 9 came second but lifts first, so matching fingers by order of arrival instead of
    // identifier would show in the log.
    testsupport::touchRelease(*window, 9, QPointF(160, 190));
    testsupport::touchRelease(*window, 4, QPointF(90, 210));
    EXPECT_EQ(target->fingers,
        QStringList({ "began 4 50,100", "began 9 100,100", "moved 4 40,110", "moved 9 110,90", "ended 9 110,90",
            "ended 4 40,110" }));
    EXPECT_FALSE(window->isTracking());
    EXPECT_EQ(window->secondaryTouchCount(), 0);
}

TEST_F(MultiTouchTest, ViewWithoutMultipleTouchTakesOneFingerAtATime)
{
    testsupport::touchPress(*window, 1, QPointF(100, 200));
    testsupport::touchPress(*window, 2, QPointF(150, 200));
    // Finger 2 lifts while finger 1 is still down: neither its press nor its release is logged.
    testsupport::touchRelease(*window, 2, QPointF(150, 200));
    testsupport::touchRelease(*window, 1, QPointF(100, 200));
    EXPECT_EQ(target->fingers, QStringList({ "began 1 50,100", "ended 1 50,100" }));
}

TEST_F(MultiTouchTest, MouseIsFingerZero)
{
    testsupport::drag(*window, QPointF(100, 200), QPointF(110, 200), 1);
    EXPECT_EQ(target->fingers, QStringList({ "began 0 50,100", "moved 0 60,100", "ended 0 60,100" }));
}

TEST_F(MultiTouchTest, WheelPinchesAMultipleTouchViewAndLiftsAfterThePause)
{
    target->setMultipleTouchEnabled(true);
    // The pointer is at 100,150 in the view, so the fingers start at x 50 and 150; 50 grown by a
    // fifth is 60, hence 40 and 160.
    testsupport::wheel(*window, QPointF(150, 250), 120);
    // Two fingers 50 points either side of the pointer, spread by a fifth.
    EXPECT_EQ(target->fingers.mid(0, 4),
        QStringList({ "began -2 50,150", "began -3 150,150", "moved -2 40,150", "moved -3 160,150" }));
    // The opposite notch brings the distance from 60 back to 50. Both fingers are still down, so
    // only moves are added.
    testsupport::wheel(*window, QPointF(150, 250), -120);
    EXPECT_EQ(target->fingers.mid(4, 2), QStringList({ "moved -2 50,150", "moved -3 150,150" }));
    // One millisecond short of the delay, the log still holds just 2 began and 4 moved entries.
    clock.advance(std::chrono::milliseconds(Window::WheelPinchEndDelayMs - 1));
    EXPECT_EQ(target->fingers.size(), 6);
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(target->fingers.mid(6), QStringList({ "ended -2 50,150", "ended -3 150,150" }));
}

TEST_F(MultiTouchTest, WheelStillScrollsAScrollView)
{
    auto *scroll = new ScrollView(QRectF(0, 0, 300, 400));
    scroll->setContentSize(QSizeF(300, 2000));
    window->addSubview(scroll);
    testsupport::wheel(*window, QPointF(150, 200), -120);
    EXPECT_GT(scroll->contentOffset().y(), 0);
    EXPECT_TRUE(target->fingers.isEmpty());
}

TEST_F(MultiTouchTest, TouchpadFingersAreLeftToTheMouse)
{
    // A touchpad reports pad coordinates; its pointer arrives as mouse events.
    static QPointingDevice *pad = QTest::createTouchDevice(QInputDevice::DeviceType::TouchPad);
    // With several fingers allowed, a missing pad finger cannot be put down to the view's own
    // limit.
    target->setMultipleTouchEnabled(true);
    // The temporary sends its event when it is destroyed at the end of the statement, so press and
    // release arrive separately.
    QTest::touchEvent(window.get(), pad).press(1, QPoint(100, 200), window.get());
    QTest::touchEvent(window.get(), pad).release(1, QPoint(100, 200), window.get());
    // Only the pointer's own finger (0), if Qt makes mouse events of the pad's touches.
    for (const QString &finger : target->fingers)
        EXPECT_TRUE(finger.split(QLatin1Char(' ')).value(1) == QLatin1String("0")) << finger.toStdString();
    EXPECT_FALSE(window->isTracking());
}
