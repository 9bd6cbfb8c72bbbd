#pragma once

#include "View.h"

namespace platform::ui {

// A picture of a view drawn through a transform about its centre: how turns, scales and the 3D
// flip are shown, since views themselves are not transformed.
class SnapshotView : public View
{
    Q_OBJECT

public:
    explicit SnapshotView(const QImage &image, const QRectF &frame);

    QImage image() const { return m_image; }
    void setImage(const QImage &image)
    {
        m_image = image;
        update();
    }
    // Applied about the centre of the bounds.
    QTransform imageTransform() const { return m_imageTransform; }
    void setImageTransform(const QTransform &transform)
    {
        m_imageTransform = transform;
        update();
    }
    // A turn about the vertical axis through the centre, in degrees, seen with perspective.
    void setFlipAngle(qreal degrees);

    void drawRect(QPainter &painter, const QRectF &rect) override;

private:
    QImage m_image;
    QTransform m_imageTransform;
};

} // namespace platform::ui
