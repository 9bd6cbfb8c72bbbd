// Set-up shared by the fuzz targets that need Qt: private home folders, a quiet application
// object, and the input as a file for readers that take a path.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <memory>

// Leak checking is on when the address checker is: GCC says so with a macro of its own, clang
// answers __has_feature (which GCC 12 lacks, so a test of it alone is never true there).
#if defined(__SANITIZE_ADDRESS__)
#define ORVIO_FUZZ_LEAK_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVIO_FUZZ_LEAK_CHECKS 1
#endif
#endif
#ifdef ORVIO_FUZZ_LEAK_CHECKS
#include <sanitizer/lsan_interface.h>
#endif

namespace orviofuzz {

// Fresh HOME and XDG folders for the process, so that nothing a target writes lands in the
// user's own; removed when the process ends normally.
inline const QString &homeFolder()
{
    static const QString path = [] {
        static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/orvio-fuzz-XXXXXX"));
        const QByteArray root = QFile::encodeName(home.path());
        for (const char *name : { "HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR" }) {
            const QByteArray folder = root + '/' + QByteArray(name).toLower();
            QDir().mkpath(QFile::decodeName(folder));
            QFile::setPermissions(
                QFile::decodeName(folder), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            qputenv(name, folder);
        }
        return home.path();
    }();
    return path;
}

// Parsers print warnings about malformed input; thousands of them a second only slow the run.
inline void dropQtMessages(QtMsgType, const QMessageLogContext &, const QString &) { }

// The application object the libraries expect: a GUI one (offscreen) when the target draws or
// decodes images, else a core one. Made once.
inline void startQt(bool gui)
{
    homeFolder();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(dropQtMessages);
    static int argc = 1;
    static char name[] = "orvio-fuzz";
    static char *argv[] = { name, nullptr };
    static std::unique_ptr<QCoreApplication> app
        = gui ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvio"));
}

// Serves what an input left queued and deletes the objects it let go of with deleteLater(), so
// that its allocations end with it: libFuzzer then looks for leaks only where something is kept.
inline void endInput()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Writes the input to a file of the given name in the private folder and answers its path.
inline QString inputFile(const uint8_t *data, size_t size, const QString &name)
{
    const QString path = homeFolder() + QLatin1Char('/') + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    return path;
}

} // namespace orviofuzz
