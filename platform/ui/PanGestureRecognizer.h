#pragma once

#include "GestureRecognizer.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <vector>

namespace platform::ui {

// Begins once a finger has moved a few points; reports the translation from the start and the
// velocity of the last movements, in points per second on the scheduler's clock.
class PanGestureRecognizer : public GestureRecognizer
{
    Q_OBJECT

public:
    using GestureRecognizer::GestureRecognizer;

    static constexpr qreal Hysteresis = 10;

    QPointF translationInView(const View *view) const;
    void setTranslation(const QPointF &translation, const View *view);
    QPointF velocityInView(const View *view) const;
    // Fingers beyond this number are not followed; unlimited by default.
    int maximumNumberOfTouches() const { return m_maximumTouches; }
    void setMaximumNumberOfTouches(int count) { m_maximumTouches = std::max(1, count); }

    void touchesBegan(const Touch &touch) override;
    void touchesMoved(const Touch &touch) override;
    void touchesEnded(const Touch &touch) override;
    void touchesCancelled(const Touch &touch) override;
    void reset() override;

protected:
    // Whether the movement so far may start the pan (subclasses narrow the direction).
    virtual bool canBeginWithTranslation(const QPointF &translation) const;

private:
    void sample(const Touch &touch);
    bool follows(const Touch &touch) const;

    int m_maximumTouches = std::numeric_limits<int>::max();
    std::vector<int> m_touches; // identifiers followed

    QPointF m_start; // window coordinates
    QPointF m_offset; // set through setTranslation
    std::deque<std::pair<qint64, QPointF>> m_samples;
};

} // namespace platform::ui
