/*
 * Draws the image, turned upright, into a new transparent bitmap of the scaled size. Cancellation
 * is checked before and after the allocation, but not during the drawing.
 */
#include "documents/Images/GBImageScalingOperation.h"

#include "documents/Images/KRImageCropper.h"

#include <QtGui/QPainter>

GBImageScalingOperation::GBImageScalingOperation(
    const QImage &image, double scaleFactor, platform::ImageOrientation orientation)
    : m_image(image)
    , m_scaleFactor(scaleFactor)
    , m_orientation(orientation)
{ }

QSizeF GBImageScalingOperation::expectedImageSize() const
{
    return KRImageCropper::shownImageSize(m_image, m_orientation) * m_scaleFactor;
}

QImage GBImageScalingOperation::makeImage()
{
    if (m_scaleFactor == 1.0)
        return m_image;
    if (isCancelled() || m_image.isNull())
        return {};
    const QSizeF size = expectedImageSize();
    QImage bitmap = GBImageOperationBitmaps::newBitmap(size.width(), size.height());
    // Without a cancel, a null image makes main() report the unscaled input through
    // fallbackImage().
    if (bitmap.isNull() || isCancelled())
        return {};
    // Only the turn is undone: up, down, left and right stand for their mirrored forms too.
    const auto turn = platform::ImageOrientation(
        m_orientation >= platform::ImageOrientationUp && m_orientation <= platform::ImageOrientationRightMirrored
            ? m_orientation & 3
            : platform::ImageOrientationUp);
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The target keeps its fractional size while newBitmap truncates. A shown size of 101 x 50 at
    // factor 0.5 is drawn 50.5 wide into 50 columns, and the excess is clipped.
    KRImageCropper::drawImageUpright(
        painter, m_image, turn, QRectF(QPointF(0, 0), KRImageCropper::shownImageSize(m_image, turn) * m_scaleFactor));
    return bitmap;
}
