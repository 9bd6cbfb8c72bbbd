/*
 * Animates and paints a ring of twelve spokes of graded opacity. startAnimating() schedules
 * step(), which advances the phase, asks for a repaint and schedules itself again, so at most one
 * timer is pending; stopAnimating() and the destructor cancel it through m_timer. drawRect() turns
 * the phase into an opacity for each spoke.
 */
#include "ActivityIndicatorView.h"

#include <QtGui/QPainter>

#include <cmath>

namespace platform::ui {

ActivityIndicatorView::ActivityIndicatorView(Style style)
    : m_style(style)
{
    setStyle(style);
    setUserInteractionEnabled(false);
    setHidden(true);
}

ActivityIndicatorView::~ActivityIndicatorView()
{
    if (m_timer)
        Scheduler::current().cancel(m_timer);
}

void ActivityIndicatorView::setStyle(Style style)
{
    m_style = style;
    m_color = style == Style::Gray ? QColor(128, 128, 128) : QColor(Qt::white);
    const qreal side = style == Style::WhiteLarge ? 37 : 20;
    // The origin stays, while the size is reset to that of the style.
    setFrame(QRectF(frame().topLeft(), QSizeF(side, side)));
}

QSizeF ActivityIndicatorView::sizeThatFits(const QSizeF &) const
{
    const qreal side = m_style == Style::WhiteLarge ? 37 : 20;
    return QSizeF(side, side);
}

void ActivityIndicatorView::setHidesWhenStopped(bool v)
{
    m_hidesWhenStopped = v;
    setHidden(v && !m_animating);
}

void ActivityIndicatorView::startAnimating()
{
    if (m_animating)
        return;
    m_animating = true;
    setHidden(false);
    m_timer = Scheduler::current().schedule(std::chrono::milliseconds(StepMilliseconds), this, [this] { step(); });
}

void ActivityIndicatorView::stopAnimating()
{
    if (!m_animating)
        return;
    m_animating = false;
    if (m_timer)
        Scheduler::current().cancel(m_timer);
    m_timer = 0;
    setHidden(m_hidesWhenStopped);
}

void ActivityIndicatorView::step()
{
    // This timer has fired, so its ID is dropped before the early return can leave a stale one
    // behind.
    m_timer = 0;
    if (!m_animating)
        return;
    m_phase = (m_phase + 1) % 12;
    update();
    m_timer = Scheduler::current().schedule(std::chrono::milliseconds(StepMilliseconds), this, [this] { step(); });
}

void ActivityIndicatorView::drawRect(QPainter &painter, const QRectF &rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal r = std::min(rect.width(), rect.height()) / 2;
    painter.translate(rect.center());
    for (int i = 0; i < 12; ++i) {
        QColor c = m_color;
        // Adding 12 keeps the remainder from going negative. At phase 3, spoke 3 has offset 0 and
        // opacity 0.25, and spoke 2 has offset 11 and opacity 1.
        c.setAlphaF(0.25 + 0.75 * (((i - m_phase + 12) % 12) / 11.0));
        painter.setPen(QPen(c, std::max<qreal>(2, r / 5), Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -r * 0.45), QPointF(0, -r * 0.9));
        painter.rotate(30);
    }
    painter.restore();
}

} // namespace platform::ui
