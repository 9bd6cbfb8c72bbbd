/*
 * Folds window visibility, screen lock, sleep and Qt's own state into one application state and
 * announces its changes as lifecycle signals. Each source sets or clears its bit through
 * setBackgroundReason(), and updateState() derives the state from those bits and the last focus
 * state. The shared desktop object can exist before the Qt application and is then attached by a
 * start-up routine. SIGINT and SIGTERM reach the event loop through a socket pair and end as an
 * ordinary quit, which detaches the window tracking before willTerminate is sent.
 */
#include "Application.h"

#include <QtCore/QAtomicPointer>
#include <QtCore/QCoreApplication>
#include <QtCore/QSocketNotifier>
#include <QtDBus/QDBusConnection>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {
namespace {

// Null means that shared() answers with the desktop application. The release store in install()
// pairs with the acquire load in shared(), so another thread sees the object fully built.
QAtomicPointer<Application> installed;

// The screen savers' and the login manager's names, and the signals the application hears.
const QString screenSaverServices[] = { QStringLiteral("org.freedesktop.ScreenSaver"),
    QStringLiteral("org.gnome.ScreenSaver") };
const QString loginManagerService = QStringLiteral("org.freedesktop.login1");
const QString loginManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString loginManagerInterface = QStringLiteral("org.freedesktop.login1.Manager");

// The application's own windows: not menus, tool tips and the like, which come and go with them.
bool isApplicationWindow(const QWindow *window)
{
    if (!window || window->parent())
        return false;
    const Qt::WindowType type = window->type();
    return type == Qt::Window || type == Qt::Dialog;
}

// Either report of being minimized is enough to count as off screen. A window merely covered by
// others still counts as on screen.
bool isOnScreen(const QWindow *window)
{
    return window->isVisible() && window->visibility() != QWindow::Minimized
        && !(window->windowStates() & Qt::WindowMinimized);
}

// The signal handler writes to end 1 and the event loop reads from end 0. It is global because a
// signal handler receives no context of its own.
int terminationSignalPipe[2] = { -1, -1 };

void writeTerminationSignal(int signal)
{
    const char byte = char(signal);
    // Nothing else is safe here; a full pipe already holds a pending quit.
    [[maybe_unused]] const ssize_t written = ::write(terminationSignalPipe[1], &byte, 1);
}

} // namespace

Application::Application(QObject *parent) : QObject(parent)
{
    attachToCoreApplication();
}

Application::~Application() = default;

void Application::attachToCoreApplication()
{
    // Without a Qt application this does nothing and may be called again later; the unique
    // connections keep repeated calls from doubling the handlers.
    QCoreApplication *core = QCoreApplication::instance();
    if (!core)
        return;
    if (auto *gui = qobject_cast<QGuiApplication *>(core))
        connect(gui, &QGuiApplication::applicationStateChanged, this, &Application::handleApplicationStateChange,
            Qt::UniqueConnection);
    connect(core, &QCoreApplication::aboutToQuit, this, &Application::handleAboutToQuit, Qt::UniqueConnection);
}

namespace {

// Holds the desktop object for the start-up routine, which takes no arguments. Asking shared()
// there could return an installed application instead.
Application *&desktopApplication()
{
    static Application *desktop = nullptr;
    return desktop;
}

// The desktop application may be made before the Qt application (a static asks for it early); it
// hears that one's quit and focus once it exists, on its thread.
void attachDesktopApplication()
{
    if (Application *desktop = desktopApplication()) {
        desktop->moveToThread(QCoreApplication::instance()->thread());
        desktop->attachToCoreApplication();
    }
}

} // namespace

Application *Application::shared()
{
    if (Application *application = installed.loadAcquire())
        return application;
    static Application *desktop = [] {
        auto *made = new Application;
        desktopApplication() = made;
        if (QCoreApplication::instance())
            made->moveToThread(QCoreApplication::instance()->thread());
        else
            qAddPreRoutine(attachDesktopApplication);
        return made;
    }();
    return desktop;
}

