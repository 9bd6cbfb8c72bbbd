#pragma once

#include <QtCore/QString>

namespace platform {

// The application's own folders. Each is created on first use; none is shared with other users.
namespace StandardPaths {

// Private per-user temporary folder (mode 0700) under XDG_RUNTIME_DIR, else under the user's
// cache folder. Never the shared system temporary directory. Ends without a slash.
QString temporaryDirectory();
QString cachesDirectory();
QString applicationSupportDirectory();
QString documentsDirectory();
// Where the user defaults file lives.
QString preferencesDirectory();

// Creates the folder (and its parents) with mode 0700 when missing; false when it cannot be made
// or is not a real folder owned by this user.
bool makePrivateDirectory(const QString &path);

} // namespace StandardPaths
} // namespace platform
