#include "GBPrintingEnvironment.h"
#include "GBPrintJobState.h"
#include "KRFavoritesPrinterManager.h"
#include "PrintersListFakes.h"

#include "FakeApplication.h"
#include "FakeNetServiceBackend.h"
#include "MainQueue.h"
#include "TestSupport.h"

#include "foundation/MPBackgroundTaskManager.h"
#include "platform/StandardPaths.h"
#include "platform/UserDefaults.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

namespace {

struct TaskRecorder : MPBackgroundTaskDelegate
{
    QStringList events;
    void backgroundTaskDidFinish(MPBackgroundTask *) override { events << "finished"; }
    void backgroundTask(MPBackgroundTask *, const QVariantMap &state) override
    {
        events << "alert " + state.value(GBPrintingEnvironment::AlertMessageKey).toString();
    }
};

struct EnvironmentTest : ::testing::Test
{
    testsupport::FakeApplication application;
    testsupport::FakeNetServiceBackend backend;
    ScopedQueue queue;
    MPBackgroundTaskManager tasks;
    GBPrintersManager printers;
    KRFavoritesPrinterManager favorites { &printers };
    bool jobsQueued = false;
    GBPrintingEnvironment environment { printers, favorites, &tasks, [this] { return jobsQueued; } };
    TaskRecorder recorder;
    QList<std::weak_ptr<KRPrintersManagerBrowsingInfo>> runs;

    EnvironmentTest()
    {
        platform::UserDefaults::standard().removeObjectForKey(KRFavoritesPrinterManager::FavoritesPrinterKey);
        environment.setBackgroundTaskDelegate(&recorder);
        printers.addDelegate(&environment);
    }
    ~EnvironmentTest() override
    {
        printers.removeDelegate(&environment);
        environment.removeTemporaryFiles();
        environment.stopPrintersBrowsing();
        EXPECT_TRUE(testsupport::waitUntil(
            [this] { return std::all_of(runs.begin(), runs.end(), [](const auto &run) { return run.expired(); }); }));
        testsupport::flushMainQueue();
    }
    void startBrowsing()
    {
        environment.startPrintersBrowsing();
        runs.append(printers.browsingInfo());
    }
};

} // namespace

TEST_F(EnvironmentTest, DiscoveryKeepsRunningInTheBackgroundUntilTheLastQueuedJobCompletes)
{
    startBrowsing();
    ASSERT_TRUE(printers.isStarted());
    ASSERT_TRUE(favorites.isStarted());
    const auto printer = printers.registerPrintService(rasterService(QStringLiteral("P")));
    printers.setCurrentPrinter(printer);

    jobsQueued = true;
    tasks.applicationDidEnterBackground(&application);
    EXPECT_TRUE(printers.isStarted());
    EXPECT_FALSE(environment.shouldRestartPrintersManager());

    jobsQueued = false;
    printer->jobDidComplete(nullptr);
    // Not while the job still reports its end: on the next turn of the main run loop.
    EXPECT_TRUE(printers.isStarted());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !printers.isStarted(); }));
    EXPECT_FALSE(favorites.isStarted());
    EXPECT_EQ(recorder.events, QStringList { "finished" });

    tasks.applicationWillEnterForeground(&application);
    EXPECT_TRUE(printers.isStarted());
    runs.append(printers.browsingInfo());
}

TEST_F(EnvironmentTest, DiscoveryStoppedBeforeTheBackgroundStaysStoppedAfterIt)
{
    tasks.applicationDidEnterBackground(&application);
    EXPECT_FALSE(environment.shouldRestartPrintersManager());
    tasks.applicationWillEnterForeground(&application);
    EXPECT_FALSE(printers.isStarted());
}

