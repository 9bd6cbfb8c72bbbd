#include "Application.h"

#include <QtCore/QAtomicPointer>
#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>

namespace platform {
namespace {

QAtomicPointer<Application> installed;

} // namespace

Application::Application(QObject *parent) : QObject(parent)
{
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::applicationStateChanged, this, &Application::handleApplicationStateChange);
        connect(gui, &QCoreApplication::aboutToQuit, this, &Application::handleAboutToQuit);
    } else if (QCoreApplication::instance()) {
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &Application::handleAboutToQuit);
    }
}

Application::~Application() = default;

Application *Application::shared()
{
    if (Application *application = installed.loadAcquire())
        return application;
    static Application *desktop = [] {
        auto *made = new Application;
        if (QCoreApplication::instance())
            made->moveToThread(QCoreApplication::instance()->thread());
        return made;
    }();
    return desktop;
}

void Application::install(Application *application)
{
    installed.storeRelease(application);
}

Application::BackgroundTaskIdentifier Application::beginBackgroundTask(std::function<void()> expirationHandler)
{
    // The desktop never takes the time away: the handler is never needed.
    (void)expirationHandler;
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

void Application::handleApplicationStateChange(Qt::ApplicationState state)
{
    const State before = applicationState();
    switch (state) {
    case Qt::ApplicationHidden:
    case Qt::ApplicationSuspended:
        if (before != State::Background) {
            setApplicationState(State::Background);
            Q_EMIT didEnterBackground();
        }
        break;
    case Qt::ApplicationInactive:
        setApplicationState(State::Inactive);
        if (before == State::Background)
            Q_EMIT willEnterForeground();
        break;
    case Qt::ApplicationActive:
        if (before == State::Background)
            Q_EMIT willEnterForeground();
        setApplicationState(State::Active);
        if (before != State::Active)
            Q_EMIT didBecomeActive();
        break;
    }
}

void Application::handleAboutToQuit()
{
    Q_EMIT willTerminate();
}

} // namespace platform
