/*
 * Draws the image upright into a new bitmap and then turns that bitmap into opaque grey, row by
 * row. The size comes from the shown image, so the result needs no further turning.
 */
#include "documents/Images/KRImageGrayscaleOperation.h"

#include "documents/Images/KRImageCropper.h"

#include <QtGui/QPainter>

#include <algorithm>

KRImageGrayscaleOperation::KRImageGrayscaleOperation(const QImage &image, platform::ImageOrientation orientation)
    : m_image(image)
    , m_orientation(orientation)
{ }

QSizeF KRImageGrayscaleOperation::expectedImageSize() const
{
    return KRImageCropper::shownImageSize(m_image, m_orientation);
}

QImage KRImageGrayscaleOperation::makeImage()
{
    const QSizeF size = expectedImageSize();
    QImage upright = GBImageOperationBitmaps::newBitmap(size.width(), size.height());
    if (upright.isNull() || m_image.isNull())
        return {};
    {
        // The inner scope ends the painter, so drawing is finished before the rows are read.
        QPainter painter(&upright);
        KRImageCropper::drawImageUpright(painter, m_image, m_orientation, QRectF(QPointF(0, 0), size));
    }
    // Luminosity blending over white: the backdrop has no colour, so each pixel becomes the grey
    // of the image's luminosity, mixed with the white below by the image's coverage.
    QImage grey(upright.size(), QImage::Format_RGB32);
    for (int y = 0; y < upright.height(); ++y) {
        // Checked once a row, so a cancelled operation stops early on a large image.
        if (isCancelled())
            return {};
        const QRgb *in = reinterpret_cast<const QRgb *>(upright.constScanLine(y));
        QRgb *out = reinterpret_cast<QRgb *>(grey.scanLine(y));
        for (int x = 0; x < upright.width(); ++x) {
            const QRgb p = in[x]; // premultiplied
            const double luminosity = 0.3 * qRed(p) + 0.59 * qGreen(p) + 0.11 * qBlue(p);
            // The channels are already scaled by alpha, so adding 255 - alpha is enough to put
            // white behind them: red at alpha 128 gives 127 + 38.4 + 0.5, cut to 165.
            const int value = std::clamp(int(255 - qAlpha(p) + luminosity + 0.5), 0, 255);
            out[x] = qRgb(value, value, value);
        }
    }
    return grey;
}
