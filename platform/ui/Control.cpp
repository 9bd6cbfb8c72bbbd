/*
 * Follows a touch through a control and reports it to registered targets as event masks. A touch
 * starts tracking and the highlight, moves update both, and its end or cancellation clears them.
 * The tracking hooks run before the event is sent. Actions come last in each touch handler, so the
 * handler uses no member after a target may have destroyed the control.
 */
#include "Control.h"

namespace platform::ui {

namespace {
// A finger may stray this far outside and still count as inside, as on a phone.
constexpr qreal TouchSlop = 70;
} // namespace

Control::Control(const QRectF &frame)
    : View(frame)
{ }

int Control::addTarget(Action action, unsigned events)
{
    // Ids count up from 1 and are not handed out again after removal, so an old id cannot remove a
    // newer target.
    const int id = m_nextId++;
    m_targets.push_back({ id, std::move(action), events });
    return id;
}

void Control::removeTarget(int id)
{
    m_targets.erase(std::remove_if(m_targets.begin(), m_targets.end(), [id](const Target &t) { return t.id == id; }),
        m_targets.end());
}

void Control::removeAllTargets()
{
    m_targets.clear();
}

void Control::sendActionsForControlEvents(unsigned events)
{
    QPointer<Control> guard(this);
    // Iterating over a copy lets an action add or remove targets. A target removed by an earlier
    // action still runs in this round, and one added waits for the next event.
    const auto targets = m_targets;
    for (const Target &target : targets) {
        if (!guard)
            return;
        // Any shared bit is enough, and a target runs once per send even if several bits match.
        if ((target.events & events) && target.action)
            target.action(this);
    }
}

void Control::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    stateChanged();
}

void Control::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    stateChanged();
}

void Control::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    stateChanged();
}

unsigned Control::state() const
{
    // Flags add up: highlighted and selected gives 1 | 4 = 5. Normal is 0, so test for it with ==,
    // not &.
    unsigned s = Normal;
    if (m_highlighted)
        s |= Highlighted;
    if (!m_enabled)
        s |= Disabled;
    if (m_selected)
        s |= Selected;
    return s;
}

// A nested control keeps its own touches; hits on other subviews are redirected here.
View *Control::hitTest(const QPointF &point)
{
    View *hit = View::hitTest(point);
    // Labels and images inside a control belong to it.
    if (hit && hit != this && !dynamic_cast<Control *>(hit))
        return this;
    return hit;
}

bool Control::beginTracking(const Touch &)
{
    return true;
}
bool Control::continueTracking(const Touch &)
{
    return true;
}
void Control::endTracking(const Touch &) { }
void Control::cancelTracking() { }

void Control::touchesBegan(const Touch &touch)
{
    if (!m_enabled)
        return;
    m_touchInside = true;
    // A false result only silences the tracking hooks; highlight and events carry on.
    m_tracking = beginTracking(touch);
    setHighlighted(true);
    sendActionsForControlEvents(touch.tapCount > 1 ? (TouchDown | TouchDownRepeat) : TouchDown);
}

void Control::touchesMoved(const Touch &touch)
{
    if (!m_enabled)
        return;
    const QPointF p = touch.locationInView(this);
    // For bounds of 100 by 40 at the origin, x from -70 to 170 and y from -70 to 110 count as
    // inside.
    const bool inside = bounds().adjusted(-TouchSlop, -TouchSlop, TouchSlop, TouchSlop).contains(p);
    m_touchInside = inside;
    setHighlighted(inside);
    if (m_tracking)
        m_tracking = continueTracking(touch);
    sendActionsForControlEvents(inside ? TouchDragInside : TouchDragOutside);
}

void Control::touchesEnded(const Touch &touch)
{
    if (!m_enabled)
        return;
    const QPointF p = touch.locationInView(this);
    m_touchInside = bounds().adjusted(-TouchSlop, -TouchSlop, TouchSlop, TouchSlop).contains(p);
    if (m_tracking)
        endTracking(touch);
    m_tracking = false;
    // Cleared before the event goes out, so an action reading state() finds the control released.
    setHighlighted(false);
    sendActionsForControlEvents(m_touchInside ? TouchUpInside : TouchUpOutside);
}

void Control::touchesCancelled(const Touch &)
{
    // There is no enabled check here, so a control disabled during the touch still drops its
    // tracking and highlight.
    if (m_tracking)
        cancelTracking();
    m_tracking = false;
    setHighlighted(false);
    sendActionsForControlEvents(TouchCancel);
}

} // namespace platform::ui
