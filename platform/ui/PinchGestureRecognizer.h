#pragma once

#include "GestureRecognizer.h"

#include <map>

namespace platform::ui {

// Two fingers moving apart or together. Begins once the distance between them has changed by a
// few points; the scale is the distance now over the distance when the second finger came down,
// and the location is the point midway between the fingers. Ends when a finger lifts. The window
// hands it every finger that lands on its view, not only the first.
class PinchGestureRecognizer : public GestureRecognizer
{
    Q_OBJECT

public:
    using GestureRecognizer::GestureRecognizer;

    static constexpr qreal Hysteresis = 4;

    qreal scale() const { return m_scale; }
    // Change of scale per second over the last movements.
    qreal velocity() const;
    int numberOfTouches() const { return int(m_fingers.size()); }
    // The point midway between the fingers when the second came down, in the view's bounds
    // coordinates: the point the scale is measured around.
    QPointF startLocationInView(const View *view) const;
    bool takesAdditionalTouches() const override { return true; }

    void touchesBegan(const Touch &touch) override;
    void touchesMoved(const Touch &touch) override;
    void touchesEnded(const Touch &touch) override;
    void touchesCancelled(const Touch &touch) override;
    void reset() override;

protected:
    // Whether the pinch may begin now (subclasses refuse while their view cannot zoom).
    virtual bool canBegin() const { return true; }

private:
    qreal distance() const;
    QPointF midpoint() const;

    std::map<int, QPointF> m_fingers; // window coordinates, by identity; at most two
    qreal m_startDistance = 0;
    QPointF m_startMidpoint; // window coordinates
    qreal m_scale = 1;
    qint64 m_lastTime = 0;
    qreal m_lastScale = 1;
    qreal m_velocity = 0;
};

} // namespace platform::ui
