#pragma once

#include <QtCore/QSizeF>
#include <QtCore/QVariantMap>

#include <optional>

// Reading an image-properties dictionary (keys below, as the image reader fills them).
namespace ImageAttributes {

inline const QString PixelWidthKey = QStringLiteral("PixelWidth");
inline const QString PixelHeightKey = QStringLiteral("PixelHeight");
inline const QString DPIWidthKey = QStringLiteral("DPIWidth");
inline const QString DPIHeightKey = QStringLiteral("DPIHeight");
// The stored orientation, 1 to 8 as in EXIF.
inline const QString OrientationKey = QStringLiteral("Orientation");

// Zero size when either value is missing.
QSizeF imageDPI(const QVariantMap &properties);
// The orientation mapped to an image orientation code; nothing when missing or outside 1 to 8.
std::optional<int> imageOrientation(const QVariantMap &properties);
// Pixel size, width and height swapped for the orientations that turn the image on its side.
QSizeF imageSize(const QVariantMap &properties);

// The properties of the first image of a file: empty when it cannot be read.
QVariantMap propertiesOfImageFile(const QString &path);

} // namespace ImageAttributes
