/*
 * Paints the sheet again over everything except the printable page, which stays as a hole for the
 * photo below. The geometry is asked of the paper view on each call and shifted into the cover's
 * coordinates, so no copy here can go stale.
 */
#include "GBPaperCoverView.h"

#include "GBImagePaperView.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

QRectF GBPaperCoverView::paperRect() const
{
    if (!m_paperView)
        return QRectF();
    return GBImagePaperView::integralRect(m_paperView->paperRect()).translated(horizontalOffset(), verticalOffset());
}

// The shift is minus the frame's origin: with a frame starting at x = -100, a page at x = 20 lies
// at 120 here.
QRectF GBPaperCoverView::pageRect() const
{
    if (!m_paperView)
        return QRectF();
    return GBImagePaperView::integralRect(m_paperView->pageRect()).translated(horizontalOffset(), verticalOffset());
}

void GBPaperCoverView::clipRect(const QRectF &clip, const QRectF &inRect, QPainter &painter)
{
    // Outer clockwise, inner the other way round: with the non-zero rule the inner one is a hole.
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.moveTo(inRect.left(), inRect.top());
    path.lineTo(inRect.right(), inRect.top());
    path.lineTo(inRect.right(), inRect.bottom());
    path.lineTo(inRect.left(), inRect.bottom());
    path.closeSubpath();
    path.moveTo(clip.left(), clip.top());
    path.lineTo(clip.left(), clip.bottom());
    path.lineTo(clip.right(), clip.bottom());
    path.lineTo(clip.right(), clip.top());
    path.closeSubpath();
    painter.setClipPath(path, Qt::IntersectClip);
}

void GBPaperCoverView::drawRect(QPainter &painter, const QRectF &rect) const
{
    if (!m_paperView || !painter.isActive())
        return;
    painter.save();
    // Must come before the translation, because the hole is already in cover coordinates and would
    // otherwise be shifted twice.
    clipRect(pageRect(), m_frame, painter);
    painter.translate(horizontalOffset(), verticalOffset());
    m_paperView->drawRect(painter, rect);
    painter.restore();
}