TEST_F(EnvironmentTest, EachAlertIsHandedOverOnceWhileItLasts)
{
    const auto printer = printers.registerPrintService(rasterService(QStringLiteral("P")));
    printers.setCurrentPrinter(printer);
    const QVariantMap warning { { GBPrintJobState::WarningMessageKey, QStringLiteral("Paper jam") } };
    const QVariantMap failed { { GBPrintJobState::WarningMessageKey, QStringLiteral("ignored") },
        { GBPrintJobState::ErrorInfoKey, QVariant::fromValue(platform::makeError("D", 1, QStringLiteral("Lost"))) } };
    for (const QVariantMap &state : { warning, warning, QVariantMap(), warning, failed })
        printer->jobStateDidChange(nullptr, state);
    EXPECT_EQ(recorder.events, (QStringList { "alert Paper jam", "alert Paper jam", "alert Lost" }));
    EXPECT_EQ(environment.savedAlertMessage(), "Lost");

    // Without a delegate nothing is handed over, so nothing is remembered.
    environment.setBackgroundTaskDelegate(nullptr);
    printer->jobStateDidChange(nullptr, warning);
    EXPECT_EQ(environment.savedAlertMessage(), "Lost");
}

TEST_F(EnvironmentTest, TheDeviceStaysAwakeWhileJobsAreQueued)
{
    const auto printer = printers.registerPrintService(rasterService(QStringLiteral("P")));
    printers.setCurrentPrinter(printer);
    EXPECT_EQ(environment.currentPrinter(), printer);
    printer->jobDidStart(nullptr);
    EXPECT_TRUE(environment.isApplicationSleepingPrevented());
    jobsQueued = true;
    printer->jobDidComplete(nullptr);
    EXPECT_TRUE(application.isIdleTimerDisabled());
    jobsQueued = false;
    printer->jobDidComplete(nullptr);
    EXPECT_FALSE(application.isIdleTimerDisabled());
    EXPECT_EQ(recorder.events, QStringList { "finished" });
}

TEST_F(EnvironmentTest, TemporaryFilesLiveInAPrivatePrintingFolderUntilTermination)
{
    const QString folder = environment.temporaryFolderPath();
    EXPECT_EQ(folder, platform::StandardPaths::temporaryDirectory() + "/Printing");
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

    const QUrl plain = environment.uniqueTemporaryFileURL();
    EXPECT_TRUE(QFileInfo(plain.toLocalFile()).fileName().contains(QRegularExpression("^tmp_.{8}$")));
    const QUrl a = environment.uniqueTemporaryURLForSuggestedFileName("notes_Spool.pdf");
    const QUrl b = environment.uniqueTemporaryURLForSuggestedFileName("notes_Spool.pdf");
    EXPECT_NE(a, b);
    for (const QUrl &url : { a, b }) {
        EXPECT_TRUE(
            QFileInfo(url.toLocalFile()).fileName().contains(QRegularExpression("^tmp_.{8}notes_Spool\\.pdf$")));
        EXPECT_EQ(QFileInfo(url.toLocalFile()).size(), 0);
    }

    const QUrl named = environment.temporaryURLForSuggestedFileName("page.png");
    EXPECT_EQ(named, environment.temporaryURLForSuggestedFileName("page.png"));
    EXPECT_FALSE(QFileInfo::exists(named.toLocalFile()));
    // A name from outside never leads out of the folder.
    EXPECT_EQ(
        QFileInfo(environment.temporaryURLForSuggestedFileName("../../evil").toLocalFile()).absolutePath(), folder);
    EXPECT_FALSE(environment.temporaryURLForSuggestedFileName("..").isValid());
    EXPECT_EQ(
        QFileInfo(environment.uniqueTemporaryURLForSuggestedFileName("../x.pdf").toLocalFile()).absolutePath(), folder);

    // Termination withdraws the current printer's job and removes the folder.
    const auto printer = printers.registerPrintService(rasterService(QStringLiteral("P")));
    printers.setCurrentPrinter(printer);
    tasks.applicationWillTerminate(&application);
    EXPECT_EQ(queue.queue->withdrawn, QList<const GBPrinter *> { printer.get() });
    EXPECT_FALSE(QFileInfo::exists(folder));
    // The next request makes the folder again, empty.
    ASSERT_EQ(environment.temporaryFolderPath(), folder);
    EXPECT_TRUE(QDir(folder).isEmpty());
}
