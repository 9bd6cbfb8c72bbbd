#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

namespace platform::PhotoFileMetadata {

// The metadata of an image file through its EXIF data, with the PhotoMetadata keys: pixel size,
// DPI (only when the file states its resolution), EXIF orientation and an "{Exif}" dictionary
// with "DateTimeOriginal" when present. Empty when the file cannot be read.
QVariantMap read(const QString &path);

// The EXIF original date of an image file ("DateTimeOriginal") as read(), without the rest;
// invalid when the file has none.
QDateTime originalDate(const QString &path);

// EXIF "YYYY:MM:DD HH:MM:SS" as local time; invalid for anything else.
QDateTime dateFromExif(const QString &text);

} // namespace platform::PhotoFileMetadata
