#pragma once

#include "platform/Application.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtGui/QWindow>

#include <memory>

// The life cycle of an application driven as a desktop drives it, for a test: the application
// (the given one, else one installed for the session's length) follows the windows, and the
// session minimizes and restores them, or moves the focus away and back. Main thread only.
class DesktopSession
{
public:
    explicit DesktopSession(platform::Application *application = nullptr);
    ~DesktopSession();
    DesktopSession(const DesktopSession &) = delete;
    DesktopSession &operator=(const DesktopSession &) = delete;

    platform::Application &application() { return *m_application; }
    // A window of the application's own, shown while the session lasts.
    QWindow &window() { return m_window; }

    // Each waits until the application has reached the state; false when it did not.
    // Minimizes every window of the application on screen.
    bool minimize();
    // Restores the windows minimized, and gives this one the focus.
    bool restore();
    // The focus goes to another program and comes back.
    bool moveFocusAwayAndBack();

private:
    std::unique_ptr<platform::Application> m_own;
    platform::Application *m_application;
    QWindow m_window;
    QList<QPointer<QWindow>> m_minimized;
};
