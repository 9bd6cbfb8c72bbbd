#include "documents/Images/KRImageCropper.h"

#include <QtGui/QPainter>

#include <cmath>

namespace {

bool turnsQuarter(platform::ImageOrientation orientation)
{
    switch (orientation) {
    case platform::ImageOrientationLeft:
    case platform::ImageOrientationRight:
    case platform::ImageOrientationLeftMirrored:
    case platform::ImageOrientationRightMirrored:
        return true;
    default:
        return false;
    }
}

// Rounded half away from zero, after the product was taken in single precision.
double roundedProduct(double a, double b)
{
    return std::round(float(a * b));
}

} // namespace

QSizeF KRImageCropper::shownImageSize(const QImage &image, platform::ImageOrientation orientation)
{
    const QSizeF stored(image.size());
    return turnsQuarter(orientation) ? stored.transposed() : stored;
}

QTransform KRImageCropper::rotationCGTransformForImage(const QImage &image, platform::ImageOrientation orientation)
{
    return rotationCGTransformForImageSize(shownImageSize(image, orientation), orientation);
}

QTransform KRImageCropper::rotationCGTransformForImageSize(
    const QSizeF &shownSize, platform::ImageOrientation orientation)
{
    const qreal w = shownSize.width();
    const qreal h = shownSize.height();
    // QTransform(m11, m12, m21, m22, dx, dy): x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy.
    switch (orientation) {
    case platform::ImageOrientationDown: // (w - x, h - y)
        return QTransform(-1, 0, 0, -1, w, h);
    case platform::ImageOrientationLeft: // (h - y, x)
        return QTransform(0, 1, -1, 0, h, 0);
    case platform::ImageOrientationRight: // (y, w - x)
        return QTransform(0, -1, 1, 0, 0, w);
    case platform::ImageOrientationUpMirrored: // (w - x, y)
        return QTransform(-1, 0, 0, 1, w, 0);
    case platform::ImageOrientationDownMirrored: // (x, h - y)
        return QTransform(1, 0, 0, -1, 0, h);
    case platform::ImageOrientationLeftMirrored: // (y, x)
        return QTransform(0, 1, 1, 0, 0, 0);
    case platform::ImageOrientationRightMirrored: // (h - y, w - x)
        return QTransform(0, -1, -1, 0, h, w);
    default:
        return QTransform();
    }
}

QRectF KRImageCropper::imageCroppingRectForImage(
    const QImage &image, platform::ImageOrientation orientation, const QRectF &cropArea)
{
    return imageCroppingRectForImageSize(shownImageSize(image, orientation), orientation, cropArea);
}

QRectF KRImageCropper::imageCroppingRectForImageSize(
    const QSizeF &shownSize, platform::ImageOrientation orientation, const QRectF &cropArea)
{
    const qreal w = shownSize.width();
    const qreal h = shownSize.height();
    const QRectF shown(roundedProduct(w, cropArea.x()), roundedProduct(h, cropArea.y()),
        roundedProduct(w, std::abs(cropArea.width())), roundedProduct(h, std::abs(cropArea.height())));
    // mapRect gives the bounding box of the four mapped corners.
    return rotationCGTransformForImageSize(shownSize, orientation).mapRect(shown);
}

void KRImageCropper::drawImageUpright(
    QPainter &painter, const QImage &image, platform::ImageOrientation orientation, const QRectF &target)
{
    const QSizeF shown = target.size();
    const QSizeF stored = turnsQuarter(orientation) ? shown.transposed() : shown;
    painter.save();
    painter.translate(target.topLeft());
    // Stored pixels to the image as shown: the inverse of the shown-to-stored mapping.
    painter.setTransform(rotationCGTransformForImageSize(shown, orientation).inverted(), true);
    painter.drawImage(QRectF(QPointF(0, 0), stored), image);
    painter.restore();
}
