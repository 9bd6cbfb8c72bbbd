/*
 * Finds unused file names and copies a source file into a fresh private folder, optionally wrapped
 * in extra bytes. A copy first makes its folder and an empty destination, then opens the source
 * and writes prefix, contents and suffix in that order through one descriptor. Each failing step
 * stores an error and returns at once, while the descriptors close themselves. The URL and the
 * size are stored only after the destination has closed without error.
 */
#include "FileManagerExtension.h"

#include "platform/FileManager.h"
#include "platform/StandardPaths.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace MPExtension {
namespace {

using platform::Error;
using platform::ErrorPtr;

// Upper limit for one read, and so the size of the copy buffer.
constexpr qint64 ChunkSize = 512 * 1024;
// Milliseconds from 1970 to the platform's reference date, 1 January 2001 UTC.
constexpr qint64 ReferenceDateMs = 978307200000LL;
// Codes the copy reports for a missing source and for a copy that cannot be created.
constexpr int NoSuchFileCode = 260;
constexpr int CannotCreateFileCode = 512;

// Without a description the system's text for the code is used; the copy's own codes, 260 and 512,
// therefore come with a text of their own.
ErrorPtr posixError(int code, const QString &path, const QString &description = {})
{
    QVariantMap info { { Error::FilePathKey, path } };
    info.insert(Error::LocalizedDescriptionKey,
        description.isEmpty() ? QString::fromLocal8Bit(std::strerror(code)) : description);
    return std::make_shared<Error>(Error::POSIXDomain, code, info);
}

// Returns false so that callers can report and leave in one statement. The error is built before
// their descriptors are destroyed, so closing those cannot disturb the errno it was made from.
bool failWithError(ErrorPtr *error, ErrorPtr made)
{
    platform::setError(error, std::move(made));
    return false;
}

// Closes on every path out.
struct Descriptor
{
    int fd = -1;
    ~Descriptor() { close(); }
    // Resetting fd makes a second call harmless, so the destructor does nothing after an explicit
    // close. The result is returned because a close can report a write error.
    int close()
    {
        const int result = fd >= 0 ? ::close(fd) : 0;
        fd = -1;
        return result;
    }
};

// Loops because write() may take fewer bytes than offered: if 300 of 1000 are taken, the next
// round offers the remaining 700. On false, errno still holds the cause. A length of 0 succeeds
// without writing.
bool writeAll(int fd, const char *data, qint64 length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, size_t(length));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        length -= written;
    }
    return true;
}

// A new private folder named after the time in milliseconds. Made exclusively, so two copies started
// in the same millisecond never share a folder; the next number is tried instead.
QString makeCopyFolder(ErrorPtr *error)
{
    const QString base = platform::StandardPaths::temporaryDirectory();
    if (!platform::StandardPaths::makePrivateDirectory(base)) {
        platform::setError(error, posixError(EACCES, base));
        return {};
    }
    const qint64 stamp = QDateTime::currentMSecsSinceEpoch() - ReferenceDateMs;
    for (qint64 attempt = 0; attempt < 1000; ++attempt) {
        // If stamp is 5000 and ".5000" exists, ".5001" is tried next. The leading dot hides the
        // folder from ordinary listings.
        const QString folder = base + QStringLiteral("/.") + QString::number(stamp + attempt);
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) == 0)
            return folder;
        // Only a taken name leads to another try; other failures would not go away with a new
        // number.
        if (errno != EEXIST) {
            platform::setError(error, posixError(errno, folder));
            return {};
        }
    }
    platform::setError(error, posixError(EEXIST, base));
    return {};
}

} // namespace

QString uniquePathInFolder(const QString &folder, const QString &prefix, quint64 *startIndex, const QString &extension)
{
    quint64 counter = startIndex ? *startIndex : 0;
    QString candidate;
    bool taken = true;
    while (taken) {
        candidate = counter == 0
            ? QStringLiteral("%1/%2.%3").arg(folder, prefix, extension)
            : QStringLiteral("%1/%2_%3.%4").arg(folder, prefix, QString::number(counter), extension);
        // Raised before the test, so it ends one above the number used. Starting at 0 with "a.txt"
        // and "a_1.txt" present, the result is "a_2.txt" and the stored counter is 3.
        ++counter;
        taken = platform::FileManager::fileExistsAtPath(candidate);
    }
    if (startIndex)
        *startIndex = counter;
    return candidate;
}

bool createTemporaryFileAtURL(QUrl *url, quint64 *size, const QUrl &source, ErrorPtr *error)
{
    return createTemporaryFileAtURL(url, size, source, QByteArray(), QByteArray(), error);
}

bool createTemporaryFileAtURL(QUrl *url, quint64 *size, const QUrl &source, const QByteArray &prefixData,
    const QByteArray &suffixData, ErrorPtr *error)
{
    const QString folder = makeCopyFolder(error);
    if (folder.isEmpty())
        return false;

    // The name comes from the source URL: it must stay one name inside the new folder.
    const QString name
        = source.isLocalFile() ? QFileInfo(source.toLocalFile()).fileName() : source.fileName(QUrl::FullyDecoded);
    const QString destination = folder + QLatin1Char('/') + name;
    Descriptor out;
    // "." and ".." would point at the folder itself or its parent, and a decoded "%2F" in a remote
    // URL could add a separator. A refused name leaves fd at -1 and so ends in the same error as a
    // failed open.
    if (!name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')))
        out.fd = ::open(QFile::encodeName(destination).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out.fd < 0)
        return failWithError(
            error, posixError(CannotCreateFileCode, destination, QStringLiteral("The copy could not be created.")));

    const QString sourcePath = source.isLocalFile() ? source.toLocalFile() : QString();
    // Tested after the destination was made, so a missing source leaves the new folder behind with
    // an empty file in it.
    if (!platform::FileManager::fileExistsAtPath(sourcePath))
        return failWithError(error, posixError(NoSuchFileCode, sourcePath, QStringLiteral("The file does not exist.")));
    Descriptor in;
    in.fd = ::open(QFile::encodeName(sourcePath).constData(), O_RDONLY | O_CLOEXEC);
    if (in.fd < 0)
        return failWithError(error, posixError(errno, sourcePath));

    if (!writeAll(out.fd, prefixData.constData(), prefixData.size()))
        return failWithError(error, posixError(errno, destination));
    // One buffer, reused for every chunk, so memory does not grow with the file.
    QByteArray chunk(ChunkSize, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(in.fd, chunk.data(), size_t(ChunkSize));
        if (got < 0) {
            // A signal interrupted the read before any data came, so it is simply repeated.
            if (errno == EINTR)
                continue;
            return failWithError(error, posixError(errno, sourcePath));
        }
        if (got == 0)
            break;
        // Passes on only the bytes just read; the rest of the buffer is uninitialised or left from
        // an earlier chunk.
        if (!writeAll(out.fd, chunk.constData(), got))
            return failWithError(error, posixError(errno, destination));
    }
    in.close();
    if (!writeAll(out.fd, suffixData.constData(), suffixData.size()))
        return failWithError(error, posixError(errno, destination));
    // The file was new and written from its start, so the offset equals its size: 3 prefix bytes,
    // 10 of contents and 2 of suffix give 15.
    const off_t written = ::lseek(out.fd, 0, SEEK_CUR);
    // Closed here rather than by the destructor, so that a late write error still counts as a
    // failure.
    if (written < 0 || out.close() != 0)
        return failWithError(error, posixError(errno, destination));
    if (size)
        *size = quint64(written);
    if (url)
        *url = QUrl::fromLocalFile(destination);
    return true;
}

} // namespace MPExtension
