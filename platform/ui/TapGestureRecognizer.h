#pragma once

#include "GestureRecognizer.h"
#include "platform/Scheduler.h"

namespace platform::ui {

// Recognizes a number of taps close together in time and place.
class TapGestureRecognizer : public GestureRecognizer
{
    Q_OBJECT

public:
    using GestureRecognizer::GestureRecognizer;
    ~TapGestureRecognizer() override;

    int numberOfTapsRequired() const { return m_tapsRequired; }
    void setNumberOfTapsRequired(int n) { m_tapsRequired = std::max(1, n); }

    // A finger that moves further than this is no tap.
    static constexpr qreal AllowableMovement = 10;
    // Longest wait for the next tap.
    static constexpr int MaximumTapIntervalMs = 350;

    void touchesBegan(const Touch &touch) override;
    void touchesMoved(const Touch &touch) override;
    void touchesEnded(const Touch &touch) override;
    void reset() override;

private:
    void cancelTimer();

    int m_tapsRequired = 1;
    int m_taps = 0;
    QPointF m_start;
    Scheduler::TimerId m_timer = 0;
};

} // namespace platform::ui
