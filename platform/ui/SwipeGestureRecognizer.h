/*
 * Declares a one-touch stroke recognizer whose limits are a distance and a time, with the start of
 * the touch kept between events.
 */
#pragma once

#include "GestureRecognizer.h"

namespace platform::ui {

// Recognizes a quick stroke in one of the allowed directions.
class SwipeGestureRecognizer : public GestureRecognizer
{
    Q_OBJECT

public:
    // Single bits, so several directions can be combined with a bitwise or in setDirection.
    enum Direction : unsigned { Right = 1 << 0, Left = 1 << 1, Up = 1 << 2, Down = 1 << 3 };
    using GestureRecognizer::GestureRecognizer;

    unsigned direction() const { return m_direction; }
    void setDirection(unsigned direction) { m_direction = direction; }

    // Measured along the dominant axis only, in window coordinates.
    static constexpr qreal MinimumDistance = 50;
    static constexpr qint64 MaximumDurationMs = 500;

    void touchesBegan(const Touch &touch) override;
    void touchesMoved(const Touch &touch) override;
    void touchesEnded(const Touch &touch) override;

private:
    bool check(const Touch &touch);

    unsigned m_direction = Right;
    QPointF m_start;
    qint64 m_startTime = 0;
};

} // namespace platform::ui
