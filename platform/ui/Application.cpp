/*
 * Holds the program-wide services behind one shared object: opening URLs, local notifications and
 * the badge, status bar and device orientation, and the lists of observers and touch filters. URL
 * opening and notification display go to an installed function when there is one and to a default
 * otherwise. A screen turn runs from followScreen() through setDeviceOrientation(), which posts
 * the change and then turns the key window, or the status bar if there is none. Observers and
 * filters are held as plain pointers without ownership, so they must remove themselves before they
 * are destroyed.
 */
#include "Application.h"

#include "Window.h"

#include "platform/Device.h"
#include "platform/NotificationCenter.h"
#include "platform/URLSchemeHandlers.h"

#include <QtGui/QDesktopServices>
#include <QtGui/QScreen>

namespace platform::ui {

Application &Application::shared()
{
    // Created on the first call and kept until the program exits.
    static Application application;
    return application;
}

// Defined here and not in the header, which only forward-declares QObject: deleting
// m_screenFollower needs the complete type.
Application::~Application() = default;

bool Application::openURL(const QUrl &url)
{
    // A relative address such as "page.html" is a valid QUrl without a scheme; it is refused here
    // before the opener or the desktop is asked.
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    if (m_opener)
        return m_opener(url);
    return QDesktopServices::openUrl(url);
}

// Answers without opening anything. An installed canOpen function decides alone; if just an opener
// was installed, the desktop rules below still apply.
bool Application::canOpenURL(const QUrl &url) const
{
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    if (m_canOpen)
        return m_canOpen(url);
    const QString scheme = url.scheme().toLower();
    // These common schemes are taken as openable without asking the desktop.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto")
        || scheme == QLatin1String("file"))
        return true;
    // Another program's scheme: whether the desktop names a handler for it.
    return desktopHandlesURLScheme(scheme);
}

// Replaces both functions together, so passing an opener alone also drops an earlier canOpen.
void Application::setUrlOpener(UrlOpener opener, std::function<bool(const QUrl &)> canOpen)
{
    m_opener = std::move(opener);
    m_canOpen = std::move(canOpen);
}

// Appends a copy in call order; the same notification scheduled twice is kept twice.
void Application::scheduleLocalNotification(const LocalNotification &notification)
{
    m_scheduled.push_back(notification);
}

void Application::presentLocalNotificationNow(const LocalNotification &notification)
{
    if (m_presenter)
        m_presenter(notification);
    else
        qInfo("%s", qPrintable(notification.alertBody));
    // 0 means the notification carries no badge and leaves the current number alone; clearing the
    // badge takes setApplicationIconBadgeNumber(0).
    if (notification.applicationIconBadgeNumber)
        m_badge = notification.applicationIconBadgeNumber;
}

void Application::cancelAllLocalNotifications()
{
    m_scheduled.clear();
}

void Application::setNotificationPresenter(std::function<void(const LocalNotification &)> presenter)
{
    m_presenter = std::move(presenter);
}

Window *Application::keyWindow() const
{
    return Window::keyWindow();
}

void Application::setStatusBarOrientation(int orientation)
{
    if (orientation == m_statusBarOrientation)
        return;
    // Stored before posting, so a receiver that reads statusBarOrientation() gets the new value.
    // Setting the same value again posts nothing.
    m_statusBarOrientation = orientation;
    NotificationCenter::defaultCenter().postNotificationName(StatusBarOrientationDidChangeNotification, this);
}

QRectF Application::statusBarFrame() const
{
    // Phone screens take the whole window: their bars start at its top, with no status bar over
    // them.
    if (Device::current().userInterfaceIdiom() != Device::UserInterfaceIdiom::Pad)
        return QRectF();
    if (Window *window = keyWindow())
        return QRectF(0, 0, window->bounds().width(), 20);
    return QRectF(0, 0, Device::current().mainScreenSize().width(), 20);
}

// Ignores values outside 0 to 6 and repeats of the current one. Laying the device face up (5) is
// stored and posted but leaves the interface as it is; 3 is posted and then turns the interface as
// well.
void Application::setDeviceOrientation(int orientation)
{
    if (orientation < 0 || orientation > 6 || orientation == m_deviceOrientation)
        return;
    m_deviceOrientation = orientation;
    NotificationCenter::defaultCenter().postNotificationName(DeviceOrientationDidChangeNotification, this);
    if (orientation < 1 || orientation > 4)
        return;
    // Looked up after the notification was posted, so a key window changed by a receiver is the
    // one turned.
    if (Window *window = keyWindow())
        window->rotateToInterfaceOrientation(orientation);
    else
        setStatusBarOrientation(orientation);
}

