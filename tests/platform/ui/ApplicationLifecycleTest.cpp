// The application's life cycle on a desktop, driven by what the desktop reports: the windows'
// states, the focus, the screen saver on the session bus and the login manager on the system bus.
#include "platform/Application.h"

#include "PrivateMessageBus.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>

#include <memory>


namespace {

class ApplicationLifecycle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QObject::connect(&application, &platform::Application::didEnterBackground, [this] { events << "background"; });
        QObject::connect(&application, &platform::Application::willEnterForeground, [this] { events << "foreground"; });
        QObject::connect(&application, &platform::Application::didBecomeActive, [this] { events << "active"; });
    }

    // Waits for the next events the application reports and hands them over.
    QStringList takeEvents(qsizetype count)
    {
        testsupport::waitUntil([&] { return events.size() >= count; });
        QCoreApplication::processEvents();
        return std::exchange(events, {});
    }

    platform::Application application;
    QStringList events;
};

// What Qt reports when the focus goes to another program or comes back; the offscreen platform
// has no other program to give it to.
void focusMoves(Qt::ApplicationState state)
{
    Q_EMIT qobject_cast<QGuiApplication *>(QCoreApplication::instance())->applicationStateChanged(state);
}

std::unique_ptr<QWindow> shownWindow()
{
    auto window = std::make_unique<QWindow>();
    window->resize(200, 100);
    window->show();
    return window;
}

} // namespace

// Minimizing or hiding every window is the background; one window on screen is enough for the
// foreground. The focus moving away and back never touches the background.
TEST_F(ApplicationLifecycle, AllWindowsMinimizedOrHiddenIsTheBackground)
{
    const auto first = shownWindow();
    const auto second = shownWindow();
    application.followWindows();
    focusMoves(Qt::ApplicationActive);
    EXPECT_EQ(application.applicationState(), platform::Application::State::Active);
    events.clear();

    // The focus goes to another program and comes back: only "active" again.
    focusMoves(Qt::ApplicationInactive);
    EXPECT_EQ(application.applicationState(), platform::Application::State::Inactive);
    focusMoves(Qt::ApplicationActive);
    EXPECT_EQ(takeEvents(1), QStringList({ "active" }));

    first->showMinimized();
    QCoreApplication::processEvents();
    EXPECT_EQ(application.applicationState(), platform::Application::State::Active) << "the second window is on screen";
    focusMoves(Qt::ApplicationInactive);
    second->hide();
    EXPECT_EQ(takeEvents(1), QStringList({ "background" }));
    EXPECT_TRUE(application.areWindowsHidden());
    EXPECT_EQ(application.applicationState(), platform::Application::State::Background);

    first->showNormal();
    EXPECT_EQ(takeEvents(1), QStringList({ "foreground" }));
    EXPECT_EQ(application.applicationState(), platform::Application::State::Inactive);
    focusMoves(Qt::ApplicationActive);
    EXPECT_EQ(takeEvents(1), QStringList({ "active" }));
    EXPECT_EQ(application.applicationState(), platform::Application::State::Active);
}

TEST_F(ApplicationLifecycle, TheLockedSessionAndTheComingSleepAreTheBackground)
{
    testsupport::PrivateMessageBus sessionBus, systemBus;
    if (!sessionBus.isRunning() || !systemBus.isRunning())
        GTEST_SKIP() << sessionBus.skipReason().toStdString() << systemBus.skipReason().toStdString();
    QDBusConnection screenSaver = QDBusConnection::connectToBus(QString::fromUtf8(sessionBus.address()), "screen-saver");
    QDBusConnection loginManager = QDBusConnection::connectToBus(QString::fromUtf8(systemBus.address()), "login-manager");
    QDBusConnection impostor = QDBusConnection::connectToBus(QString::fromUtf8(systemBus.address()), "impostor");
    QDBusConnection appSession = QDBusConnection::connectToBus(QString::fromUtf8(sessionBus.address()), "app-session");
    QDBusConnection appSystem = QDBusConnection::connectToBus(QString::fromUtf8(systemBus.address()), "app-system");
    ASSERT_TRUE(screenSaver.registerService("org.freedesktop.ScreenSaver"));
    ASSERT_TRUE(loginManager.registerService("org.freedesktop.login1"));
    application.followSessionBus(appSession);
    application.followSystemBus(appSystem);
    focusMoves(Qt::ApplicationActive);
    events.clear();

    const auto screenSaverActive = [&](bool active) {
        QDBusMessage signal = QDBusMessage::createSignal(
            "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged");
        signal << active;
        ASSERT_TRUE(screenSaver.send(signal));
    };
    const auto prepareForSleep = [&](QDBusConnection &sender, bool start) {
        QDBusMessage signal
            = QDBusMessage::createSignal("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep");
        signal << start;
        ASSERT_TRUE(sender.send(signal));
        // Once the bus has answered the sender and then the application, the signal has reached
        // the application (or was kept from it); its delivery waits in the event queue.
        ASSERT_TRUE(sender.interface()->serviceOwner("org.freedesktop.DBus").isValid());
        ASSERT_TRUE(appSystem.interface()->serviceOwner("org.freedesktop.DBus").isValid());
        QCoreApplication::processEvents();
    };

    screenSaverActive(true);
    EXPECT_EQ(takeEvents(1), QStringList({ "background" }));
    EXPECT_TRUE(application.isScreenLocked());
    // Going to sleep while locked, and waking: still locked, still in the background.
    prepareForSleep(loginManager, true);
    EXPECT_TRUE(application.isPreparingForSleep());
    prepareForSleep(loginManager, false);
    EXPECT_FALSE(application.isPreparingForSleep());
    EXPECT_TRUE(events.isEmpty());
    screenSaverActive(false);
    EXPECT_EQ(takeEvents(2), QStringList({ "foreground", "active" }));

    // The login manager itself is heard; another program's signal of that name is not.
    prepareForSleep(impostor, true);
    EXPECT_FALSE(application.isPreparingForSleep());
    EXPECT_TRUE(events.isEmpty());
    prepareForSleep(loginManager, true);
    EXPECT_TRUE(application.isPreparingForSleep());
    EXPECT_EQ(takeEvents(1), QStringList({ "background" }));
    prepareForSleep(impostor, false);
    EXPECT_TRUE(application.isPreparingForSleep());
    EXPECT_TRUE(events.isEmpty());
    prepareForSleep(loginManager, false);
    EXPECT_EQ(takeEvents(2), QStringList({ "foreground", "active" }));
    EXPECT_EQ(application.applicationState(), platform::Application::State::Active);
}
