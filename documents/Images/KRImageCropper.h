#pragma once

#include "platform/ImageOrientation.h"

#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtGui/QImage>
#include <QtGui/QTransform>

// Turns a crop area, kept in units of the image as the user sees it, into the rectangle of
// stored pixels to cut, taking the photo's orientation into account.
class KRImageCropper
{
public:
    // The size of the image as shown: the stored size, with width and height exchanged for the
    // orientations that turn the image a quarter (left, right and their mirrored forms).
    static QSizeF shownImageSize(const QImage &image, platform::ImageOrientation orientation);

    // Maps a point of the image as shown (origin top left) to the stored pixels.
    static QTransform rotationCGTransformForImage(const QImage &image, platform::ImageOrientation orientation);
    static QTransform rotationCGTransformForImageSize(const QSizeF &shownSize, platform::ImageOrientation orientation);

    // The rectangle of stored pixels to cut for a crop area of the unit square.
    static QRectF imageCroppingRectForImage(
        const QImage &image, platform::ImageOrientation orientation, const QRectF &cropArea);
    static QRectF imageCroppingRectForImageSize(
        const QSizeF &shownSize, platform::ImageOrientation orientation, const QRectF &cropArea);

    // Draws the stored pixels of the image upright into the target rectangle (the image as shown
    // fills it).
    static void drawImageUpright(
        class QPainter &painter, const QImage &image, platform::ImageOrientation orientation, const QRectF &target);
};
