#pragma once

#include "documents/Images/GBImagePrepareOperation.h"

// A copy of an image scaled by a factor, turned upright (a mirrored image stays mirrored).
class GBImageScalingOperation : public GBImagePrepareOperation
{
public:
    static inline const QString Name = QStringLiteral("GBImageScalingOperation");

    GBImageScalingOperation(
        const QImage &image, double scaleFactor, platform::ImageOrientation orientation = platform::ImageOrientationUp);
    static std::shared_ptr<GBImageScalingOperation> operationWithImage(
        const QImage &image, double scaleFactor, platform::ImageOrientation orientation = platform::ImageOrientationUp)
    {
        return std::make_shared<GBImageScalingOperation>(image, scaleFactor, orientation);
    }

    QImage image() const { return m_image; }
    double scaleFactor() const { return m_scaleFactor; }
    QString name() const override { return Name; }
    QSizeF expectedImageSize() const override;

protected:
    // A factor of exactly 1 gives the input itself.
    QImage makeImage() override;
    QImage fallbackImage() const override { return m_image; }

private:
    QImage m_image;
    double m_scaleFactor;
    platform::ImageOrientation m_orientation;
};