void Application::install(Application *application)
{
    // The pointer is only stored, so the owner must install another one or null before destroying
    // the object.
    installed.storeRelease(application);
}

Application::BackgroundTaskIdentifier Application::beginBackgroundTask(std::function<void()> expirationHandler)
{
    // The desktop never takes the time away: the handler is never needed.
    (void)expirationHandler;
    // Counting up first makes the first identifier 1, distinct from BackgroundTaskInvalid (0); the
    // atomic counter gives concurrent callers different numbers.
    return ++m_lastBackgroundTask;
}

void Application::endBackgroundTask(BackgroundTaskIdentifier identifier)
{
    (void)identifier;
}

void Application::presentLocalNotificationNow(const QString &alertBody, const QString &alertAction)
{
    (void)alertBody;
    (void)alertAction;
}

// The desktop ---------------------------------------------------------------------------------------

void Application::followDesktop()
{
    followWindows();
    followSessionBus(QDBusConnection::sessionBus());
    followSystemBus(QDBusConnection::systemBus());
}

void Application::followWindows()
{
    auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!gui || m_followingWindows)
        return;
    // Set only once a GUI application is found, so a call made too early can be repeated; later
    // calls return above.
    m_followingWindows = true;
    // A window joins when it is first shown.
    gui->installEventFilter(this);
    // Windows already on screen have had their Show event, so the filter alone would miss them.
    for (QWindow *window : QGuiApplication::topLevelWindows())
        if (window->isVisible())
            watchWindow(window);
    checkWindows();
}

void Application::followSessionBus(const QDBusConnection &bus)
{
    if (!bus.isConnected())
        return;
    // Only the screen saver that owns the name is heard, whatever path it signals on.
    for (const QString &service : screenSaverServices)
        QDBusConnection(bus).connect(service, QString(), service, QStringLiteral("ActiveChanged"), this,
            SLOT(screenSaverActiveChanged(bool)));
}

void Application::followSystemBus(const QDBusConnection &bus)
{
    if (!bus.isConnected())
        return;
    // connect() is not const, so it is called on a copy, which refers to the same bus connection.
    // The string-based SLOT needs prepareForSleep(bool) to stay a declared slot with this
    // signature.
    QDBusConnection(bus).connect(loginManagerService, loginManagerPath, loginManagerInterface,
        QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
}

void Application::quitOnTerminationSignals()
{
    // The initializer runs once, and its outcome stays even when it is null. The first call must
    // therefore come after the Qt application is made.
    static QSocketNotifier *notifier = [] () -> QSocketNotifier * {
        QCoreApplication *application = QCoreApplication::instance();
        if (!application || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, terminationSignalPipe) != 0)
            return nullptr;
        auto *made = new QSocketNotifier(terminationSignalPipe[0], QSocketNotifier::Read, application);
        QObject::connect(made, &QSocketNotifier::activated, application, [] {
            char bytes[16];
            // Empties the socket so the notifier does not fire again for the same bytes; being
            // non-blocking, read() fails once nothing is left and ends the loop. Several signals
            // may thus lead to one quit.
            while (::read(terminationSignalPipe[0], bytes, sizeof bytes) > 0) { }
            // Quitting runs the termination as a quit from the user interface does.
            QCoreApplication::quit();
        });
        // The handlers go in last, when both socket ends and the notifier exist; earlier, a signal
        // would be written to descriptor -1 and lost.
        struct sigaction action = {};
        action.sa_handler = writeTerminationSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
        return made;
    }();
    (void)notifier;
}

void Application::screenSaverActiveChanged(bool active)
{
    setBackgroundReason(ScreenLocked, active);
}

void Application::prepareForSleep(bool start)
{
    // The login manager sends true before the machine sleeps and false after it wakes, so one bit
    // is set and then cleared.
    setBackgroundReason(PreparingForSleep, start);
}

