#include "KRApplicationDelegate.h"

#include "Sources/settings/KRGANTracker.h"
#include "Spoolcraft/PrintService/core/GBPrintingEnvironment.h"
#include "Spoolcraft/PrintService/core/KRPrinterSearchCriteriaManager.h"
#include "foundation/GBSystemVersion.h"
#include "foundation/KRGATracker.h"
#include "foundation/MPBackgroundTaskManager.h"
#include "foundation/UIApplicationAdditions.h"
#include "platform/Application.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include "Sources/settings/KRAppServicesBinding.h"

#include <csignal>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace {

std::terminate_handler previousTerminateHandler = nullptr;

[[noreturn]] void reportUncaughtAndTerminate()
{
    if (std::exception_ptr exception = std::current_exception())
        KRApplicationDelegate::reportUncaughtException(exception);
    if (previousTerminateHandler)
        previousTerminateHandler();
    std::abort();
}

QString demangledExceptionTypeName(const std::type_info *type)
{
    if (!type)
        return QStringLiteral("unknown");
    int status = 0;
    char *name = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    const QString result = QString::fromLatin1(status == 0 && name ? name : type->name());
    std::free(name);
    return result;
}

bool delegateRunsOnTablet()
{
    return platform::Device::current().userInterfaceIdiom() == platform::Device::UserInterfaceIdiom::Pad;
}

} // namespace

KRApplicationDelegate::KRApplicationDelegate(platform::Application *application, QObject *parent)
    : QObject(parent)
    , m_application(application ? application : platform::Application::shared())
{
    platform::Application *app = m_application.data();
    connect(app, &platform::Application::didBecomeActive, this, [this] { applicationDidBecomeActive(m_application); });
    connect(app, &platform::Application::didEnterBackground, this,
        [this] { applicationDidEnterBackground(m_application); });
    connect(app, &platform::Application::willEnterForeground, this,
        [this] { applicationWillEnterForeground(m_application); });
    connect(app, &platform::Application::willTerminate, this, [this] { applicationWillTerminate(m_application); });
    platform::NotificationCenter::defaultCenter().addObserver(
        this, platform::ui::StatusBarOrientationDidChangeNotification, [this](const platform::Notification &) {
            // Posted on the main thread by the status bar; this object lives there.
            applicationDidChangeStatusBarOrientation(platform::ui::Application::shared().statusBarOrientation());
        });
    // The windows ask the application which orientations they may take.
    platform::ui::Application::shared().setSupportedInterfaceOrientationsForWindow(
        [this](platform::ui::Window *window) { return applicationSupportedInterfaceOrientationsForWindow(window); });
}

KRApplicationDelegate::~KRApplicationDelegate()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    platform::ui::Application::shared().setSupportedInterfaceOrientationsForWindow(nullptr);
    delete m_window.data();
}

void KRApplicationDelegate::setWindow(platform::ui::Window *window)
{
    if (window == m_window)
        return;
    delete m_window.data();
    m_window = window;
}

bool KRApplicationDelegate::applicationDidFinishLaunchingWithOptions(const QVariantMap &)
{
    std::signal(SIGPIPE, SIG_IGN);
    installUncaughtExceptionHandler();

    // The analytics service, unless one is already behind the facade.
    if (!KRGATracker::backend())
        KRGANTracker::install();
    // The bundle's default settings come first: the analytics property identifiers are among them.
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    if (const auto registered = platform::Bundle::main().propertyListForResource(QStringLiteral("Defaults")))
        defaults.registerDefaults(registered->toMap());

    if (KRGATracker::isTrackingEnabled()) {
        KRGATracker::startTrackerWithAccountID(KRGANTracker::propertyIdentifierForCurrentDevice(), DispatchPeriod);
        const QVariant marker = defaults.objectForKey(DidBecameInactiveKey);
        // No marker: the first launch after installation.
        if (marker.isValid() && !marker.toBool())
            KRGATracker::trackEventWithCategory(QStringLiteral("Crash"), QStringLiteral("Crash"));
        UIApplicationAdditions::setupGANConnectionTypeCustomVariable();
    }
    defaults.setBool(false, DidBecameInactiveKey);
    return true;
}

