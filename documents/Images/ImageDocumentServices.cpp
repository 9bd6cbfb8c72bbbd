// Gives the printing core's image document the crop and composition geometry of this library.

#include "documents/Images/KRImageComposer.h"
#include "documents/Images/KRImageCropper.h"

#include "Spoolcraft/PrintService/core/GBImageDocument.h"

namespace {

const bool imageServicesInstalled = [] {
    GBImageDocument::setImageCropper(
        [](const QImage &image, platform::ImageOrientation orientation, const QRectF &area) {
            return KRImageCropper::imageCroppingRectForImage(image, orientation, area).toRect();
        });
    GBImageDocument::setImageComposer([](const QSizeF &imageSize, const QSizeF &pageSize, quint64 numberOfImages) {
        return KRImageComposer(imageSize).imageRectsToFitSize(pageSize, numberOfImages);
    });
    return true;
}();

} // namespace
