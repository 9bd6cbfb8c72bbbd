/*
 * Creates empty output files under names that were free at the moment of creation. One function
 * tries numbered names in order, the other lets the system fill in a random part. Both close the
 * descriptor at once and return just the path, so the caller opens the file again to write to it.
 * Failures go through one helper that sets the error and yields a null path.
 */
#include "ExclusiveFileCreation.h"

#include <QtCore/QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace MPExtension {
namespace {

// Gives up after this many taken names rather than probing without end.
constexpr quint64 MaximumTries = 100000;

// Takes the code by value, so errno is read before building the error can change it.
QString fail(platform::ErrorPtr *error, int code, const QString &path)
{
    platform::setError(error,
        std::make_shared<platform::Error>(platform::Error::POSIXDomain, code,
            QVariantMap { { platform::Error::FilePathKey, path },
                { platform::Error::LocalizedDescriptionKey, QString::fromLocal8Bit(std::strerror(code)) } }));
    return {};
}

} // namespace

QString createUniqueFileInFolder(
    const QString &folder, const QString &prefix, const QString &extension, platform::ErrorPtr *error)
{
    if (folder.isEmpty() || prefix.contains(QLatin1Char('/')) || extension.contains(QLatin1Char('/')))
        return fail(error, EINVAL, folder);
    for (quint64 index = 0; index < MaximumTries; ++index) {
        // With "a.txt" and "a_1.txt" taken, the third try creates "a_2.txt".
        const QString path = index == 0 ? QStringLiteral("%1/%2.%3").arg(folder, prefix, extension)
                                        : QStringLiteral("%1/%2_%3.%4").arg(folder, prefix).arg(index).arg(extension);
        // O_EXCL makes the existence test and the creation a single step, which fails if the name
        // exists, even as a symbolic link.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // Only a taken name is worth another number; a failure such as a missing folder would just
        // repeat.
        if (errno != EEXIST)
            return fail(error, errno, path);
    }
    return fail(error, EEXIST, folder);
}

QString createTemporaryFileWithSuffix(const QString &folder, const QString &suffix, platform::ErrorPtr *error)
{
    if (folder.isEmpty())
        return fail(error, EINVAL, folder);
    QString safeSuffix = suffix;
    safeSuffix.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QByteArray encodedSuffix = QFile::encodeName(safeSuffix);
    QByteArray name = QFile::encodeName(folder) + "/tmp_XXXXXXXX" + encodedSuffix;
    // The suffix length is in encoded bytes, since it tells the call where the X's end. The call
    // writes the chosen characters into the buffer itself.
    const int fd = ::mkostemps(name.data(), int(encodedSuffix.size()), O_CLOEXEC);
    if (fd < 0)
        return fail(error, errno, folder);
    ::close(fd);
    return QFile::decodeName(name);
}

} // namespace MPExtension
