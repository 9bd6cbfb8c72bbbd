/*
 * Draws a fixed-size switch and flips it when a touch ends inside. Setting the state from code
 * only repaints, while a touch also sends ValueChanged.
 */
#include "Switch.h"

#include <QtGui/QPainter>

namespace platform::ui {

Switch::Switch(const QRectF &frame)
    : Control(QRectF(frame.topLeft(), QSizeF(Width, Height)))
{ }

void Switch::setFrame(const QRectF &frame)
{
    // Only the position is taken from the caller; the size is forced back.
    Control::setFrame(QRectF(frame.topLeft(), QSizeF(Width, Height)));
}

QSizeF Switch::sizeThatFits(const QSizeF &) const
{
    return QSizeF(Width, Height);
}

void Switch::setOn(bool on, bool)
{
    if (on == m_on)
        return;
    m_on = on;
    update();
}

void Switch::endTracking(const Touch &)
{
    if (!isTouchInside())
        return;
    setOn(!m_on, true);
    sendActionsForControlEvents(ValueChanged);
}

void Switch::drawRect(QPainter &painter, const QRectF &rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2;
    painter.setPen(QPen(QColor(0, 0, 0, 40), 1));
    painter.setBrush(m_on ? m_onTint : QColor(255, 255, 255));
    painter.drawRoundedRect(track, radius, radius);
    const qreal d = track.height() - 3;
    // At 51 by 31 the track is 30 high and the thumb 27 across, so its left edge moves from 2 when
    // off to 22 when on.
    const qreal x = m_on ? track.right() - 1.5 - d : track.left() + 1.5;
    painter.setBrush(m_thumbTint);
    painter.setPen(QPen(QColor(0, 0, 0, 50), 0.5));
    painter.drawEllipse(QRectF(x, track.top() + 1.5, d, d));
    if (!isEnabled())
        painter.fillRect(rect, QColor(255, 255, 255, 128));
    painter.restore();
}

} // namespace platform::ui
