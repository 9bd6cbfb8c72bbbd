#pragma once

#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <memory>

namespace platform::ui {
class Window;
}

// What the application and the screen previews' program do alike to start their window and to
// draw it into a file.
class ProgramRun
{
public:
    // Ends the run's leftovers while the application still stands: background work finishes (the
    // main thread keeps turning, as such work may wait for it), objects handed to deleteLater() are
    // deleted, then work still queued is dropped unrun. Left to the application's own teardown,
    // queued work holding screens destroys widgets too late.
    struct Leftovers
    {
        ~Leftovers();
    };

    // A shown screen is a demonstration: what it stores (settings, caches, made-up files) goes to a
    // private folder of its own, removed when the run ends, never to the user's. Called before the
    // application object is made.
    static std::unique_ptr<QTemporaryDir> usePrivateHome();
    // The variables usePrivateHome() set back to what they were before its first call: a private
    // home made after it sits where that of a program of its own would, not inside the last one.
    static void leavePrivateHome();
    // The device of the idiom, the application's font and, for a screenshot, no animations and no
    // map tiles from the network. Called once the application object stands.
    static void setUp(bool tablet, bool screenshot);
    // Draws the window into a PNG file; says on the error output when it cannot.
    static bool saveScreenshot(platform::ui::Window &window, const QString &path);
};
