/*
 * Declares an on/off control of constant size, whose look depends on its state and two tints.
 */
#pragma once

#include "Control.h"

namespace platform::ui {

// An on/off control; a tap flips it and sends ValueChanged.
class Switch : public Control
{
    Q_OBJECT

public:
    explicit Switch(const QRectF &frame = QRectF());

    static constexpr qreal Width = 51;
    static constexpr qreal Height = 31;

    bool isOn() const { return m_on; }
    // The animated argument has no effect: the thumb jumps at the next repaint. Setting the
    // current state again does nothing.
    void setOn(bool on, bool animated = false);
    QColor onTintColor() const { return m_onTint; }
    void setOnTintColor(const QColor &c)
    {
        m_onTint = c;
        update();
    }
    QColor thumbTintColor() const { return m_thumbTint; }
    void setThumbTintColor(const QColor &c)
    {
        m_thumbTint = c;
        update();
    }

    // Overridden so that layout code can move the switch but not stretch it.
    void setFrame(const QRectF &frame) override;
    QSizeF sizeThatFits(const QSizeF &size) const override;
    void drawRect(QPainter &painter, const QRectF &rect) override;

protected:
    void endTracking(const Touch &touch) override;

private:
    bool m_on = false;
    QColor m_onTint = QColor(76, 217, 100);
    QColor m_thumbTint = Qt::white;
};

} // namespace platform::ui
