// Test entry: gives every test process its own home folders and a Qt application object.
#include "AvahiLauncher.h"
#include "TestProgramEnd.h"

#include "platform/Dispatch.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#ifdef ORVIO_TEST_GUI
#include <QtWidgets/QApplication>
#endif

#include <cstdlib>
#include <memory>

#if defined(__SANITIZE_THREAD__)
// Qt and GLib are not built with ThreadSanitizer: allocations they make on one thread and free on
// another (posted events, thread-pool runnables) look like races. Our own hand-offs through them
// are marked in platform/ThreadSanitizer.h.
extern "C" const char *__tsan_default_suppressions()
{
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libglib-2.0.so.0\n";
}
#endif

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    // Tests never touch the user's real folders: each process gets fresh XDG folders.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/orvio-test-XXXXXX"));
    if (!home.isValid())
        return 1;
    const QByteArray root = QFile::encodeName(home.path());
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
        const QByteArray path = root + '/' + QByteArray(name).toLower();
        QDir().mkpath(QFile::decodeName(path));
        QFile::setPermissions(QFile::decodeName(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(name, path);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");

#ifdef ORVIO_TEST_GUI
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    QCoreApplication::setApplicationName(QStringLiteral("orvio"));
    testsupport::AvahiLauncher::reserveSystemBusAddress();
    const int result = RUN_ALL_TESTS();
    // Background work a test left running ends while the application stands; the main thread
    // keeps turning meanwhile, as such work may wait for it.
    const QDeadlineTimer backgroundDeadline(10000);
    while (platform::Dispatch::isRunningWork() && !backgroundDeadline.hasExpired()) {
        QCoreApplication::processEvents();
        platform::Dispatch::waitForQueues(5);
    }
    // Work still queued holds what it was given (screens let go of later, say); it is dropped
    // unrun here, while the application stands, and not in the application's own teardown,
    // where destroying widgets deadlocks or crashes.
    // Objects handed to deleteLater go, as the running event loop would have done: those pending,
    // then those the dropped work let go of.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::removePostedEvents(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Peers started once for the program stop while their folders under the home still stand.
    testsupport::endTestProgram();
    return result;
}