void Application::watchWindow(QWindow *window)
{
    if (!isApplicationWindow(window) || m_watchedWindows.contains(window))
        return;
    m_watchedWindows.insert(window);
    connect(window, &QWindow::visibilityChanged, this, &Application::checkWindows);
    connect(window, &QWindow::windowStateChanged, this, &Application::checkWindows);
    // When destroyed is sent, the QWindow part is already gone and the pointer serves only as a
    // key. It must leave the set before checkWindows(), which calls into every window still there.
    connect(window, &QObject::destroyed, this, [this, window] {
        m_watchedWindows.remove(window);
        checkWindows();
    });
}

bool Application::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sits on the application and so sees events of its other objects too. It only
    // observes: the event goes on to its receiver.
    if (event->type() == QEvent::Show && watched->isWindowType()) {
        auto *window = static_cast<QWindow *>(watched);
        if (!m_watchedWindows.contains(window)) {
            watchWindow(window);
            checkWindows();
        }
    }
    return QObject::eventFilter(watched, event);
}

void Application::checkWindows()
{
    // No window shown yet, or none left: nothing of the application can be hidden.
    bool hidden = !m_watchedWindows.isEmpty();
    // One window on screen is enough to stay in the foreground. A window that was closed but not
    // destroyed stays in the set, so hiding the last one sets WindowsHidden.
    for (const QWindow *window : std::as_const(m_watchedWindows))
        if (isOnScreen(window))
            hidden = false;
    setBackgroundReason(WindowsHidden, hidden);
}

// The state ---------------------------------------------------------------------------------------

void Application::setBackgroundReason(BackgroundReason reason, bool set)
{
    const int before = m_backgroundReasons;
    // With the windows hidden (1), locking the screen gives 3 and unlocking gives 1 again: the
    // application stays in the background and no signal is sent.
    m_backgroundReasons = set ? (before | reason) : (before & ~reason);
    if (m_backgroundReasons != before)
        updateState();
}

void Application::handleApplicationStateChange(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationHidden:
    case Qt::ApplicationSuspended:
        setBackgroundReason(QtHidden, true);
        return;
    case Qt::ApplicationInactive:
    case Qt::ApplicationActive:
        m_focusState = state;
        // Clearing the bit runs updateState() by itself. When it was not set,
        // setBackgroundReason() would see no change and the new focus state would go unnoticed.
        if (m_backgroundReasons & QtHidden)
            setBackgroundReason(QtHidden, false);
        else
            updateState();
        return;
    }
}

void Application::updateState()
{
    const State before = applicationState();
    if (m_backgroundReasons) {
        // A further reason while already in the background sends nothing. The state changes before
        // the signal, so listeners read Background.
        if (before != State::Background) {
            setApplicationState(State::Background);
            Q_EMIT didEnterBackground();
        }
        return;
    }
    const State after = m_focusState == Qt::ApplicationActive ? State::Active : State::Inactive;
    // Returning with the focus, listeners of willEnterForeground still read Background, and Active
    // is set just before didBecomeActive. Returning without it, they already read Inactive and no
    // second signal follows.
    if (before == State::Background) {
        if (after == State::Inactive)
            setApplicationState(State::Inactive);
        Q_EMIT willEnterForeground();
    }
    setApplicationState(after);
    if (after == State::Active && before != State::Active)
        Q_EMIT didBecomeActive();
}

void Application::handleAboutToQuit()
{
    // From here on the windows close and the focus goes with the run: no trip to the background
    // and back (which would restart work at the very end) follows the termination.
    if (QCoreApplication *core = QCoreApplication::instance()) {
        core->removeEventFilter(this);
        if (auto *gui = qobject_cast<QGuiApplication *>(core))
            disconnect(gui, &QGuiApplication::applicationStateChanged, this, &Application::handleApplicationStateChange);
    }
    // This drops the destroyed handlers as well, so windows deleted during shutdown no longer call
    // back. Clearing the set directly skips checkWindows() and leaves the state as it was for the
    // listeners of willTerminate.
    for (QWindow *window : std::as_const(m_watchedWindows))
        disconnect(window, nullptr, this, nullptr);
    m_watchedWindows.clear();
    Q_EMIT willTerminate();
}

} // namespace platform