// Translates Qt's flag values, which are numbered differently: Qt's landscape is 2 but the result
// is 3. PrimaryOrientation, or a value that is no single orientation, gives 0.
int Application::deviceOrientationForScreenOrientation(int screenOrientation)
{
    switch (static_cast<Qt::ScreenOrientation>(screenOrientation)) {
    case Qt::PortraitOrientation:
        return 1;
    case Qt::InvertedPortraitOrientation:
        return 2;
    case Qt::LandscapeOrientation:
        return 3;
    case Qt::InvertedLandscapeOrientation:
        return 4;
    case Qt::PrimaryOrientation:
        break;
    }
    return 0;
}

void Application::followScreen(QScreen *screen)
{
    // Dropping the context object ends the previous screen's connection.
    m_screenFollower.reset();
    if (!screen)
        return;
    // An empty QObject that serves as the connection's context: Qt disconnects the lambda when it
    // is destroyed.
    m_screenFollower = std::make_unique<QObject>();
    QObject::connect(
        screen, &QScreen::orientationChanged, m_screenFollower.get(), [this](Qt::ScreenOrientation orientation) {
            // 0 means no upright side and is skipped, so the last known device orientation stays.
            if (const int device = deviceOrientationForScreenOrientation(orientation))
                setDeviceOrientation(device);
        });
}

// Null and an observer already in the list are ignored, so each is told once per event and a
// single removeObserver() is enough.
void Application::addObserver(InterfaceObserver *observer)
{
    if (observer && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void Application::removeObserver(InterfaceObserver *observer)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

// Follows the same rules as addObserver(); filters are asked in the order they were added.
void Application::addTouchFilter(TouchFilter *filter)
{
    if (filter && std::find(m_touchFilters.begin(), m_touchFilters.end(), filter) == m_touchFilters.end())
        m_touchFilters.push_back(filter);
}

void Application::removeTouchFilter(TouchFilter *filter)
{
    m_touchFilters.erase(std::remove(m_touchFilters.begin(), m_touchFilters.end(), filter), m_touchFilters.end());
}

// Walks a copy of the list, so filters can be added or removed during the calls without upsetting
// the loop. One added meanwhile is first asked at the next touch.
void Application::notifyTouchWillBegin(Window *window, const QPointF &windowPoint)
{
    // A filter may close what another filter belongs to: each is asked only while still installed.
    for (TouchFilter *filter : std::vector<TouchFilter *>(m_touchFilters)) {
        if (std::find(m_touchFilters.begin(), m_touchFilters.end(), filter) != m_touchFilters.end())
            filter->touchWillBegin(window, windowPoint);
    }
}

// Makes one call on each observer, in the order added. The loop runs over a copy, so an observer
// added during the calls first hears of the next event. The expansion ends with its own semicolon,
// which is why the uses below have none.
#define ORVIO_NOTIFY(call)                                                                                             \
    for (InterfaceObserver * observer : std::vector<InterfaceObserver *>(m_observers))                                 \
        observer->call;

void Application::notifyPresented(ViewController *presenter, ViewController *presented)
{
    ORVIO_NOTIFY(controllerPresented(presenter, presented))
}
void Application::notifyDismissed(ViewController *presented)
{
    ORVIO_NOTIFY(controllerDismissed(presented))
}
void Application::notifyAlertShown(AlertView *alert)
{
    ORVIO_NOTIFY(alertShown(alert))
}
void Application::notifyAlertDismissed(AlertView *alert, int index)
{
    ORVIO_NOTIFY(alertDismissed(alert, index))
}
void Application::notifyActionSheetShown(ActionSheet *sheet)
{
    ORVIO_NOTIFY(actionSheetShown(sheet))
}
void Application::notifyActionSheetDismissed(ActionSheet *sheet, int index)
{
    ORVIO_NOTIFY(actionSheetDismissed(sheet, index))
}

#undef ORVIO_NOTIFY

} // namespace platform::ui
