/*
 * Turns finger movement into a pan led by the first finger in m_touches. It stays Possible until
 * that finger has moved Hysteresis points, then reports Began, Changed for further moves and Ended
 * on the lift. The translation is measured from m_start plus m_offset, and the velocity from the
 * recent positions in m_samples. Both are in window coordinates whatever view is passed.
 */
#include "PanGestureRecognizer.h"

#include "View.h"

#include <QtCore/QLineF>

namespace platform::ui {

namespace {
constexpr qint64 VelocityWindowMs = 100;
}

QPointF PanGestureRecognizer::translationInView(const View *) const
{
    return m_location - m_start + m_offset;
}

void PanGestureRecognizer::setTranslation(const QPointF &translation, const View *)
{
    // After a move of 30 points, setting the translation to 0 makes the offset -30, so moving on
    // to 35 reports 5.
    m_offset = translation - (m_location - m_start);
}

QPointF PanGestureRecognizer::velocityInView(const View *) const
{
    if (m_samples.size() < 2)
        return {};
    const auto &first = m_samples.front();
    const auto &last = m_samples.back();
    const qint64 dt = last.first - first.first;
    if (dt <= 0)
        return {};
    // Timestamps are in milliseconds: 12 points in 80 ms give 150 points per second.
    return (last.second - first.second) * (1000.0 / dt);
}

void PanGestureRecognizer::sample(const Touch &touch)
{
    m_samples.emplace_back(touch.timestamp, touch.windowLocation);
    // The oldest sample goes once the next one is itself 100 ms old. With samples at 0, 50, 120
    // and 160 ms the one at 0 is dropped and the rest stay, spanning 110 ms.
    while (m_samples.size() > 2 && touch.timestamp - m_samples[1].first >= VelocityWindowMs)
        m_samples.pop_front();
}

bool PanGestureRecognizer::follows(const Touch &touch) const
{
    return std::find(m_touches.begin(), m_touches.end(), touch.identifier) != m_touches.end();
}

void PanGestureRecognizer::touchesBegan(const Touch &touch)
{
    // A finger that begins again without having ended starts over.
    if (follows(touch))
        m_touches.clear();
    if (int(m_touches.size()) >= m_maximumTouches)
        return;
    m_touches.push_back(touch.identifier);
    // Further fingers are recorded but do not restart the pan.
    if (m_touches.size() > 1)
        return;
    GestureRecognizer::touchesBegan(touch);
    m_start = touch.windowLocation;
    m_offset = {};
    m_samples.clear();
    sample(touch);
}

bool PanGestureRecognizer::canBeginWithTranslation(const QPointF &translation) const
{
    // The distance counts in any direction: 6 across and 8 down make exactly 10 and are enough.
    return QLineF(QPointF(), translation).length() >= Hysteresis;
}

void PanGestureRecognizer::touchesMoved(const Touch &touch)
{
    // The pan follows its first finger.
    if (m_touches.empty() || m_touches.front() != touch.identifier)
        return;
    GestureRecognizer::touchesMoved(touch);
    sample(touch);
    if (state() == State::Possible) {
        if (canBeginWithTranslation(touch.windowLocation - m_start)) {
            // The pan starts where the finger is now, so content does not jump.
            m_start = touch.windowLocation;
            setState(State::Began);
        }
    } else if (isActive()) {
        setState(State::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(const Touch &touch)
{
    if (!follows(touch))
        return;
    // Read before the erase, after which the next finger is at the front. The gesture ends only
    // when no followed finger is left.
    const bool first = m_touches.front() == touch.identifier;
    m_touches.erase(std::find(m_touches.begin(), m_touches.end(), touch.identifier));
    if (!first || !m_touches.empty())
        return;
    GestureRecognizer::touchesEnded(touch);
    sample(touch);
    if (isActive())
        setState(State::Ended);
    else if (state() == State::Possible)
        setState(State::Failed);
}

void PanGestureRecognizer::touchesCancelled(const Touch &touch)
{
    if (!follows(touch))
        return;
    m_touches.clear();
    GestureRecognizer::touchesCancelled(touch);
}

void PanGestureRecognizer::reset()
{
    GestureRecognizer::reset();
    m_touches.clear();
    m_samples.clear();
    m_offset = {};
}

} // namespace platform::ui
