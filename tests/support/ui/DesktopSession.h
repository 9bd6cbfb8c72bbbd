#pragma once

#include "platform/Application.h"

#include <QtGui/QWindow>

// A desktop application installed for a test and followed through a window of its own, so that
// the life cycle comes from what the desktop reports: minimizing the window sends the application
// to the background, restoring and activating it brings it back. Main thread only.
class DesktopSession
{
public:
    DesktopSession();
    ~DesktopSession();
    DesktopSession(const DesktopSession &) = delete;
    DesktopSession &operator=(const DesktopSession &) = delete;

    platform::Application &application() { return m_application; }
    QWindow &window() { return m_window; }

    // Each waits until the application has reached the state; false when it did not.
    bool minimize();
    bool restore();
    // The focus goes to another program and comes back.
    bool moveFocusAwayAndBack();

private:
    platform::Application m_application;
    QWindow m_window;
};
