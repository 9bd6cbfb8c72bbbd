#pragma once

#include <QtCore/QFuture>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <memory>

namespace platform {
class Application;
class OpenURLChannel;
}
namespace platform::ui {
class Window;
}

class KRApplicationDelegate;
class KRRootViewController;

// The program's start once the application object exists: the delegate's launch work, then the
// window with the root controller (what the main interface file makes), made key and shown. The
// caller turns the event loop; quitting it is the application's termination.
class KRApplicationMain
{
public:
    explicit KRApplicationMain(platform::Application *application = nullptr);
    ~KRApplicationMain();
    KRApplicationMain(const KRApplicationMain &) = delete;
    KRApplicationMain &operator=(const KRApplicationMain &) = delete;

    void launch();

    KRApplicationDelegate &delegate() const { return *m_delegate; }

    // A URL another program hands over, routed by the delegate; false with the reason (asked
    // before routing, while it still holds) when it was refused.
    bool openURL(const QUrl &url, QString *refusalReason = nullptr);
    // Listens for the URLs a second start of the program hands over, each opened as above and a
    // refusal told to the reporter. False with the reason when no channel can be opened.
    using RefusalReporter = std::function<void(const QUrl &url, const QString &reason)>;
    bool listenForOpenedURLs(RefusalReporter reporter, QString *error = nullptr);
    platform::ui::Window *window() const;
    KRRootViewController *rootViewController() const;

    // The device's home screen alone in the window, with the device's default look installed and
    // nothing started: what a screenshot of the home screen shows.
    static void showHomeScreen(platform::ui::Window &window);
    // The device's first-launch welcome flow alone in the window, as the root controller builds it,
    // with nothing reset or started: what a screenshot of the welcome flow shows.
    static void showWelcomeScreen(platform::ui::Window &window);

    // Loads the TLS library and makes its default configuration on a worker thread, so that the
    // first request does not wait for them (done at launch). The future ends once they stand.
    static QFuture<void> prepareTLSInBackground();

private:
    std::unique_ptr<KRApplicationDelegate> m_delegate;
    // Ends before the delegate it hands URLs to.
    std::unique_ptr<platform::OpenURLChannel> m_openURLChannel;
};
