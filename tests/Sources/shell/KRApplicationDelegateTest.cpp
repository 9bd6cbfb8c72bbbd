#include "ShellFakes.h"
#include "ui/DesktopSession.h"

#include "Sources/settings/KRGANTracker.h"
#include "Sources/shell/KRApplication.h"
#include "Sources/shell/KRApplicationDelegate.h"
#include "Spoolcraft/PrintService/core/GBPrintingEnvironment.h"
#include "Spoolcraft/PrintService/core/KRPrinterSearchCriteriaManager.h"
#include "foundation/MPBackgroundTaskManager.h"
#include "platform/Device.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

#include "FakeApplication.h"
#include "MainQueue.h"
#include "RecordingAnalytics.h"
#include "TerminationNoticeWitness.h"
#include "TestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Idiom = platform::Device::UserInterfaceIdiom;

// Hears what the background task manager hands on.
struct DelegateLifecycleTask : MPBackgroundTask
{
    QStringList heard;
    void backgroundTaskDidEnterBackground() override { heard << "background"; }
    void backgroundTaskWillEnterForeground() override { heard << "foreground"; }
    void backgroundTaskWillTerminate() override { heard << "terminate"; }
    void backgroundTaskDidBecomeActive() override { heard << "active"; }
};

// A task that hears the shared background task manager for as long as it lives, even when a
// test ends early.
struct ScopedLifecycleTask : DelegateLifecycleTask
{
    ScopedLifecycleTask() { MPBackgroundTaskManager::sharedManager()->addBackgroundTask(this); }
    ~ScopedLifecycleTask() override { MPBackgroundTaskManager::sharedManager()->removeBackgroundTask(this); }
};

class DelegateFixedOrientationsController : public platform::ui::ViewController
{
public:
    unsigned supportedInterfaceOrientations() const override { return 26; }
};

class KRApplicationDelegateTest : public ::testing::Test
{
protected:
    KRApplicationDelegateTest()
    {
        defaults().removeObjectForKey(KRApplicationDelegate::DidBecameInactiveKey);
        analytics->enabled = true;
    }
    ~KRApplicationDelegateTest() override
    {
        platform::Device::current().setUserInterfaceIdiom(Idiom::Phone);
        platform::Device::current().setSystemVersion(QStringLiteral("17.0"));
        platform::ui::Application::shared().setDeviceOrientation(1);
        platform::ui::Application::shared().setStatusBarOrientation(1);
    }
    static platform::UserDefaults &defaults() { return platform::UserDefaults::standard(); }
    // The marker: "absent", "NO" or "YES".
    static QString marker()
    {
        const QVariant value = defaults().objectForKey(KRApplicationDelegate::DidBecameInactiveKey);
        return !value.isValid() ? QStringLiteral("absent")
            : value.toBool()    ? QStringLiteral("YES")
                                : QStringLiteral("NO");
    }
    // What the launch reported, without the connection type (it depends on the machine's network).
    QStringList reported() const
    {
        QStringList lines = analytics.lines();
        lines.removeIf([](const QString &line) { return line.startsWith(QLatin1String("var 1=")); });
        return lines;
    }

    // Quits, after a minimize (and a restore unless it stays minimized), with a spool in the printing
    // folder: the spool is still there when the termination notice comes, and gone after the quit.
    void quitWithASpool(bool staysMinimized)
    {
        GBPrintingEnvironment &environment = GBPrintingEnvironment::environment();
        const QUrl spool = environment.uniqueTemporaryURLForSuggestedFileName(QStringLiteral("letter_Spool.pdf"));
        ASSERT_TRUE(spool.isLocalFile());
        const QString folder = environment.temporaryFolderPath();
        testsupport::TerminationNoticeWitness renderings(spool.toLocalFile());
        KRApplicationDelegate delegate(&application);
        delegate.applicationDidFinishLaunchingWithOptions();
        DesktopSession desktop(&application);
        ASSERT_TRUE(desktop.minimize());
        if (!staysMinimized) {
            ASSERT_TRUE(desktop.restore());
        }
        ASSERT_EQ(MPBackgroundTaskManager::sharedManager()->isInBackground(), staysMinimized);
        application.handleAboutToQuit();
        EXPECT_EQ(renderings.fileAtNotice, std::optional(true));
        EXPECT_FALSE(QFileInfo::exists(folder));
    }

    testsupport::FakeApplication application;
    testsupport::ScopedRecordingAnalytics analytics;
};

} // namespace

