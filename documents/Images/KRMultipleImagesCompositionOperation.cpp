/*
 * Draws copies of one image onto a single sheet. The constructor fixes the layout through
 * KRImageComposer, so the rectangles and the sheet size are known before makeImage runs; makeImage
 * then only maps each rectangle to the sheet and draws into it.
 */
#include "documents/Images/KRMultipleImagesCompositionOperation.h"

#include "documents/Images/KRImageComposer.h"
#include "documents/Images/KRImageCropper.h"

#include <QtGui/QPainter>

KRMultipleImagesCompositionOperation::KRMultipleImagesCompositionOperation(
    const QImage &image, quint64 numberOfImages, const QSizeF &fitInSize, platform::ImageOrientation orientation)
    : m_image(image)
    , m_numberOfImages(numberOfImages)
    , m_orientation(orientation)
{
    const QVariantMap result = KRImageComposer(KRImageCropper::shownImageSize(image, orientation))
                                   .imageRectsToFitSize(fitInSize, numberOfImages);
    m_imageRects = result.value(KRImageComposer::ImageRectsKey).value<QList<QRectF>>();
    m_imageShouldBeRotated = result.value(KRImageComposer::ImageShouldBeRotatedKey).toBool();
    m_expectedImageSize = m_imageShouldBeRotated ? fitInSize.transposed() : fitInSize;
}

QImage KRMultipleImagesCompositionOperation::makeImage()
{
    if (m_image.isNull())
        return {};
    QImage bitmap = GBImageOperationBitmaps::newBitmap(m_expectedImageSize.width(), m_expectedImageSize.height());
    if (bitmap.isNull())
        return {};
    const double E = bitmap.width();
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const QRectF &rect : m_imageRects) {
        if (isCancelled())
            return {};
        // On a turned sheet the layout is turned a quarter clockwise while the copies stay
        // upright. With E = 600, the rectangle at (10, 20) sized 100 x 50 becomes the cell at
        // (530, 10) sized 50 x 100.
        const QRectF cell = m_imageShouldBeRotated
            ? QRectF(E - (rect.y() + rect.height()), rect.x(), rect.height(), rect.width())
            : rect;
        // Restoring drops this cell's clip; otherwise the next cell would be intersected with it
        // and stay blank.
        painter.save();
        painter.setClipRect(cell, Qt::IntersectClip);
        KRImageCropper::drawImageUpright(painter, m_image, m_orientation, cell);
        painter.restore();
    }
    return bitmap;
}
