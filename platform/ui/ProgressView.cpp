/*
 * Draws a horizontal bar: the track over the whole rectangle, then the progress part on top from
 * the left, each as an image if set and a plain colour otherwise.
 */
#include "ProgressView.h"

#include <QtGui/QPainter>

#include <cmath>

namespace platform::ui {

ProgressView::ProgressView(const QRectF &frame)
    : View(QRectF(frame.topLeft(), QSizeF(frame.width(), frame.height() > 0 ? frame.height() : 2)))
{
    setUserInteractionEnabled(false);
}

// The second argument is ignored, so the bar jumps straight to the new value.
void ProgressView::setProgress(float progress, bool)
{
    // Values outside 0..1 (and NaN) are clamped.
    m_progress = std::isnan(progress) ? 0.0f : std::clamp(progress, 0.0f, 1.0f);
    update();
}

QSizeF ProgressView::sizeThatFits(const QSizeF &size) const
{
    const qreal h = !m_trackImage.isNull() ? m_trackImage.size().height() : 2;
    return QSizeF(size.width() > 0 ? size.width() : frame().width(), h);
}

void ProgressView::drawRect(QPainter &painter, const QRectF &rect)
{
    if (!m_trackImage.isNull())
        m_trackImage.draw(painter, rect);
    else
        painter.fillRect(rect, m_trackTint);
    // At progress 0.25 a rectangle 200 wide is filled for 50; at 0 only the track shows.
    const QRectF filled(rect.left(), rect.top(), rect.width() * m_progress, rect.height());
    if (filled.width() <= 0)
        return;
    if (!m_progressImage.isNull())
        m_progressImage.draw(painter, filled);
    else
        painter.fillRect(filled, m_progressTint.isValid() ? m_progressTint : tintColor());
}

} // namespace platform::ui
