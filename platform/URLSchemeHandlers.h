#pragma once

#include <QtCore/QFuture>
#include <QtCore/QString>

namespace platform {

// Whether the desktop names a program for links of the scheme ("x-scheme-handler/SCHEME" in its
// applications' MIME tables). Read in this process, so it answers within a frame: the interface
// thread asks it while a screen is built.
bool desktopHandlesURLScheme(const QString &scheme);

// Reads the desktop's tables on a worker thread, so that the first question asked on the
// interface thread finds them read; the future ends once they are.
QFuture<void> readURLSchemeHandlersInBackground();

} // namespace platform
