#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace platform {

// Replaces a small file's contents: written to a file beside it and renamed over it, so a reader
// finds the old or the new contents, never part of either; an existing file's permissions are
// kept. Returns once the new contents are in place. Flushing them to the disk is left to a
// background thread, so the caller does not wait on the disk: the process may end or crash at
// once without losing the change; only the system going down in the next moments may.
bool replaceFileContents(const QString &path, const QByteArray &bytes);

// Waits until every flush asked for so far has been made.
void waitForFileFlushes();

} // namespace platform