TEST_F(KRApplicationDelegateTest, LaunchReportsACrashOnlyAfterARunThatEndedInTheForeground)
{
    struct Case
    {
        const char *run;
        QVariant storedMarker;
        bool tracking;
        Idiom idiom;
        QStringList expected;
    };
    const Case cases[] = {
        { "first launch", QVariant(), true, Idiom::Phone, { "start orvio-phone" } },
        { "ended in the foreground", false, true, Idiom::Phone, { "start orvio-phone", "event Crash/Crash" } },
        { "ended in the foreground, tracking off", false, false, Idiom::Phone, {} },
        { "ended in the background", true, true, Idiom::Phone, { "start orvio-phone" } },
        { "tablet, ended in the foreground", false, true, Idiom::Pad, { "start orvio-tablet", "event Crash/Crash" } },
        { "no idiom reported", false, true, Idiom::Unspecified, { "start orvio-phone", "event Crash/Crash" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.run);
        analytics->clear();
        analytics->enabled = c.tracking;
        defaults().setObject(c.storedMarker, KRApplicationDelegate::DidBecameInactiveKey);
        platform::Device::current().setUserInterfaceIdiom(c.idiom);
        KRApplicationDelegate delegate(&application);
        EXPECT_TRUE(delegate.applicationDidFinishLaunchingWithOptions());
        EXPECT_EQ(reported(), c.expected);
        // The connection type goes with a started tracker only.
        EXPECT_EQ(analytics.lines().filter(QStringLiteral("var 1=")).size(), c.tracking ? 1 : 0);
        EXPECT_EQ(marker(), "NO");
    }
}

TEST_F(KRApplicationDelegateTest, LifecycleEventsSetTheMarkerAndReachTheBackgroundTasks)
{
    ScopedLifecycleTask task;
    KRApplicationDelegate delegate(&application);
    delegate.applicationDidFinishLaunchingWithOptions();
    const QString file = defaults().filePath();
    // The desktop's own reports: the windows minimized and restored.
    DesktopSession desktop(&application);

    struct Step
    {
        const char *event;
        std::function<void()> happen;
        QString marker;
        QStringList heard;
    };
    const Step steps[] = {
        { "enter background", [&] { ASSERT_TRUE(desktop.minimize()); }, "YES", { "background" } },
        { "back to the foreground", [&] { ASSERT_TRUE(desktop.restore()); }, "NO", { "foreground", "active" } },
        { "enter background again", [&] { ASSERT_TRUE(desktop.minimize()); }, "YES", { "background" } },
        // A run terminates once: after it, the desktop's reports no longer reach the tasks.
        { "terminate in the background", [&] { application.handleAboutToQuit(); }, "YES", { "terminate" } },
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.event);
        task.heard.clear();
        step.happen();
        EXPECT_EQ(marker(), step.marker);
        EXPECT_EQ(task.heard, step.heard);
        // Every change is on disk: a new reader of the same file sees it.
        platform::UserDefaults reader(file);
        EXPECT_EQ(reader.boolForKey(KRApplicationDelegate::DidBecameInactiveKey), step.marker == "YES");
    }
    // The session shows the windows again as it ends; the terminated run hears nothing of it.
    task.heard.clear();
}

TEST_F(KRApplicationDelegateTest, QuittingInTheForegroundIsMarkedAtOnceButNotToldToTheTasks)
{
    ScopedLifecycleTask task;
    KRApplicationDelegate delegate(&application);
    delegate.applicationDidFinishLaunchingWithOptions();
    // In the foreground, as the desktop reports it (the shared manager outlives earlier runs).
    DesktopSession desktop(&application);
    ASSERT_TRUE(desktop.minimize());
    ASSERT_TRUE(desktop.restore());
    task.heard.clear();
    application.handleAboutToQuit();
    EXPECT_EQ(marker(), "YES");
    EXPECT_TRUE(platform::UserDefaults(defaults().filePath()).boolForKey(KRApplicationDelegate::DidBecameInactiveKey));
    EXPECT_EQ(task.heard, QStringList());
}

// Minimized with work under way (a print queued), then quit (a taskbar close, a termination
// signal, a logout): the stay in the background holds no worker of the shared queue while it
// lasts, and the quit ends it, so the exit's wait for the queues has nothing to wait for.
TEST_F(KRApplicationDelegateTest, QuittingWhileMinimizedWithWorkQueuedEndsTheBackgroundStayAtOnce)
{
    struct BusyTask : ScopedLifecycleTask
    {
        std::optional<bool> hasBackgroundActivity() override { return true; }
    } task;
    KRApplicationDelegate delegate(&application);
    delegate.applicationDidFinishLaunchingWithOptions();
    DesktopSession desktop(&application);
    ASSERT_TRUE(desktop.minimize());
    MPBackgroundTaskManager *manager = MPBackgroundTaskManager::sharedManager();
    ASSERT_TRUE(manager->isInBackground());
    ASSERT_EQ(application.openBackgroundTasks(), 1);
    EXPECT_TRUE(testsupport::waitUntil([] { return !platform::Dispatch::isRunningWork(); }, 5000));

    application.handleAboutToQuit();
    EXPECT_EQ(task.heard.last(), "terminate");
    EXPECT_EQ(application.openBackgroundTasks(), 0);
    EXPECT_EQ(manager->backgroundIdentifier(), platform::Application::BackgroundTaskInvalid);
    EXPECT_FALSE(platform::Dispatch::isRunningWork());
}

