#pragma once

#include <QtCore/QString>

namespace platform {

// Whether the desktop names a program for links of the scheme ("x-scheme-handler/SCHEME" in its
// applications' MIME tables). Read in this process, so it answers within a frame: the interface
// thread asks it while a screen is built.
bool desktopHandlesURLScheme(const QString &scheme);

} // namespace platform
