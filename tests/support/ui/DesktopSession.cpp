/*
 * Moves an application between its states by changing real windows, or by emitting Qt's own state
 * signal, and reports whether the expected state came. The constructor shows a window and makes
 * the application follow the windows; minimize() remembers what it hid, and restore() or the
 * destructor brings that back. Waiting runs the event loop in place, so other handlers can run
 * during these calls.
 */
#include "DesktopSession.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtGui/QGuiApplication>

#include <functional>

namespace {

using State = platform::Application::State;

bool waitFor(const std::function<bool()> &predicate)
{
    // Ten seconds at most; each round handles events for up to 20 ms before the predicate is asked
    // again.
    const QDeadlineTimer limit(10000);
    while (!predicate()) {
        if (limit.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace

DesktopSession::DesktopSession(platform::Application *application)
    : m_own(application ? nullptr : std::make_unique<platform::Application>())
    , m_application(application ? application : m_own.get())
{
    if (m_own)
        platform::Application::install(m_own.get());
    m_window.resize(320, 240);
    m_window.show();
    m_application->followWindows();
    waitFor([this] { return m_window.isExposed(); });
}

DesktopSession::~DesktopSession()
{
    for (const QPointer<QWindow> &window : std::as_const(m_minimized))
        if (window)
            window->showNormal();
    if (m_own)
        platform::Application::install(nullptr);
}

bool DesktopSession::minimize()
{
    // Windows hidden or already minimized are passed over, so restore() will not show what the
    // session did not minimize itself.
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible() || window->visibility() == QWindow::Minimized
            || (window->type() != Qt::Window && window->type() != Qt::Dialog))
            continue;
        m_minimized << window;
        window->showMinimized();
    }
    return waitFor([this] { return m_application->applicationState() == State::Background; });
}

bool DesktopSession::restore()
{
    // The list is emptied as it is taken, so the destructor does not restore these windows again.
    // A window deleted meanwhile reads as null.
    for (const QPointer<QWindow> &window : std::exchange(m_minimized, {}))
        if (window)
            window->showNormal();
    m_window.requestActivate();
    return waitFor([this] { return m_application->applicationState() == State::Active; });
}

bool DesktopSession::moveFocusAwayAndBack()
{
    // What Qt reports when another program's window takes the focus and this one takes it back;
    // the offscreen platform has no other program to give the focus to.
    auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!gui)
        return false;
    // The state is read straight after the signal, with no wait, so the application has to react
    // to it directly.
    Q_EMIT gui->applicationStateChanged(Qt::ApplicationInactive);
    if (m_application->applicationState() != State::Inactive)
        return false;
    Q_EMIT gui->applicationStateChanged(Qt::ApplicationActive);
    return m_application->applicationState() == State::Active;
}
