/*
 * Turns a touch into a long press by racing a timer against movement and lifting. The touch start
 * records the position and starts the timer; if the state is still Possible when it fires, the
 * gesture begins. Later moves and the lift then report Changed and Ended, while before that point
 * they can only make it fail. reset() cancels the timer, so a press cannot be completed by the
 * timer of an earlier one.
 */
#include "LongPressGestureRecognizer.h"

#include <QtCore/QLineF>

namespace platform::ui {

LongPressGestureRecognizer::~LongPressGestureRecognizer()
{
    if (m_timer)
        Scheduler::current().cancel(m_timer);
}

void LongPressGestureRecognizer::touchesBegan(const Touch &touch)
{
    GestureRecognizer::touchesBegan(touch);
    m_start = touch.windowLocation;
    QPointer<LongPressGestureRecognizer> self(this);
    m_timer
        = Scheduler::current().schedule(std::chrono::milliseconds(qint64(m_minimumPressDuration * 1000)), this, [self] {
              if (!self)
                  return;
              // The timer is spent, so its id is dropped before reset() or the destructor could
              // cancel it.
              self->m_timer = 0;
              if (self->state() == State::Possible)
                  self->setState(State::Began);
          });
}

void LongPressGestureRecognizer::touchesMoved(const Touch &touch)
{
    GestureRecognizer::touchesMoved(touch);
    // Compares the straight distance from the start, not the path travelled: with a limit of 10, a
    // move by (6, 8) is exactly 10 and still passes, (9, 9) is about 12.7 and fails. Once the
    // press has begun the distance no longer matters.
    if (state() == State::Possible && QLineF(m_start, touch.windowLocation).length() > m_allowableMovement)
        setState(State::Failed);
    else if (isActive())
        setState(State::Changed);
}

void LongPressGestureRecognizer::touchesEnded(const Touch &touch)
{
    GestureRecognizer::touchesEnded(touch);
    if (isActive())
        setState(State::Ended);
    else if (state() == State::Possible)
        setState(State::Failed);
}

void LongPressGestureRecognizer::reset()
{
    GestureRecognizer::reset();
    if (m_timer)
        Scheduler::current().cancel(m_timer);
    m_timer = 0;
}

} // namespace platform::ui
