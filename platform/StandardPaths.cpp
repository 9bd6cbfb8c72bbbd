/*
 * Works out the application's folders from the XDG environment variables, with places under the
 * home folder as the fallback, and creates each one as it is asked for. The public functions build
 * a path and pass it to makePrivateDirectory, which makes the folder or checks and narrows an
 * existing one. Nothing is cached, so each call reads the environment and the disk again.
 */
#include "StandardPaths.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace platform::StandardPaths {
namespace {

const QString AppFolder = QStringLiteral("orvio");

QString envPath(const char *name)
{
    // A relative value counts as unset, so the caller's fallback applies.
    const QByteArray value = qgetenv(name);
    if (value.isEmpty() || !value.startsWith('/'))
        return {};
    return QString::fromLocal8Bit(value);
}

QString homeFolder(const char *xdgName, const QString &fallback)
{
    QString base = envPath(xdgName);
    if (base.isEmpty())
        base = QDir::homePath() + fallback;
    return base + QLatin1Char('/') + AppFolder;
}

QString ensured(const QString &path)
{
    makePrivateDirectory(path);
    return path;
}

} // namespace

bool makePrivateDirectory(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    // lstat reports a link itself, not its target, so a link at this path fails the S_ISDIR test
    // below.
    if (::lstat(native.constData(), &info) != 0) {
        if (!QDir().mkpath(path))
            return false;
        ::chmod(native.constData(), 0700);
        if (::lstat(native.constData(), &info) != 0)
            return false;
    }
    // A link or somebody else's folder could expose or redirect our files.
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return false;
    // Mode 0755, for example, leaves 0055 here and is narrowed to 0700.
    if ((info.st_mode & 0077) != 0)
        ::chmod(native.constData(), 0700);
    return true;
}

QString temporaryDirectory()
{
    const QString runtime = envPath("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        const QString path = runtime + QLatin1Char('/') + AppFolder + QStringLiteral("/tmp");
        // The parent goes first: mkpath would otherwise create it in passing, without the
        // ownership check or mode 0700.
        if (makePrivateDirectory(runtime + QLatin1Char('/') + AppFolder) && makePrivateDirectory(path))
            return path;
    }
    const QString cache = homeFolder("XDG_CACHE_HOME", QStringLiteral("/.cache"));
    makePrivateDirectory(cache);
    return ensured(cache + QStringLiteral("/tmp"));
}

QString cachesDirectory()
{
    return ensured(homeFolder("XDG_CACHE_HOME", QStringLiteral("/.cache")) + QStringLiteral("/Caches"));
}

QString applicationSupportDirectory()
{
    return ensured(homeFolder("XDG_DATA_HOME", QStringLiteral("/.local/share")) + QStringLiteral("/Application Support"));
}

QString documentsDirectory()
{
    return ensured(homeFolder("XDG_DATA_HOME", QStringLiteral("/.local/share")) + QStringLiteral("/Documents"));
}

QString preferencesDirectory()
{
    return ensured(homeFolder("XDG_CONFIG_HOME", QStringLiteral("/.config")));
}

} // namespace platform::StandardPaths