// The printing folder (spools, copies of what was printed) goes at a quit in the foreground too,
// and, in the foreground as from the background, only once the termination notice has ended the
// renderings, which may write into it until then.
TEST_F(KRApplicationDelegateTest, QuittingRemovesThePrintingFolderOnceTheTerminationNoticeIsServed)
{
    quitWithASpool(false);
}

TEST_F(KRApplicationDelegateTest, QuittingWhileMinimizedRemovesThePrintingFolderOnceTheTerminationNoticeIsServed)
{
    quitWithASpool(true);
}

TEST_F(KRApplicationDelegateTest, QuittingRemovesThePrinterSearchCache)
{
    GBPrintersManager printers;
    KRPrinterSearchCriteriaManager criteria(&printers);
    criteria.saveCacheToFile();
    const QString cache = criteria.cacheFilePath();
    ASSERT_TRUE(QFile::exists(cache));
    {
        KRApplicationDelegate delegate(&application);
        application.handleAboutToQuit();
    }
    // The file goes on a background queue.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !QFile::exists(cache); }));
    // A printers screen closed after the quit stops the manager: no new file is written.
    criteria.start();
    criteria.stop();
    testsupport::flushMainQueue();
    EXPECT_FALSE(QFile::exists(cache));
}

TEST_F(KRApplicationDelegateTest, AWriteToAClosedSocketFailsInsteadOfEndingTheProcess)
{
    KRApplicationDelegate delegate(&application);
    delegate.applicationDidFinishLaunchingWithOptions();
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    ::close(pair[1]);
    const char byte = 'x';
    errno = 0;
    EXPECT_EQ(::write(pair[0], &byte, 1), -1);
    EXPECT_EQ(errno, EPIPE);
    ::close(pair[0]);
}

TEST_F(KRApplicationDelegateTest, RotationsReportTheDevicesOrientationNotTheStatusBars)
{
    KRApplicationDelegate delegate(&application);
    auto &ui = platform::ui::Application::shared();
    // Held upright, the device turns the status bar (there is no window to ask) and is reported.
    const struct
    {
        int device;
        const char *label;
    } upright[] = { { 3, "Landscape" }, { 2, "Portrait" }, { 4, "Landscape" }, { 1, "Portrait" } };
    for (const auto &c : upright) {
        analytics->clear();
        ui.setDeviceOrientation(c.device);
        EXPECT_EQ(ui.statusBarOrientation(), c.device);
        EXPECT_EQ(analytics.lines(), QStringList { QStringLiteral("event App/Orientation/") + c.label })
            << "device orientation " << c.device;
    }
    // Lying flat (or unknown) turns nothing; a status bar that turns meanwhile is reported upright.
    int statusBar = 1;
    for (int device : { 5, 6, 0 }) {
        analytics->clear();
        ui.setDeviceOrientation(device);
        EXPECT_TRUE(analytics.lines().isEmpty());
        statusBar = statusBar == 3 ? 4 : 3;
        ui.setStatusBarOrientation(statusBar);
        EXPECT_EQ(analytics.lines(), QStringList { "event App/Orientation/Portrait" })
            << "device orientation " << device;
    }
    ui.setDeviceOrientation(1);
}

TEST_F(KRApplicationDelegateTest, WindowsGetTheirOrientationsByIdiomSystemAndOwner)
{
    const unsigned root = 26;
    const struct
    {
        Idiom idiom;
        const char *system;
        bool ownWindow;
        unsigned expected;
    } cases[] = {
        { Idiom::Pad, "7.1", true, root },
        { Idiom::Pad, "8.0", false, root },
        { Idiom::Phone, "7.1", true, 0 },
        { Idiom::Phone, "7.1", false, 0 },
        { Idiom::Phone, "8.0", true, 0 },
        { Idiom::Phone, "8.0", false, root },
        { Idiom::Unspecified, "8.0", false, root },
        { Idiom::Unspecified, "8.0", true, 0 },
    };
    KRApplicationDelegate delegate(&application);
    auto *own = new platform::ui::Window;
    own->setRootViewController(std::make_shared<DelegateFixedOrientationsController>());
    delegate.setWindow(own);
    platform::ui::Window other;
    for (const auto &c : cases) {
        platform::Device::current().setUserInterfaceIdiom(c.idiom);
        platform::Device::current().setSystemVersion(QString::fromLatin1(c.system));
        EXPECT_EQ(delegate.applicationSupportedInterfaceOrientationsForWindow(c.ownWindow ? own : &other), c.expected)
            << "idiom " << int(c.idiom) << ", system " << c.system << (c.ownWindow ? ", own window" : ", other window");
    }
}

