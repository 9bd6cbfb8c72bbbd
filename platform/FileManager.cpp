/*
 * Wraps a few POSIX calls on local paths: reading attributes, testing existence, removing items
 * and making hard links. Paths are turned into the file system's encoding just before a system
 * call, and, except in the existence test, a failure reaches the caller as a POSIX-domain Error
 * with the system's text and the path. An empty path is answered as a missing item without asking
 * the system. No state is kept between calls, so a result describes only the moment it was read.
 */
#include "FileManager.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTimeZone>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::FileManager {
namespace {

ErrorPtr posixError(int code, const QString &path)
{
    return std::make_shared<Error>(Error::POSIXDomain, code,
        QVariantMap { { Error::LocalizedDescriptionKey, QString::fromLocal8Bit(std::strerror(code)) },
            { Error::FilePathKey, path } });
}

QString typeName(mode_t mode)
{
    // The S_IS tests exclude one another, so their order is free; a FIFO matches none of them and
    // ends as FileTypeUnknown.
    if (S_ISREG(mode))
        return FileTypeRegular;
    if (S_ISDIR(mode))
        return FileTypeDirectory;
    if (S_ISLNK(mode))
        return FileTypeSymbolicLink;
    if (S_ISSOCK(mode))
        return FileTypeSocket;
    if (S_ISCHR(mode))
        return FileTypeCharacterSpecial;
    if (S_ISBLK(mode))
        return FileTypeBlockSpecial;
    return FileTypeUnknown;
}

} // namespace

std::optional<QVariantMap> attributesOfItemAtPath(const QString &path, ErrorPtr *error)
{
    struct stat info
    {
    };
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        setError(error, posixError(path.isEmpty() ? ENOENT : errno, path));
        return std::nullopt;
    }
    // Nanoseconds are cut to whole milliseconds: 5 s and 250999999 ns give 5000 + 250 = 5250.
    const qint64 modifiedMs = qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
    return QVariantMap {
        { FileType, typeName(info.st_mode) },
        { FileSize, quint64(info.st_size) },
        { FileModificationDate, QDateTime::fromMSecsSinceEpoch(modifiedMs, QTimeZone::utc()) },
        { FilePosixPermissions, uint(info.st_mode & 07777) },
        { FileOwnerAccountID, uint(info.st_uid) },
        { FileGroupOwnerAccountID, uint(info.st_gid) },
        { FileReferenceCount, quint64(info.st_nlink) },
        { FileSystemNumber, quint64(info.st_dev) },
        { FileSystemFileNumber, quint64(info.st_ino) },
    };
}

bool fileExistsAtPath(const QString &path, bool *isDirectory)
{
    struct stat info
    {
    };
    // stat follows links, so a link whose target is gone counts as missing here, though
    // attributesOfItemAtPath still describes it.
    const bool exists = !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &info) == 0;
    if (isDirectory)
        *isDirectory = exists && S_ISDIR(info.st_mode);
    return exists;
}

bool removeItemAtPath(const QString &path, ErrorPtr *error)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info
    {
    };
    // lstat looks at the link itself, so a link to a folder goes to unlink below and its target
    // stays untouched.
    if (path.isEmpty() || ::lstat(native.constData(), &info) != 0) {
        setError(error, posixError(path.isEmpty() ? ENOENT : errno, path));
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        // Links inside are removed, not followed.
        if (!QDir(path).removeRecursively()) {
            // QDir tells only that something failed, not why, so the code is fixed. Whatever it
            // had removed by then stays removed.
            setError(error, posixError(EACCES, path));
            return false;
        }
        return true;
    }
    if (::unlink(native.constData()) != 0) {
        setError(error, posixError(errno, path));
        return false;
    }
    return true;
}

bool linkItemAtPath(const QString &path, const QString &destination, ErrorPtr *error)
{
    if (path.isEmpty() || destination.isEmpty()) {
        setError(error, posixError(ENOENT, path));
        return false;
    }
    // Both names then share one inode, so FileReferenceCount rises by one; they must lie on the
    // same file system.
    if (::link(QFile::encodeName(path).constData(), QFile::encodeName(destination).constData()) != 0) {
        setError(error, posixError(errno, destination));
        return false;
    }
    return true;
}

} // namespace platform::FileManager
