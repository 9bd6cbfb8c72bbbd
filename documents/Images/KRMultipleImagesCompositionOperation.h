#pragma once

#include "documents/Images/GBImagePrepareOperation.h"

#include <QtCore/QList>
#include <QtCore/QRectF>

// Several copies of one image laid out on one sheet; the sheet is turned a quarter when the
// copies fill it better that way. Reports nothing (a null image) when drawing fails.
class KRMultipleImagesCompositionOperation : public GBImagePrepareOperation
{
public:
    static inline const QString Name = QStringLiteral("KRMultipleImagesCompositionOperationName");

    KRMultipleImagesCompositionOperation(const QImage &image, quint64 numberOfImages, const QSizeF &fitInSize,
        platform::ImageOrientation orientation = platform::ImageOrientationUp);
    static std::shared_ptr<KRMultipleImagesCompositionOperation> compositionWithImage(const QImage &image,
        quint64 numberOfImages, const QSizeF &fitInSize,
        platform::ImageOrientation orientation = platform::ImageOrientationUp)
    {
        return std::make_shared<KRMultipleImagesCompositionOperation>(image, numberOfImages, fitInSize, orientation);
    }

    QImage image() const { return m_image; }
    quint64 numberOfImages() const { return m_numberOfImages; }
    QList<QRectF> imageRects() const { return m_imageRects; }
    bool imageShouldBeRotated() const { return m_imageShouldBeRotated; }
    QString name() const override { return Name; }
    QSizeF expectedImageSize() const override { return m_expectedImageSize; }

protected:
    QImage makeImage() override;
    bool requiresDelegate() const override { return false; }

private:
    QImage m_image;
    quint64 m_numberOfImages;
    platform::ImageOrientation m_orientation;
    QList<QRectF> m_imageRects;
    bool m_imageShouldBeRotated = false;
    QSizeF m_expectedImageSize;
};
