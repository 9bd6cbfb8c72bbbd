#pragma once

#include <QtCore/QPointF>
#include <QtCore/QPointer>

namespace platform::ui {

class View;

// One finger (or the mouse) on the window, in window coordinates.
struct Touch
{
    enum class Phase { Began, Moved, Stationary, Ended, Cancelled };

    Phase phase = Phase::Began;
    // The finger's identity, stable from its begin to its end; 0 for the mouse.
    int identifier = 0;
    QPointF windowLocation;
    QPointF previousWindowLocation;
    int tapCount = 1;
    // Milliseconds on the scheduler's monotonic clock.
    qint64 timestamp = 0;
    QPointer<View> view;

    QPointF locationInView(const View *view) const;
    QPointF previousLocationInView(const View *view) const;
};

} // namespace platform::ui
