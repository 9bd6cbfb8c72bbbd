#pragma once

#include <QtCore/QPointF>
#include <QtCore/qnamespace.h>

#include <chrono>

namespace platform {
class ManualScheduler;
}
namespace platform::ui {
class Window;
}

namespace testsupport {

// Mouse input through Qt's own event delivery (QtTest), at window points.
void tap(platform::ui::Window &window, const QPointF &point);
// Presses at `from`, moves in steps to `to` and releases; with a scheduler, time advances by the
// step between moves, so gestures see a speed.
void drag(platform::ui::Window &window, const QPointF &from, const QPointF &to, int steps = 10,
    platform::ManualScheduler *scheduler = nullptr, std::chrono::milliseconds step = std::chrono::milliseconds(16));
void press(platform::ui::Window &window, const QPointF &point);
void move(platform::ui::Window &window, const QPointF &point);
void release(platform::ui::Window &window, const QPointF &point);

// Fingers through Qt's own touch events, each with its identity; fingers already down and not
// named stay where they are.
void touchPress(platform::ui::Window &window, int finger, const QPointF &point);
void touchMove(platform::ui::Window &window, int finger, const QPointF &point);
void touchRelease(platform::ui::Window &window, int finger, const QPointF &point);
// Two fingers moving together in one event.
void touchMoveTwo(
    platform::ui::Window &window, int first, const QPointF &firstPoint, int second, const QPointF &secondPoint);
// One step of the mouse wheel (120 a notch; positive away from the user) at a window point.
void wheel(platform::ui::Window &window, const QPointF &point, int angleDelta,
    Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A touchpad's native gesture at a window point, sent to the view there the way the platform
// delivers it (for a zoom the value is the change of scale, 0.1 for a tenth larger).
void nativeGesture(platform::ui::Window &window, const QPointF &point, Qt::NativeGestureType type, qreal value = 0);

} // namespace testsupport
