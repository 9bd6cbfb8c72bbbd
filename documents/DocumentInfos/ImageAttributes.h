#pragma once

#include "platform/Error.h"
#include "platform/ImageLimit.h"

#include <QtCore/QSizeF>
#include <QtCore/QVariantMap>
#include <QtGui/QImage>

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

// The most pixels an image file may declare to be decoded.
inline constexpr qint64 MaximumImagePixels = platform::MaximumImagePixels;
// Error codes of imageOfFile, in DocumentErrorDomain.
inline const QString DocumentErrorDomain = QStringLiteral("KRDocumentInfoErrorDomain");
enum ImageFileError { ImageFileUnreadable = -1, ImageFileTooLarge = -2 };
// The first image of a file, turned upright by its orientation. A file that declares more pixels
// than the limit is refused before anything is decoded; null with the reason on every failure.
QImage imageOfFile(const QString &path, platform::ErrorPtr *error = nullptr, qint64 maximumPixels = MaximumImagePixels);

} // namespace ImageAttributes
