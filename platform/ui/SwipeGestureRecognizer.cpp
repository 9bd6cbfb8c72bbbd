/*
 * Measures a touch from where it began and recognizes it once it has gone far enough, soon enough,
 * in an allowed direction.
 */
#include "SwipeGestureRecognizer.h"

#include <cmath>

namespace platform::ui {

void SwipeGestureRecognizer::touchesBegan(const Touch &touch)
{
    GestureRecognizer::touchesBegan(touch);
    m_start = touch.windowLocation;
    m_startTime = touch.timestamp;
}

// The longer axis decides and ties count as horizontal: 60 right and 20 down is Right. False
// leaves the state Possible if the stroke is merely too short, but Failed if it is late or goes a
// wrong way.
bool SwipeGestureRecognizer::check(const Touch &touch)
{
    if (touch.timestamp - m_startTime > MaximumDurationMs) {
        setState(State::Failed);
        return false;
    }
    const QPointF d = touch.windowLocation - m_start;
    const bool horizontal = std::abs(d.x()) >= std::abs(d.y());
    const qreal distance = horizontal ? std::abs(d.x()) : std::abs(d.y());
    if (distance < MinimumDistance)
        return false;
    unsigned dir = horizontal ? (d.x() > 0 ? Right : Left) : (d.y() > 0 ? Down : Up);
    if (!(m_direction & dir)) {
        setState(State::Failed);
        return false;
    }
    setState(Recognized);
    return true;
}

void SwipeGestureRecognizer::touchesMoved(const Touch &touch)
{
    GestureRecognizer::touchesMoved(touch);
    if (state() == State::Possible)
        check(touch);
}

void SwipeGestureRecognizer::touchesEnded(const Touch &touch)
{
    GestureRecognizer::touchesEnded(touch);
    // The state is read again because check may already have failed the gesture.
    if (state() == State::Possible && !check(touch) && state() == State::Possible)
        setState(State::Failed);
}

} // namespace platform::ui
