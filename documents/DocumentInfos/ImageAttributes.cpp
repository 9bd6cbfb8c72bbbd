#include "documents/DocumentInfos/ImageAttributes.h"

#include <QtGui/QImage>
#include <QtGui/QImageIOHandler>
#include <QtGui/QImageReader>

namespace ImageAttributes {

QSizeF imageDPI(const QVariantMap &properties)
{
    if (!properties.contains(DPIWidthKey) || !properties.contains(DPIHeightKey))
        return {};
    return QSizeF(properties.value(DPIWidthKey).toDouble(), properties.value(DPIHeightKey).toDouble());
}

std::optional<int> imageOrientation(const QVariantMap &properties)
{
    bool ok = false;
    const int stored = properties.value(OrientationKey).toInt(&ok);
    if (!ok)
        return std::nullopt;
    // EXIF 1..8 to the image orientation codes.
    static const int codes[] = { 0, 4, 1, 5, 6, 3, 7, 2 };
    if (stored < 1 || stored > 8)
        return std::nullopt;
    return codes[stored - 1];
}

QSizeF imageSize(const QVariantMap &properties)
{
    if (!properties.contains(PixelWidthKey) || !properties.contains(PixelHeightKey))
        return {};
    QSizeF size(properties.value(PixelWidthKey).toDouble(), properties.value(PixelHeightKey).toDouble());
    const int orientation = imageOrientation(properties).value_or(0);
    if (orientation == 2 || orientation == 3 || orientation == 6 || orientation == 7)
        size.transpose();
    return size;
}

QVariantMap propertiesOfImageFile(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(false);
    if (!reader.canRead())
        return {};
    QVariantMap properties;
    const QSize size = reader.size();
    if (size.isValid()) {
        properties.insert(PixelWidthKey, size.width());
        properties.insert(PixelHeightKey, size.height());
    }
    // The reader gives the stored orientation as a transformation; back to EXIF numbers.
    static const QList<QPair<QImageIOHandler::Transformations, int>> exif = {
        { QImageIOHandler::TransformationNone, 1 },
        { QImageIOHandler::TransformationMirror, 2 },
        { QImageIOHandler::TransformationRotate180, 3 },
        { QImageIOHandler::TransformationFlip, 4 },
        { QImageIOHandler::TransformationFlipAndRotate90, 5 },
        { QImageIOHandler::TransformationRotate90, 6 },
        { QImageIOHandler::TransformationMirrorAndRotate90, 7 },
        { QImageIOHandler::TransformationRotate270, 8 },
    };
    const QImageIOHandler::Transformations transformation = reader.transformation();
    for (const auto &[qt, number] : exif) {
        if (qt == transformation && number != 1) {
            properties.insert(OrientationKey, number);
            break;
        }
    }
    return properties;
}

} // namespace ImageAttributes
