/*
 * Draws a dark rounded panel with an arrow below its bottom centre, over a soft shadow. Both views
 * paint through the static drawShape(), which takes its outline from shape(); KRHintView also
 * keeps a content view fitted to the panel.
 */
#include "KRHintBackgroundView.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

using namespace platform::ui;

KRHintBackgroundView::KRHintBackgroundView(const QRectF &frame)
    : View(frame)
{
    setBackgroundColor(Qt::transparent);
    setOpaque(false);
    setAlpha(0.9);
}

void KRHintBackgroundView::setArrowOffset(double offset)
{
    m_arrowOffset = offset;
    setNeedsDisplay();
}

void KRHintBackgroundView::setArrowDirection(unsigned direction)
{
    m_arrowDirection = direction;
    setNeedsDisplay();
}

QPainterPath KRHintBackgroundView::shape(const QSizeF &size)
{
    const double w = size.width();
    const double h = size.height();
    QPainterPath path;
    // For a 200 x 100 view the panel is (10, 10, 180, 75) and ends at y = 85, where the arrow's
    // base runs from x = 90 to 110; the tip is at (100, 100). Uniting the two avoids overlapping
    // outlines.
    path.addRoundedRect(QRectF(10, 10, w - 20, h - 25), 10, 10);
    QPainterPath arrow;
    arrow.moveTo(w * 0.5 - 10, h - 15);
    arrow.lineTo(w * 0.5, h);
    arrow.lineTo(w * 0.5 + 10, h - 15);
    arrow.closeSubpath();
    return path.united(arrow);
}

void KRHintBackgroundView::drawShape(QPainter &painter, const QSizeF &size, const QPointF &shadowOffset, double blur)
{
    const QPainterPath path = shape(size);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // A soft shadow: the shape a few times, growing fainter.
    for (int i = int(blur); i > 0; i -= 2) {
        // The copies overlap, so their faint alpha adds up: a blur of 5 paints three (5, 3, 1), a
        // blur of 10 paints five.
        painter.setBrush(QColor(0, 0, 0, 12));
        // The offset's y counts upwards, hence the sign change: (3, -3) moves the shadow 3 right
        // and 3 down.
        painter.drawPath(path.translated(shadowOffset.x(), -shadowOffset.y()));
    }
    painter.setBrush(QColor(Qt::darkGray));
    painter.drawPath(path);
}

void KRHintBackgroundView::drawRect(QPainter &painter, const QRectF &)
{
    drawShape(painter, bounds().size(), QPointF(3, -3), 5);
}

KRHintView::KRHintView(const QRectF &frame)
    : View(frame)
{
    setBackgroundColor(Qt::transparent);
    setOpaque(false);
}

void KRHintView::setContentView(View *view)
{
    if (view == m_contentView)
        return;
    if (m_contentView)
        m_contentView->removeFromSuperview();
    m_contentView = view;
    if (view) {
        view->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        addSubview(view);
    }
    // Called directly so that the new content has its frame at once.
    layoutSubviews();
}

void KRHintView::layoutSubviews()
{
    if (m_contentView) {
        const QRectF b = bounds();
        // The same rectangle as the panel in KRHintBackgroundView::shape(); the two must change
        // together.
        m_contentView->setFrame(QRectF(10, 10, b.width() - 20, b.height() - 25));
    }
}

void KRHintView::drawRect(QPainter &painter, const QRectF &)
{
    KRHintBackgroundView::drawShape(painter, bounds().size(), QPointF(5, -5), 10);
}
