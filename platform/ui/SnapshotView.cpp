/*
 * Paints a still image through a transform that is pinned to the centre of the drawn rectangle.
 */
#include "SnapshotView.h"

#include <QtGui/QPainter>

namespace platform::ui {

SnapshotView::SnapshotView(const QImage &image, const QRectF &frame)
    : View(frame)
    , m_image(image)
{
    setUserInteractionEnabled(false);
}

void SnapshotView::setFlipAngle(qreal degrees)
{
    // Starts from a fresh transform, so a new angle replaces the last one instead of adding to it.
    QTransform t;
    t.rotate(degrees, Qt::YAxis);
    setImageTransform(t);
}

void SnapshotView::drawRect(QPainter &painter, const QRectF &rect)
{
    if (m_image.isNull())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF c = rect.center();
    // Qt applies these left to right: centre to origin, transform, then back.
    QTransform t
        = QTransform::fromTranslate(-c.x(), -c.y()) * m_imageTransform * QTransform::fromTranslate(c.x(), c.y());
    painter.setTransform(t, true);
    painter.drawImage(rect, m_image);
    painter.restore();
}

} // namespace platform::ui
