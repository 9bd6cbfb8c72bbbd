#pragma once

#include "platform/Error.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace platform {

// The file operations the system relies on, on local paths.
namespace FileManager {

// Keys and values of an item's attributes.
inline const QString FileType = QStringLiteral("NSFileType");
inline const QString FileTypeRegular = QStringLiteral("NSFileTypeRegular");
inline const QString FileTypeDirectory = QStringLiteral("NSFileTypeDirectory");
inline const QString FileTypeSymbolicLink = QStringLiteral("NSFileTypeSymbolicLink");
inline const QString FileTypeSocket = QStringLiteral("NSFileTypeSocket");
inline const QString FileTypeCharacterSpecial = QStringLiteral("NSFileTypeCharacterSpecial");
inline const QString FileTypeBlockSpecial = QStringLiteral("NSFileTypeBlockSpecial");
inline const QString FileTypeUnknown = QStringLiteral("NSFileTypeUnknown");
inline const QString FileSize = QStringLiteral("NSFileSize"); // quint64
inline const QString FileModificationDate = QStringLiteral("NSFileModificationDate"); // QDateTime
inline const QString FilePosixPermissions = QStringLiteral("NSFilePosixPermissions"); // uint, e.g. 0644
inline const QString FileOwnerAccountID = QStringLiteral("NSFileOwnerAccountID");
inline const QString FileGroupOwnerAccountID = QStringLiteral("NSFileGroupOwnerAccountID");
inline const QString FileReferenceCount = QStringLiteral("NSFileReferenceCount");
inline const QString FileSystemNumber = QStringLiteral("NSFileSystemNumber");
inline const QString FileSystemFileNumber = QStringLiteral("NSFileSystemFileNumber");

// The attributes of the item itself (a symbolic link is not followed); nothing, with a POSIX-domain
// error, when there is no such item.
std::optional<QVariantMap> attributesOfItemAtPath(const QString &path, ErrorPtr *error = nullptr);

// Whether an item exists at the path (following links); *isDirectory tells whether it is a folder.
bool fileExistsAtPath(const QString &path, bool *isDirectory = nullptr);

// Removes the item; a folder goes with everything in it, and a link is removed, not followed.
bool removeItemAtPath(const QString &path, ErrorPtr *error = nullptr);

// Makes a hard link at destination to the file at path; an existing destination is an error.
bool linkItemAtPath(const QString &path, const QString &destination, ErrorPtr *error = nullptr);

} // namespace FileManager
} // namespace platform
