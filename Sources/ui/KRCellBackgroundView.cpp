/*
 * Paints a cell background in two passes: the fill, then the border bands over it. The setters
 * store a value and ask for a redraw; fillRect() and borderBands() work out the geometry from the
 * current bounds whenever they are called, so nothing needs updating on a resize.
 */
#include "KRCellBackgroundView.h"

#include <QtGui/QPainter>

KRCellBackgroundView::KRCellBackgroundView(const QRectF &frame)
    : View(frame)
{
    setOpaque(false);
    setBackgroundColor(Qt::transparent);
}

void KRCellBackgroundView::setColor(const QColor &color)
{
    m_color = color;
    setNeedsDisplay();
}

void KRCellBackgroundView::setBorderColor(const QColor &color)
{
    m_borderColor = color;
    setNeedsDisplay();
}

void KRCellBackgroundView::setBorderWidth(const platform::ui::EdgeInsets &width)
{
    m_borderWidth = width;
    setNeedsDisplay();
}

void KRCellBackgroundView::setBorderInsets(const platform::ui::EdgeInsets &insets)
{
    m_borderInsets = insets;
    setNeedsDisplay();
}

QRectF KRCellBackgroundView::fillRect() const
{
    const QRectF b = bounds();
    // Only the top and bottom borders shorten the fill; it keeps the full width and runs beneath
    // the side bands. With height 44, no insets and widths of 1, it goes from 1 to 43.
    const qreal top = b.top() + m_borderInsets.top() + m_borderWidth.top();
    const qreal bottom = b.bottom() - m_borderInsets.bottom() - m_borderWidth.bottom();
    return QRectF(b.left(), top, b.width(), bottom - top);
}

QList<QRectF> KRCellBackgroundView::borderBands() const
{
    const QRectF r = platform::ui::insetRect(bounds(), m_borderInsets);
    const platform::ui::EdgeInsets &w = m_borderWidth;
    QList<QRectF> bands;
    if (w.top() > 0)
        bands << QRectF(r.left(), r.top(), r.width(), w.top());
    if (w.bottom() > 0)
        bands << QRectF(r.left(), r.bottom() - w.bottom(), r.width(), w.bottom());
    // Side bands take the full height of the inset rectangle and share the corners with the top
    // and bottom bands.
    if (w.left() > 0)
        bands << QRectF(r.left(), r.top(), w.left(), r.height());
    if (w.right() > 0)
        bands << QRectF(r.right() - w.right(), r.top(), w.right(), r.height());
    return bands;
}

void KRCellBackgroundView::drawRect(QPainter &painter, const QRectF &rect)
{
    View::drawRect(painter, rect);
    // A default QColor is invalid, so a colour that was never set paints nothing.
    if (m_color.isValid())
        painter.fillRect(fillRect(), m_color);
    if (m_borderColor.isValid())
        for (const QRectF &band : borderBands())
            painter.fillRect(band, m_borderColor);
}
