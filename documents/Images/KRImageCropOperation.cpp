/*
 * Cuts a crop area out of an image's stored pixels without turning them. The constructor converts
 * the area once, from fractions of the shown image to a rectangle of stored pixels, and both the
 * size estimate and the cut start from that rectangle.
 */
#include "documents/Images/KRImageCropOperation.h"

#include "documents/Images/KRImageCropper.h"

KRImageCropOperation::KRImageCropOperation(
    const QImage &image, const QRectF &cropArea, platform::ImageOrientation orientation)
    : m_image(image)
    , m_cropArea(cropArea)
    , m_orientation(orientation)
    , m_imageCroppingRect(KRImageCropper::imageCroppingRectForImage(image, orientation, cropArea))
{ }

QSizeF KRImageCropOperation::expectedImageSize() const
{
    const QSizeF size = m_imageCroppingRect.size();
    // The rectangle lies in stored pixels, so a quarter turn swaps its sides: 300 x 200 stored is
    // shown as 200 x 300.
    switch (m_orientation) {
    case platform::ImageOrientationLeft:
    case platform::ImageOrientationRight:
    case platform::ImageOrientationLeftMirrored:
    case platform::ImageOrientationRightMirrored:
        return size.transposed();
    default:
        return size;
    }
}

QImage KRImageCropOperation::makeImage()
{
    // The area comes from the user's edits: only pixels inside the image are cut.
    const QRect pixels = m_imageCroppingRect.toRect().intersected(m_image.rect());
    if (pixels.isEmpty())
        return {};
    QImage cropped = m_image.copy(pixels);
    cropped.setDevicePixelRatio(m_image.devicePixelRatio());
    return cropped;
}