bool KRApplicationDelegate::applicationOpenURL(const QUrl &url, const QString &sourceApplication, const QVariant &)
{
    return KRAppServicesBinding::handleURL(url, sourceApplication);
}

void KRApplicationDelegate::applicationDidBecomeActive(platform::Application *application)
{
    UIApplicationAdditions::setupGANConnectionTypeCustomVariable();
    if (MPBackgroundTaskManager *manager = MPBackgroundTaskManager::sharedManager())
        manager->applicationDidBecomeActive(application);
}

void KRApplicationDelegate::applicationDidEnterBackground(platform::Application *application)
{
    platform::UserDefaults::standard().setBool(true, DidBecameInactiveKey);
    if (MPBackgroundTaskManager *manager = MPBackgroundTaskManager::sharedManager())
        manager->applicationDidEnterBackground(application);
}

void KRApplicationDelegate::applicationWillEnterForeground(platform::Application *application)
{
    platform::UserDefaults::standard().setBool(false, DidBecameInactiveKey);
    if (MPBackgroundTaskManager *manager = MPBackgroundTaskManager::sharedManager())
        manager->applicationWillEnterForeground(application);
}

void KRApplicationDelegate::applicationWillTerminate(platform::Application *application)
{
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.setBool(true, DidBecameInactiveKey);
    defaults.synchronize();
    // Tasks that kept the application alive in the background end their work; a termination in
    // the foreground is not theirs to hear.
    if (MPBackgroundTaskManager *manager = MPBackgroundTaskManager::sharedManager())
        if (manager->isInBackground())
            manager->applicationWillTerminate(application);
    // Observers of the termination clean up: the renderings under way end, the printer search's
    // cache and the hand-over copies go.
    platform::NotificationCenter::defaultCenter().postNotificationName(
        KRPrinterSearchCriteriaManager::WillTerminateNotification, application);
    // Then this run's printing folder (spools, copies of what was printed), which the renderings
    // may write into until they end, at every quit, not only at one from the background. Only
    // this run's: another run's, a screenshot's beside this one, stays.
    GBPrintingEnvironment::environment().cleanupResources();
}

QString KRApplicationDelegate::orientationLabel(int deviceOrientation)
{
    return deviceOrientation == 3 || deviceOrientation == 4 ? QStringLiteral("Landscape") : QStringLiteral("Portrait");
}

void KRApplicationDelegate::applicationDidChangeStatusBarOrientation(int)
{
    // How the device is held, not how the status bar turned: face up is upright for this report.
    KRGATracker::trackEventWithCategory(QStringLiteral("App"), QStringLiteral("Orientation"),
        orientationLabel(platform::ui::Application::shared().deviceOrientation()));
}

unsigned KRApplicationDelegate::applicationSupportedInterfaceOrientationsForWindow(platform::ui::Window *window) const
{
    const auto rootOrientations = [this]() -> unsigned {
        platform::ui::ViewController *root = m_window ? m_window->rootViewController() : nullptr;
        return root ? root->supportedInterfaceOrientations() : 0;
    };
    if (delegateRunsOnTablet())
        return rootOrientations();
    if (GBSystemVersion::version() < 80000)
        return 0;
    // Windows the platform or a presented screen makes follow the screens; the application's own
    // never rotates on a phone.
    return window == m_window.data() ? 0 : rootOrientations();
}

void KRApplicationDelegate::reportUncaughtException(std::exception_ptr exception)
{
    if (!exception)
        return;
    QString name;
    QString reason;
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception &caught) {
        name = demangledExceptionTypeName(&typeid(caught));
        reason = QString::fromLocal8Bit(caught.what());
    } catch (...) {
        name = demangledExceptionTypeName(abi::__cxa_current_exception_type());
    }
    KRGATracker::trackEventWithCategory(QStringLiteral("Crash"), name, reason);
}

void KRApplicationDelegate::installUncaughtExceptionHandler()
{
    const std::terminate_handler previous = std::set_terminate(reportUncaughtAndTerminate);
    if (previous != reportUncaughtAndTerminate)
        previousTerminateHandler = previous;
}
