/*
 * Runs the state machine shared by gesture recognizers. Subclasses report progress through
 * setState, which lets a delegate refuse a start, holds it back while a required recognizer is
 * undecided, and then fires the actions. Recognizers linked by a failure requirement settle each
 * other: one failing releases those waiting on it, one starting makes them fail.
 */
#include "GestureRecognizer.h"

#include "View.h"

namespace platform::ui {

GestureRecognizer::GestureRecognizer(Action action)
{
    // Empty actions are dropped here and in addTarget, so fire() can call each entry unchecked.
    if (action)
        m_actions.push_back(std::move(action));
}

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::addTarget(Action action)
{
    if (action)
        m_actions.push_back(std::move(action));
}

void GestureRecognizer::removeAllTargets()
{
    m_actions.clear();
}

void GestureRecognizer::requireGestureRecognizerToFail(GestureRecognizer *other)
{
    // The link runs both ways: this recognizer checks the other when it starts, and the other
    // reports its outcome through m_dependents.
    m_requiredToFail = other;
    if (other)
        other->m_dependents.push_back(this);
}

void GestureRecognizer::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled && isActive())
        setState(State::Cancelled);
}

QPointF GestureRecognizer::locationInView(const View *view) const
{
    return view ? view->convertPointFromView(m_location, nullptr) : m_location;
}

void GestureRecognizer::touchesBegan(const Touch &touch)
{
    m_location = touch.windowLocation;
}
void GestureRecognizer::touchesMoved(const Touch &touch)
{
    m_location = touch.windowLocation;
}
void GestureRecognizer::touchesEnded(const Touch &touch)
{
    m_location = touch.windowLocation;
}

void GestureRecognizer::touchesCancelled(const Touch &)
{
    if (isActive())
        setState(State::Cancelled);
    else if (m_state == State::Possible)
        setState(State::Failed);
}

void GestureRecognizer::reset()
{
    // Assigned directly, since setState is for transitions that may notify others.
    m_state = State::Possible;
    m_pending.reset();
}

void GestureRecognizer::setState(State state)
{
    // Discrete gestures jump from Possible to Ended, so that counts as a start too.
    const bool starting = m_state == State::Possible && (state == State::Began || state == State::Ended);
    if (starting) {
        // Only an explicit false refuses; nullopt does not compare equal to false.
        if (m_delegate && m_delegate->gestureRecognizerShouldBegin(this) == false) {
            m_state = State::Failed;
            return;
        }
        // A recognizer without a view is not waited for. While waiting, this one stays Possible
        // and keeps the wanted state in m_pending.
        if (m_requiredToFail && m_requiredToFail->state() == State::Possible && m_requiredToFail->view()) {
            // Wait for the other to decide.
            m_pending = state;
            return;
        }
        if (m_requiredToFail && (m_requiredToFail->state() == State::Ended || m_requiredToFail->isActive())) {
            m_state = State::Failed;
            return;
        }
    }
    // Must precede the loop: a released dependent runs setState again and has to find Failed here,
    // or it would go back to waiting.
    m_state = state;
    QPointer<GestureRecognizer> guard(this);
    if (state == State::Failed || starting) {
        // Copied because releasing a dependent runs its actions, which may change the list. Say a
        // single tap waits on a double tap: if the double tap fails, the held Ended is replayed
        // and fires; if it is recognized, the single tap fails silently.
        const auto dependents = m_dependents;
        for (const auto &dependent : dependents) {
            if (!dependent || !dependent->m_pending)
                continue;
            if (state == State::Failed) {
                dependent->requiredFailed();
            } else {
                dependent->m_pending.reset();
                dependent->m_state = State::Failed;
            }
        }
        if (!guard)
            return;
    }
    if (starting && onRecognized)
        onRecognized(this);
    // The onRecognized callback may have deleted this recognizer or made it fail, so both are
    // checked before firing.
    if (!guard || m_state == State::Failed)
        return;
    if (state != State::Failed && state != State::Possible)
        fire();
}

void GestureRecognizer::requiredFailed()
{
    if (!m_pending)
        return;
    const State state = *m_pending;
    // Cleared before the replay, which passes through the checks in setState again and may set it
    // anew.
    m_pending.reset();
    setState(state);
}

void GestureRecognizer::fire()
{
    QPointer<GestureRecognizer> guard(this);
    // The copy lets an action add or remove targets, and the guard ends the loop if one deletes
    // the recognizer.
    const std::vector<Action> actions = m_actions;
    for (const Action &action : actions) {
        if (!guard)
            return;
        action(this);
    }
}

} // namespace platform::ui
