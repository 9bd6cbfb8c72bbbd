#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

class QDBusConnection;
class QSocketNotifier;
class QWindow;

namespace platform {

// The application object: its state, its icon badge, background execution and local
// notifications. On the desktop the badge is only remembered, background time is never cut short
// and there are no local notifications; tests install a recording double.
//
// The lifecycle on a desktop (platform/README.md): the application is in the background while all
// its windows are minimized or hidden, the session is locked (the screen saver is active) or the
// machine is about to sleep, and comes back to the foreground when none of that holds any more.
// In the foreground it is active while one of its windows has the focus, else inactive. Entering
// the background is "did enter background", leaving it "will enter foreground", gaining the focus
// "did become active"; quitting (also by SIGINT or SIGTERM) is "will terminate". The application
// delegate forwards these signals to whoever listens for the lifecycle.
class Application : public QObject
{
    Q_OBJECT
public:
    enum class State { Active, Inactive, Background };
    using BackgroundTaskIdentifier = quint64;
    static constexpr BackgroundTaskIdentifier BackgroundTaskInvalid = 0;
    // How long a sign-in handed to the desktop's browser waits for its callback. Neither the focus
    // nor the background ends it: the person may switch windows while signing in.
    static constexpr std::chrono::minutes BrowserSignInTimeout { 10 };

    explicit Application(QObject *parent = nullptr);
    ~Application() override;

    // The installed application, else the desktop one (made on first use).
    static Application *shared();
    // Installs an application for the whole process; null restores the desktop one. The caller
    // owns it.
    static void install(Application *application);

    // May be read from any thread.
    virtual State applicationState() const { return m_state; }
    // 0 removes the badge. May be called from any thread.
    virtual void setApplicationIconBadgeNumber(qint64 number) { m_badge = number; }
    virtual qint64 applicationIconBadgeNumber() const { return m_badge; }

    // Asks for time to finish work in the background; the handler runs (on any thread) when that
    // time is running out. BackgroundTaskInvalid when none is given.
    virtual BackgroundTaskIdentifier beginBackgroundTask(std::function<void()> expirationHandler);
    virtual void endBackgroundTask(BackgroundTaskIdentifier identifier);

    virtual bool supportsLocalNotifications() const { return false; }
    // Shows a notification at once; the action title may be empty.
    virtual void presentLocalNotificationNow(const QString &alertBody, const QString &alertAction);

    // Keeps the device from sleeping while set. May be called from any thread.
    virtual void setIdleTimerDisabled(bool disabled) { m_idleTimerDisabled = disabled; }
    virtual bool isIdleTimerDisabled() const { return m_idleTimerDisabled; }

    // Whether the device can run the application in the background; no answer when it cannot tell.
    virtual std::optional<bool> isMultitaskingSupported() const { return true; }

    // Follows the desktop: the windows, the session bus's screen saver and the system bus's login
    // manager. The program calls it once on the shared application.
    void followDesktop();
    // The parts of followDesktop(). The windows are the GUI application's top-level windows; the
    // screen saver's ActiveChanged is heard on the session bus and the login manager's
    // PrepareForSleep on the system bus, from any sender.
    void followWindows();
    void followSessionBus(const QDBusConnection &bus);
    void followSystemBus(const QDBusConnection &bus);
    // SIGINT and SIGTERM quit the event loop, as quitting does. Once per process.
    static void quitOnTerminationSignals();

    bool areWindowsHidden() const { return m_backgroundReasons & WindowsHidden; }
    bool isScreenLocked() const { return m_backgroundReasons & ScreenLocked; }
    bool isPreparingForSleep() const { return m_backgroundReasons & PreparingForSleep; }

    // Hears the Qt application's quit and, of a GUI application, its focus state. Made before the
    // Qt application, the shared desktop application does so once that exists.
    void attachToCoreApplication();
    // Connected to the Qt application's focus state when there is a GUI application.
    void handleApplicationStateChange(Qt::ApplicationState state);
    void handleAboutToQuit();

Q_SIGNALS:
    void didEnterBackground();
    void willEnterForeground();
    void didBecomeActive();
    void willTerminate();

protected:
    void setApplicationState(State state) { m_state = state; }

private Q_SLOTS:
    void screenSaverActiveChanged(bool active);
    void prepareForSleep(bool start);

private:
    enum BackgroundReason {
        WindowsHidden = 1,
        ScreenLocked = 2,
        PreparingForSleep = 4,
        // Qt's own hidden or suspended state, on platforms that report one.
        QtHidden = 8,
    };
    void setBackgroundReason(BackgroundReason reason, bool set);
    void updateState();
    void watchWindow(QWindow *window);
    void checkWindows();
    bool eventFilter(QObject *watched, QEvent *event) override;

    int m_backgroundReasons = 0;
    Qt::ApplicationState m_focusState = Qt::ApplicationActive;
    QSet<QWindow *> m_watchedWindows;
    bool m_followingWindows = false;
    bool m_windowCheckQueued = false;
    std::atomic<State> m_state{State::Active};
    std::atomic<qint64> m_badge{0};
    std::atomic<bool> m_idleTimerDisabled{false};
    std::atomic<BackgroundTaskIdentifier> m_lastBackgroundTask{BackgroundTaskInvalid};
};

} // namespace platform
