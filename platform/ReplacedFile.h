#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace platform {

// Small files that are rewritten whole and must survive a crash (the settings): a new content is
// written beside the file and renamed over it on the calling thread, so every reader, in this
// process or the next one, finds it at once. Waiting for the disk is left to a background thread:
// until it has flushed the new content, the last flushed one is kept as a hard link
// "<path>.previous", which a reader falls back on when a power loss left the file damaged.
namespace ReplacedFile {

// The file a path names: a symbolic link is followed to the file it points at (which need not
// exist yet), so that a linked file is written through rather than replaced by a file.
QString resolved(const QString &path);
// Where the file's previous contents are kept: beside the file the path names.
QString previousPath(const QString &path);

// Replaces the file's contents; false when the new contents could not be put in place (the file
// is then as it was).
bool write(const QString &path, const QByteArray &bytes);
// Removes the file and its kept previous contents.
bool remove(const QString &path);
// A kept previous contents found beside a sound file (left by a process that ended before its
// flush): the file is flushed and the link dropped in the background.
void settle(const QString &path);
// Removes the half-written copies "<name>.new-<pid>-<n>" beside the file that processes which
// no longer run left behind.
void removeLeftovers(const QString &path);

// For tests: flushes asked for from now on wait until waitForFlushes(), which lets them go and
// returns once every flush asked for by this process so far is made.
void holdFlushes();
void waitForFlushes();

} // namespace ReplacedFile
} // namespace platform
