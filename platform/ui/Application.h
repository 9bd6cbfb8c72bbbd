#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QRectF>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class QObject;
class QScreen;

namespace platform::ui {

class AlertView;
class ActionSheet;
class ViewController;
class Window;

// A notification shown to the user at a time, with the application's badge.
struct LocalNotification
{
    QDateTime fireDate;
    QString alertBody;
    QString alertAction;
    QString soundName;
    int applicationIconBadgeNumber = 0;
    QVariantMap userInfo;
};

// Told of what the interface shows; tests record it.
class InterfaceObserver
{
public:
    virtual ~InterfaceObserver() = default;
    virtual void controllerPresented(ViewController * /*presenter*/, ViewController * /*presented*/) { }
    virtual void controllerDismissed(ViewController * /*presented*/) { }
    virtual void alertShown(AlertView *) { }
    virtual void alertDismissed(AlertView *, int /*buttonIndex*/) { }
    virtual void actionSheetShown(ActionSheet *) { }
    virtual void actionSheetDismissed(ActionSheet *, int /*buttonIndex*/) { }
};

// The application object's services to the screens: opening URLs in other programs, local
// notifications and the badge, the idle timer, and the observers of what is shown. The services
// that reach outside the program are replaceable, so tests record them instead.
inline const QString StatusBarOrientationDidChangeNotification
    = QStringLiteral("UIApplicationDidChangeStatusBarOrientationNotification");
inline const QString DeviceOrientationDidChangeNotification
    = QStringLiteral("UIDeviceOrientationDidChangeNotification");

// Sees every touch that begins in a window, before the window finds the touched view. It cannot
// take the touch: the touch goes on to the view under it either way (a popover that closes on a
// touch outside it lets that touch reach what it lands on).
class TouchFilter
{
public:
    virtual ~TouchFilter() = default;
    virtual void touchWillBegin(Window *window, const QPointF &windowPoint) = 0;
};

class Application
{
public:
    static Application &shared();

    using UrlOpener = std::function<bool(const QUrl &)>;
    // Opens the URL with the desktop's handler, or the installed opener.
    bool openURL(const QUrl &url);
    bool canOpenURL(const QUrl &url) const;
    // Null restores the desktop's handler.
    void setUrlOpener(UrlOpener opener, std::function<bool(const QUrl &)> canOpen = {});

    void scheduleLocalNotification(const LocalNotification &notification);
    void presentLocalNotificationNow(const LocalNotification &notification);
    void cancelAllLocalNotifications();
    const std::vector<LocalNotification> &scheduledLocalNotifications() const { return m_scheduled; }
    // Where notifications due now go (default: the desktop's log); tests record them.
    void setNotificationPresenter(std::function<void(const LocalNotification &)> presenter);

    int applicationIconBadgeNumber() const { return m_badge; }
    void setApplicationIconBadgeNumber(int badge) { m_badge = badge; }
    bool isIdleTimerDisabled() const { return m_idleTimerDisabled; }
    void setIdleTimerDisabled(bool v) { m_idleTimerDisabled = v; }

    Window *keyWindow() const;

    // The interface orientation the status bar shows: 1 portrait, 2 upside down, 3 and 4 the two
    // landscape sides. A change is posted as StatusBarOrientationDidChangeNotification.
    int statusBarOrientation() const { return m_statusBarOrientation; }
    void setStatusBarOrientation(int orientation);
    // The status bar's frame in window coordinates: on tablets the top 20 points across the key
    // window (the main screen without one); empty on phones, whose screens have no status bar
    // over them.
    QRectF statusBarFrame() const;

    // How the device is held: 0 unknown, 1 portrait, 2 upside down, 3 landscape left,
    // 4 landscape right, 5 face up, 6 face down; 1 at start. A change is posted as
    // DeviceOrientationDidChangeNotification; then an upright orientation (1 to 4) turns the key
    // window to the interface orientation of the same number when its controllers allow it
    // (Window::rotateToInterfaceOrientation()). Without a key window the status bar follows.
    int deviceOrientation() const { return m_deviceOrientation; }
    void setDeviceOrientation(int orientation);
    // Turns of the screen become turns of the device: a screen that reports its orientation
    // changing (a phone or tablet held another way) sets the device orientation. Only changes are
    // followed, so a desktop monitor never turns the interface. Null stops following.
    void followScreen(QScreen *screen);
    // The device orientation of a screen orientation (0 when it has no upright side).
    static int deviceOrientationForScreenOrientation(int screenOrientation);

    // The orientations (a mask, 1 << orientation) the application allows a window, asked before
    // the window's controllers. Without one installed every orientation is allowed; null removes it.
    using WindowOrientations = std::function<unsigned(Window *)>;
    void setSupportedInterfaceOrientationsForWindow(WindowOrientations orientations)
    {
        m_windowOrientations = std::move(orientations);
    }
    // Whether the application lets the window take the orientation.
    bool allowsInterfaceOrientation(Window *window, int orientation) const
    {
        return !m_windowOrientations || (m_windowOrientations(window) & (1u << orientation));
    }

    void addObserver(InterfaceObserver *observer);
    void removeObserver(InterfaceObserver *observer);
    void notifyPresented(ViewController *presenter, ViewController *presented);
    void notifyDismissed(ViewController *presented);
    void notifyAlertShown(AlertView *alert);
    void notifyAlertDismissed(AlertView *alert, int index);
    void notifyActionSheetShown(ActionSheet *sheet);
    void notifyActionSheetDismissed(ActionSheet *sheet, int index);

    // A filter removed while touches are told is not told any more.
    void addTouchFilter(TouchFilter *filter);
    void removeTouchFilter(TouchFilter *filter);
    // Called by the window for every finger that goes down.
    void notifyTouchWillBegin(Window *window, const QPointF &windowPoint);

private:
    Application() = default;
    ~Application();

    UrlOpener m_opener;
    std::function<bool(const QUrl &)> m_canOpen;
    std::vector<LocalNotification> m_scheduled;
    std::function<void(const LocalNotification &)> m_presenter;
    std::vector<InterfaceObserver *> m_observers;
    std::vector<TouchFilter *> m_touchFilters;
    WindowOrientations m_windowOrientations;
    std::unique_ptr<QObject> m_screenFollower;
    int m_badge = 0;
    int m_statusBarOrientation = 1;
    int m_deviceOrientation = 1;
    bool m_idleTimerDisabled = false;
};

} // namespace platform::ui
