#pragma once

#include "documents/Images/GBImagePrepareOperation.h"

#include <QtCore/QRectF>

// The stored pixels of a crop area (in units of the image as shown); the result keeps the
// input's orientation.
class KRImageCropOperation : public GBImagePrepareOperation
{
public:
    static inline const QString Name = QStringLiteral("KRImageCropOperationName");

    KRImageCropOperation(const QImage &image, const QRectF &cropArea,
        platform::ImageOrientation orientation = platform::ImageOrientationUp);

    QImage image() const { return m_image; }
    QRectF cropArea() const { return m_cropArea; }
    QRectF imageCroppingRect() const { return m_imageCroppingRect; }
    QString name() const override { return Name; }
    QSizeF expectedImageSize() const override;

protected:
    QImage makeImage() override;
    QImage fallbackImage() const override { return m_image; }

private:
    QImage m_image;
    QRectF m_cropArea;
    platform::ImageOrientation m_orientation;
    QRectF m_imageCroppingRect;
};
