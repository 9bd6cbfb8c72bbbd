#pragma once

#include "platform/ImageOrientation.h"
#include "platform/ResizableImage.h"

#include <QtCore/QSizeF>
#include <QtGui/QImage>
#include <QtGui/QTransform>

// Scale, stretch, blur and orientation operations on images.
namespace GBExtension {

// The image's identity text: equal for copies that share their pixels.
QString pointerString(const QImage &image);

// A name kept for the image in a process-wide table; a null name removes the entry.
QString name(const QImage &image);
void setName(const QImage &image, const QString &name);

// The factor that makes the image, held with its short side across the main screen, fit the
// screen in pixels. 1 for an empty image.
qreal scaleFactorForMainScreen(const QImage &image);

// A resizable copy that stretches only its middle column and row (1 point wide for an odd size,
// 2 for an even one).
platform::ResizableImage stretchableImage(const QImage &image);

// A blurred copy (box blur in both directions, edges extended); radius is meant as 0 to 1 and
// falls back to 0.5 outside it. Null when the image has no pixels or the radius is below 0.02.
QImage applyBlurWithRadius(const QImage &image, double radius);

// The transform that draws an image of the orientation upright into a box of the size.
QTransform rotationCGTransformForImageOrientation(platform::ImageOrientation orientation, const QSizeF &imageSize);

// Whether the upright image has width and height exchanged (left, right and their mirrored forms).
bool isOriginalImageSizeDifferrentForOrientation(platform::ImageOrientation orientation);

} // namespace GBExtension
