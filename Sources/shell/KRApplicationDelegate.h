#pragma once

#include "platform/Application.h"
#include "platform/ui/Window.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

#include <exception>

// The work the application does before any screen and around its lifecycle: broken pipes
// ignored, uncaught exceptions reported, the analytics tracker started, the crash marker kept,
// the bundle's default settings registered; lifecycle events handed to the background task
// manager; rotations reported; orientations answered per window; URLs from other programs
// handed to the router. It makes no window: the program's entry gives it one.
class KRApplicationDelegate : public QObject
{
    Q_OBJECT

public:
    // NO while the application runs in the foreground, YES once it went to the background or
    // began to terminate; a launch that finds NO reports the previous run as a crash.
    static inline const QString DidBecameInactiveKey = QStringLiteral("KRApplicationDidBecameInactiveKey");
    static constexpr double DispatchPeriod = 10.0;

    // Listens to the application's lifecycle signals and to the status bar's rotations.
    explicit KRApplicationDelegate(platform::Application *application = nullptr, QObject *parent = nullptr);
    ~KRApplicationDelegate() override;

    // The application's window; the delegate owns it.
    platform::ui::Window *window() const { return m_window.data(); }
    void setWindow(platform::ui::Window *window);

    // Launch work; the options are not used. Always true.
    bool applicationDidFinishLaunchingWithOptions(const QVariantMap &options = {});
    // What the URL router answers; the annotation is not used.
    bool applicationOpenURL(const QUrl &url, const QString &sourceApplication, const QVariant &annotation = {});
    void applicationDidBecomeActive(platform::Application *application);
    void applicationDidEnterBackground(platform::Application *application);
    void applicationWillEnterForeground(platform::Application *application);
    // Marks the run as ended and writes the defaults at once; hands the termination on only while
    // the application is in the background; tells the notification centre's observers.
    void applicationWillTerminate(platform::Application *application);
    // Reports the device's orientation (not the status bar's) to analytics.
    void applicationDidChangeStatusBarOrientation(int oldStatusBarOrientation);
    // An orientation mask (1 << orientation); the windows ask it before they turn.
    unsigned applicationSupportedInterfaceOrientationsForWindow(platform::ui::Window *window) const;

    // "Landscape" for the two landscape orientations (3, 4), else "Portrait".
    static QString orientationLabel(int deviceOrientation);
    // Reports an exception nothing caught as a "Crash" event named after its type, with its text.
    static void reportUncaughtException(std::exception_ptr exception);
    // Reports the exception that ends the process, then lets the process end as it would have.
    static void installUncaughtExceptionHandler();

private:
    QPointer<platform::Application> m_application;
    QPointer<platform::ui::Window> m_window;
};
