/*
 * Counts finger lifts until the required number is reached, with a timer bridging the gap between
 * taps. A new touch cancels the timer, a lift that leaves the count short starts it again, and its
 * expiry or too much movement fails the gesture. reset() therefore keeps the count while that
 * timer runs.
 */
#include "TapGestureRecognizer.h"

#include <QtCore/QLineF>

namespace platform::ui {

TapGestureRecognizer::~TapGestureRecognizer()
{
    cancelTimer();
}

void TapGestureRecognizer::cancelTimer()
{
    if (m_timer)
        Scheduler::current().cancel(m_timer);
    m_timer = 0;
}

void TapGestureRecognizer::touchesBegan(const Touch &touch)
{
    GestureRecognizer::touchesBegan(touch);
    cancelTimer();
    // The first tap sets the reference point; a later one may begin up to 10 * 4 = 40 away from
    // it.
    if (m_taps == 0)
        m_start = touch.windowLocation;
    else if (QLineF(m_start, touch.windowLocation).length() > AllowableMovement * 4)
        setState(State::Failed);
}

void TapGestureRecognizer::touchesMoved(const Touch &touch)
{
    GestureRecognizer::touchesMoved(touch);
    if (state() == State::Possible && QLineF(m_start, touch.windowLocation).length() > AllowableMovement)
        setState(State::Failed);
}

void TapGestureRecognizer::touchesEnded(const Touch &touch)
{
    GestureRecognizer::touchesEnded(touch);
    if (state() != State::Possible)
        return;
    if (++m_taps >= m_tapsRequired) {
        setState(Recognized);
        return;
    }
    QPointer<TapGestureRecognizer> self(this);
    m_timer = Scheduler::current().schedule(std::chrono::milliseconds(MaximumTapIntervalMs), this, [self] {
        if (!self)
            return;
        // The timer has fired, so its id is dropped before reset() would try to cancel it.
        self->m_timer = 0;
        if (self->state() == State::Possible) {
            self->setState(State::Failed);
            self->reset();
        }
    });
}

void TapGestureRecognizer::reset()
{
    // Between the taps of a multiple tap the count stays.
    if (state() == State::Possible && m_taps > 0 && m_taps < m_tapsRequired && m_timer)
        return;
    GestureRecognizer::reset();
    cancelTimer();
    m_taps = 0;
}

} // namespace platform::ui
