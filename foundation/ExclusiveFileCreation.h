#pragma once

#include "platform/Error.h"

#include <QtCore/QString>

// Output files made by several threads at once: the name is taken by creating the file
// exclusively at the moment it is chosen, so no two writers can pick the same one.
namespace MPExtension {

// Creates a new empty file (mode 0600) in the folder: "prefix.extension" when that name is free,
// else "prefix_N.extension" with N from 1 up. Returns its path, owned by the caller; null with a
// POSIX-domain error when the folder cannot take a new file, or when the prefix or extension
// holds a path separator.
QString createUniqueFileInFolder(
    const QString &folder, const QString &prefix, const QString &extension, platform::ErrorPtr *error = nullptr);

// Creates a new empty file (mode 0600) in the folder named "tmp_", eight random characters and
// the suffix; path separators in the suffix become "_". Returns its path, null on failure.
QString createTemporaryFileWithSuffix(
    const QString &folder, const QString &suffix, platform::ErrorPtr *error = nullptr);

} // namespace MPExtension
