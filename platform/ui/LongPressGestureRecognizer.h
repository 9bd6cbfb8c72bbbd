#pragma once

#include "GestureRecognizer.h"
#include "platform/Scheduler.h"

namespace platform::ui {

// Begins when a finger stays down, without moving far, for the minimum press duration; changes as
// it moves and ends when it lifts.
class LongPressGestureRecognizer : public GestureRecognizer
{
    Q_OBJECT

public:
    using GestureRecognizer::GestureRecognizer;
    ~LongPressGestureRecognizer() override;

    double minimumPressDuration() const { return m_minimumPressDuration; }
    void setMinimumPressDuration(double seconds) { m_minimumPressDuration = std::max(0.0, seconds); }
    qreal allowableMovement() const { return m_allowableMovement; }
    void setAllowableMovement(qreal v) { m_allowableMovement = v; }

    void touchesBegan(const Touch &touch) override;
    void touchesMoved(const Touch &touch) override;
    void touchesEnded(const Touch &touch) override;
    void reset() override;

private:
    double m_minimumPressDuration = 0.5;
    qreal m_allowableMovement = 10;
    QPointF m_start;
    Scheduler::TimerId m_timer = 0;
};

} // namespace platform::ui
