/*
 * Feeds made-up mouse, touch, wheel and touchpad input to a window through Qt's event delivery.
 * The mouse functions build on press(), move() and release(), while the touch functions share one
 * sender that remembers which fingers are down between calls. Points are given in window
 * coordinates, and mouse and touch points are rounded to whole pixels.
 */
#include "InputSynthesis.h"

#include "platform/Scheduler.h"
#include "platform/ui/Window.h"

#include <QtGui/QNativeGestureEvent>
#include <QtGui/QPointingDevice>
#include <QtWidgets/QWidget>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>

#include <map>

namespace testsupport {

void press(platform::ui::Window &window, const QPointF &point)
{
    QTest::mousePress(&window, Qt::LeftButton, {}, point.toPoint());
}

void move(platform::ui::Window &window, const QPointF &point)
{
    QTest::mouseMove(&window, point.toPoint());
}

void release(platform::ui::Window &window, const QPointF &point)
{
    QTest::mouseRelease(&window, Qt::LeftButton, {}, point.toPoint());
}

namespace {

// Made on first use and then kept, so that all touches come from the same device.
QPointingDevice *synthesisTouchDevice()
{
    static QPointingDevice *device = QTest::createTouchDevice();
    return device;
}

// Where each finger is, so that the fingers not named in an event stay down.
std::map<int, QPoint> &synthesisFingers()
{
    static std::map<int, QPoint> fingers;
    return fingers;
}

// Sends one touch event for all fingers: those in `changed` are pressed, released or, with both
// flags false, moved; the others still down are reported as stationary. With 1 and 2 down, moving
// 1 sends 1 as moved and 2 as stationary. The memory is shared by all windows, so a finger never
// released goes on appearing in later events.
void sendSynthesisFingers(platform::ui::Window &window, const std::map<int, QPoint> &changed, bool press, bool release)
{
    auto sequence = QTest::touchEvent(&window, synthesisTouchDevice());
    auto &fingers = synthesisFingers();
    for (const auto &[id, point] : fingers)
        if (!changed.count(id))
            sequence.stationary(id);
    for (const auto &[id, point] : changed) {
        if (press)
            sequence.press(id, point, &window);
        else if (release)
            sequence.release(id, point, &window);
        else
            sequence.move(id, point, &window);
        // A lifted finger is forgotten, or the next event would report it as still resting.
        if (release)
            fingers.erase(id);
        else
            fingers[id] = point;
    }
    sequence.commit();
}

} // namespace

void touchPress(platform::ui::Window &window, int finger, const QPointF &point)
{
    sendSynthesisFingers(window, { { finger, point.toPoint() } }, true, false);
}

void touchMove(platform::ui::Window &window, int finger, const QPointF &point)
{
    sendSynthesisFingers(window, { { finger, point.toPoint() } }, false, false);
}

void touchRelease(platform::ui::Window &window, int finger, const QPointF &point)
{
    sendSynthesisFingers(window, { { finger, point.toPoint() } }, false, true);
}

void touchMoveTwo(
    platform::ui::Window &window, int first, const QPointF &firstPoint, int second, const QPointF &secondPoint)
{
    sendSynthesisFingers(window, { { first, firstPoint.toPoint() }, { second, secondPoint.toPoint() } }, false, false);
}

void wheel(platform::ui::Window &window, const QPointF &point, int angleDelta, Qt::KeyboardModifiers modifiers)
{
    const QPointF global = window.mapToGlobal(point);
    QWheelEvent event(
        point, global, QPoint(), QPoint(0, angleDelta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&window, &event);
}

void nativeGesture(platform::ui::Window &window, const QPointF &point, Qt::NativeGestureType type, qreal value)
{
    static QPointingDevice *touchpad = new QPointingDevice(QStringLiteral("synthesised touchpad"), 1002,
        QInputDevice::DeviceType::TouchPad, QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position,
        5, 0);
    // Where no child covers the point, the window itself gets the gesture.
    QWidget *target = window.childAt(point.toPoint());
    if (!target)
        target = &window;
    // The event carries the point in the target's coordinates as well as the window's: for a child
    // at (100, 50), window point (120, 80) is local (20, 30).
    const QPointF local = target->mapFrom(&window, point.toPoint());
    QNativeGestureEvent event(type, touchpad, 2, local, point, window.mapToGlobal(point), value, QPointF());
    QCoreApplication::sendEvent(target, &event);
}

void tap(platform::ui::Window &window, const QPointF &point)
{
    press(window, point);
    release(window, point);
}

void drag(platform::ui::Window &window, const QPointF &from, const QPointF &to, int steps,
    platform::ManualScheduler *scheduler, std::chrono::milliseconds step)
{
    // At least one move is made, which also keeps the division below from dividing by zero.
    steps = std::max(1, steps);
    press(window, from);
    for (int i = 1; i <= steps; ++i) {
        if (scheduler)
            scheduler->advance(step);
        // Each point is worked out from the start, so errors do not add up and the last move lands
        // on `to`: from x 0 to 100 in 10 steps, the third move is at 30. With a scheduler at 16 ms
        // a step, 160 ms pass between press and release.
        move(window, from + (to - from) * (qreal(i) / steps));
    }
    release(window, to);
}

} // namespace testsupport
