#pragma once

#include "documents/Images/GBImagePrepareOperation.h"

// A grey version of an image: its luminosity over opaque white, upright, one pixel per point.
class KRImageGrayscaleOperation : public GBImagePrepareOperation
{
public:
    static inline const QString Name = QStringLiteral("KRImageGrayscaleOperationName");

    explicit KRImageGrayscaleOperation(
        const QImage &image, platform::ImageOrientation orientation = platform::ImageOrientationUp);

    QImage image() const { return m_image; }
    QString name() const override { return Name; }
    QSizeF expectedImageSize() const override;

protected:
    QImage makeImage() override;
    QImage fallbackImage() const override { return m_image; }

private:
    QImage m_image;
    platform::ImageOrientation m_orientation;
};
