#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include <atomic>
#include <functional>
#include <optional>

namespace platform {

// The application object: its state, its icon badge, background execution and local
// notifications. On the desktop the badge is only remembered, background time is never cut short
// and there are no local notifications; tests install a recording double.
//
// Qt's application states become the lifecycle events: hidden or suspended is "did enter
// background", leaving that for inactive or active is "will enter foreground", and active is
// "did become active"; quitting is "will terminate". The application delegate forwards these
// signals to whoever listens for the lifecycle.
class Application : public QObject
{
    Q_OBJECT
public:
    enum class State { Active, Inactive, Background };
    using BackgroundTaskIdentifier = quint64;
    static constexpr BackgroundTaskIdentifier BackgroundTaskInvalid = 0;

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

    // Connected to the Qt application's state when there is a GUI application; tests call it.
    void handleApplicationStateChange(Qt::ApplicationState state);
    void handleAboutToQuit();

Q_SIGNALS:
    void didEnterBackground();
    void willEnterForeground();
    void didBecomeActive();
    void willTerminate();

protected:
    void setApplicationState(State state) { m_state = state; }

private:
    std::atomic<State> m_state{State::Active};
    std::atomic<qint64> m_badge{0};
    std::atomic<bool> m_idleTimerDisabled{false};
    std::atomic<BackgroundTaskIdentifier> m_lastBackgroundTask{BackgroundTaskInvalid};
};

} // namespace platform
