#pragma once

#include "platform/Error.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>

// File naming and temporary copies.
namespace MPExtension {

// A path in the folder at which nothing exists yet: "folder/prefix.extension" for counter 0, else
// "folder/prefix_N.extension". The counter starts at *startIndex (0 when null); afterwards
// *startIndex holds one above the number used, so the next call goes on from there. A plain
// existence test: two callers racing in one folder may get the same name.
QString uniquePathInFolder(const QString &folder, const QString &prefix, quint64 *startIndex, const QString &extension);

// Copies the source file into a new private folder of the temporary directory, with the prefix
// data before its contents and the suffix data after them. On success stores the copy's URL and
// its size in bytes (each when asked for). The caller owns the folder and the file, also after a
// failure. A missing source gives a POSIX-domain error with code 260, a copy that cannot be created
// code 512; other failures give the system's POSIX error.
bool createTemporaryFileAtURL(QUrl *url, quint64 *size, const QUrl &source, platform::ErrorPtr *error = nullptr);
bool createTemporaryFileAtURL(QUrl *url, quint64 *size, const QUrl &source, const QByteArray &prefixData,
    const QByteArray &suffixData, platform::ErrorPtr *error = nullptr);

} // namespace MPExtension
