/*
 * Tracks up to two fingers by touch identifier and turns the change in their distance into a scale
 * and a velocity. The second finger fixes the starting distance and midpoint, moves then lead from
 * Possible through Began to Changed, and the first finger to lift ends the pinch. Positions stay
 * in window coordinates, so zooming a view doesn't disturb the measure.
 */
#include "PinchGestureRecognizer.h"

#include "View.h"

#include <QtCore/QLineF>

namespace platform::ui {

qreal PinchGestureRecognizer::distance() const
{
    if (m_fingers.size() < 2)
        return 0;
    return QLineF(m_fingers.begin()->second, std::next(m_fingers.begin())->second).length();
}

QPointF PinchGestureRecognizer::midpoint() const
{
    if (m_fingers.empty())
        return m_location;
    QPointF sum;
    for (const auto &[id, point] : m_fingers)
        sum += point;
    return sum / qreal(m_fingers.size());
}

QPointF PinchGestureRecognizer::startLocationInView(const View *view) const
{
    return view ? view->convertPointFromView(m_startMidpoint, nullptr) : m_startMidpoint;
}

qreal PinchGestureRecognizer::velocity() const
{
    return m_velocity;
}

void PinchGestureRecognizer::touchesBegan(const Touch &touch)
{
    // A third finger is not followed, nor a new one once the pinch runs.
    if (!m_fingers.count(touch.identifier) && (m_fingers.size() >= 2 || isActive()))
        return;
    m_fingers[touch.identifier] = touch.windowLocation;
    m_location = midpoint();
    // Runs again when a finger lifted before the pinch began and another lands, so the new pair is
    // measured afresh.
    if (m_fingers.size() == 2) {
        m_startDistance = distance();
        m_startMidpoint = m_location;
        m_scale = m_lastScale = 1;
        m_velocity = 0;
        m_lastTime = touch.timestamp;
    }
}

void PinchGestureRecognizer::touchesMoved(const Touch &touch)
{
    const auto it = m_fingers.find(touch.identifier);
    if (it == m_fingers.end())
        return;
    it->second = touch.windowLocation;
    m_location = midpoint();
    if (m_fingers.size() < 2 || m_startDistance <= 0)
        return;
    const qreal now = distance();
    if (state() == State::Possible) {
        if (std::abs(now - m_startDistance) < Hysteresis || !canBegin())
            return;
        m_scale = now / m_startDistance;
        // The hysteresis stays in the scale: 100 points grown to 104 begins at 1.04. Velocity
        // counts from here and leaves that first jump out.
        m_lastScale = m_scale;
        m_lastTime = touch.timestamp;
        setState(State::Began);
        return;
    }
    if (!isActive())
        return;
    m_scale = now / m_startDistance;
    const qint64 elapsed = touch.timestamp - m_lastTime;
    // Moves sharing a timestamp keep the old reference, so the next later one covers them too.
    // From 1.04 to 1.10 in 20 ms gives 3 per second.
    if (elapsed > 0) {
        m_velocity = (m_scale - m_lastScale) * 1000.0 / qreal(elapsed);
        m_lastScale = m_scale;
        m_lastTime = touch.timestamp;
    }
    setState(State::Changed);
}

void PinchGestureRecognizer::touchesEnded(const Touch &touch)
{
    const auto it = m_fingers.find(touch.identifier);
    if (it == m_fingers.end())
        return;
    it->second = touch.windowLocation;
    // Taken before the finger is erased, so the final location still lies between both fingers.
    m_location = midpoint();
    m_fingers.erase(it);
    if (isActive())
        setState(State::Ended);
    else if (state() == State::Possible && m_fingers.empty())
        setState(State::Failed);
}

void PinchGestureRecognizer::touchesCancelled(const Touch &touch)
{
    if (!m_fingers.count(touch.identifier))
        return;
    m_fingers.clear();
    GestureRecognizer::touchesCancelled(touch);
}

void PinchGestureRecognizer::reset()
{
    GestureRecognizer::reset();
    m_fingers.clear();
    m_startDistance = 0;
    m_scale = m_lastScale = 1;
    m_velocity = 0;
}

} // namespace platform::ui