// The windows ask the delegate before they turn: a tablet's window follows its controllers, a
// phone's own window stays upright whatever its controllers allow, and without the delegate the
// controllers alone decide.
TEST_F(KRApplicationDelegateTest, TheWindowTurnsOnlyWhereTheDelegateAllows)
{
    const auto turnsTo = [](platform::ui::Window &window, int orientation) {
        const bool turned = window.rotateToInterfaceOrientation(orientation);
        platform::ui::Animation::finishAll();
        return turned;
    };
    const struct
    {
        Idiom idiom;
        bool turns;
    } cases[] = { { Idiom::Pad, true }, { Idiom::Phone, false } };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.idiom));
        platform::Device::current().setUserInterfaceIdiom(c.idiom);
        {
            KRApplicationDelegate delegate(&application);
            auto *own = new platform::ui::Window;
            own->setRootViewController(std::make_shared<DelegateFixedOrientationsController>());
            delegate.setWindow(own);
            EXPECT_EQ(turnsTo(*own, 3), c.turns);
            turnsTo(*own, 1);
        }
        platform::ui::Window alone;
        alone.setRootViewController(std::make_shared<DelegateFixedOrientationsController>());
        EXPECT_TRUE(turnsTo(alone, 3));
        turnsTo(alone, 1);
    }
}

TEST_F(KRApplicationDelegateTest, URLsGoToTheRouterAndAreRefusedWithoutOne)
{
    KRApplicationDelegate delegate(&application);
    const QUrl url(QStringLiteral("orvio://print?file=a.pdf"));
    EXPECT_FALSE(delegate.applicationOpenURL(url, QStringLiteral("com.example.mail")));
    shelltest::ScopedAppServices services;
    EXPECT_FALSE(delegate.applicationOpenURL(url, QStringLiteral("com.example.mail"))); // refused, during a print say
    services.acceptURLs = true;
    EXPECT_TRUE(delegate.applicationOpenURL(url, QStringLiteral("com.example.files"), QStringLiteral("unused")));
    EXPECT_EQ(services.routed,
        (QStringList { "orvio://print?file=a.pdf|com.example.mail", "orvio://print?file=a.pdf|com.example.files" }));
}

TEST_F(KRApplicationDelegateTest, AnUncaughtExceptionIsReportedByItsTypeAndText)
{
    KRApplicationDelegate::reportUncaughtException(std::make_exception_ptr(std::runtime_error("disk full")));
    KRApplicationDelegate::reportUncaughtException(std::make_exception_ptr(42));
    KRApplicationDelegate::reportUncaughtException(nullptr);
    EXPECT_EQ(analytics.lines(), (QStringList { "event Crash/std::runtime_error/disk full", "event Crash/int" }));
}

TEST_F(KRApplicationDelegateTest, AnExceptionOutOfAnEventHandlerIsReportedAndEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    analytics->onRecord = [](const QString &line) { fprintf(stderr, "%s\n", qPrintable(line)); };
    KRApplicationDelegate delegate(&application);
    delegate.applicationDidFinishLaunchingWithOptions();
    EXPECT_DEATH(KRApplication::dispatchGuarded([]() -> bool { throw std::logic_error("no printer"); }),
        "event Crash/std::logic_error/no printer");
    // A delivery that throws nothing passes its answer on.
    EXPECT_TRUE(KRApplication::dispatchGuarded([] { return true; }));
    analytics->onRecord = nullptr;
}

TEST(KRApplicationDelegateInstallTest, LaunchPutsTheAnalyticsServiceBehindTheFacadeWhenNoneIs)
{
    testsupport::FakeApplication application;
    KRGATracker::setBackend(nullptr);
    {
        KRApplicationDelegate delegate(&application);
        delegate.applicationDidFinishLaunchingWithOptions();
    }
    EXPECT_EQ(KRGATracker::backend(), KRGANTracker::sharedInstance());
    EXPECT_EQ(KRGANTracker::phonePropertyIdentifier(), "orvio-phone");
    KRGATracker::setBackend(nullptr);
}
