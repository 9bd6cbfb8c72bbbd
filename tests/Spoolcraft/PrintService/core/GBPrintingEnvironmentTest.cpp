#include "GBPrintingEnvironment.h"
#include "GBPrintJobState.h"
#include "KRFavoritesPrinterManager.h"
#include "KRPrinterSearchCriteriaManager.h"
#include "PrintersListFakes.h"

#include "FakeApplication.h"
#include "FakeNetServiceBackend.h"
#include "MainQueue.h"
#include "TerminationNoticeWitness.h"
#include "TestSupport.h"

#include "foundation/KRRunFolder.h"
#include "foundation/MPBackgroundTaskManager.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/StandardPaths.h"
#include "platform/UserDefaults.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <iterator>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

QString sharedPrintingFolder()
{
    return platform::StandardPaths::temporaryDirectory() + "/" + GBPrintingEnvironment::TemporaryFolderName;
}

// Whether another process could take the folder for its own: its run holds no lock on it.
bool isHeldByARun(const QString &folder)
{
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool locked = ::flock(descriptor, LOCK_EX | LOCK_NB) != 0;
    ::close(descriptor);
    return locked;
}

// Runs work on a thread of its own whose flock() calls fail with the error given, as on a
// filesystem that gives no lock; the rest of the process locks as ever. False where the system
// filters no calls.
bool runWhereLocksFail(int error, const std::function<void()> &work)
{
#if defined(__x86_64__) || defined(__aarch64__)
#if defined(__x86_64__)
    constexpr __u32 arch = AUDIT_ARCH_X86_64;
#else
    constexpr __u32 arch = AUDIT_ARCH_AARCH64;
#endif
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_flock, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<__u32>(error) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program { static_cast<unsigned short>(std::size(filter)), filter };
    bool filtered = false;
    // Both the filter and the flag it needs apply to the calling thread alone, and end with it.
    std::thread thread([&] {
        filtered = ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
            && ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
        if (filtered)
            work();
    });
    thread.join();
    return filtered;
#else
    (void)error;
    (void)work;
    return false;
#endif
}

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

TEST_F(EnvironmentTest, TemporaryFilesLiveInAPrivateFolderOfTheRunUntilTermination)
{
    const QString folder = environment.temporaryFolderPath();
    EXPECT_EQ(QFileInfo(folder).path(), sharedPrintingFolder());
    EXPECT_TRUE(isHeldByARun(folder));
    for (const QString &path : { folder, sharedPrintingFolder() })
        EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

    const QUrl plain = environment.uniqueTemporaryFileURL();
    EXPECT_TRUE(QFileInfo(plain.toLocalFile()).fileName().contains(QRegularExpression("^tmp_.{8}$")));
    const QUrl a = environment.uniqueTemporaryURLForSuggestedFileName("notes_Spool.pdf");
    const QUrl b = environment.uniqueTemporaryURLForSuggestedFileName("notes_Spool.pdf");
    EXPECT_NE(a, b);
    for (const QUrl &url : { a, b }) {
        EXPECT_EQ(QFileInfo(url.toLocalFile()).path(), folder);
        EXPECT_TRUE(
            QFileInfo(url.toLocalFile()).fileName().contains(QRegularExpression("^tmp_.{8}notes_Spool\\.pdf$")));
        EXPECT_EQ(QFileInfo(url.toLocalFile()).size(), 0);
    }

    const QUrl named = environment.temporaryURLForSuggestedFileName("page.png");
    EXPECT_EQ(named, environment.temporaryURLForSuggestedFileName("page.png"));
    EXPECT_EQ(QFileInfo(named.toLocalFile()).path(), folder);
    EXPECT_FALSE(QFileInfo::exists(named.toLocalFile()));
    // A name from outside never leads out of the folder.
    EXPECT_EQ(
        QFileInfo(environment.temporaryURLForSuggestedFileName("../../evil").toLocalFile()).absolutePath(), folder);
    EXPECT_FALSE(environment.temporaryURLForSuggestedFileName("..").isValid());
    EXPECT_EQ(
        QFileInfo(environment.uniqueTemporaryURLForSuggestedFileName("../x.pdf").toLocalFile()).absolutePath(), folder);

    // Termination withdraws the current printer's job at once; the folder goes only once the
    // termination notice that follows has been served.
    const auto printer = printers.registerPrintService(rasterService(QStringLiteral("P")));
    printers.setCurrentPrinter(printer);
    testsupport::TerminationNoticeWitness renderings(a.toLocalFile());
    tasks.applicationWillTerminate(&application);
    EXPECT_EQ(queue.queue->withdrawn, QList<const GBPrinter *> { printer.get() });
    EXPECT_TRUE(QFileInfo::exists(a.toLocalFile()));
    platform::NotificationCenter::defaultCenter().postNotificationName(
        KRPrinterSearchCriteriaManager::WillTerminateNotification, &application);
    EXPECT_EQ(renderings.fileAtNotice, std::optional(true));
    EXPECT_FALSE(QFileInfo::exists(folder));
    // The next request makes a folder again, empty.
    const QString again = environment.temporaryFolderPath();
    ASSERT_FALSE(again.isEmpty());
    EXPECT_EQ(QFileInfo(again).path(), sharedPrintingFolder());
    EXPECT_TRUE(QDir(again).isEmpty());
}

// Two runs at once (the application, and a screenshot taken beside it): each spools into a folder
// of its own, and the quit of one leaves the other's folder and files alone.
TEST_F(EnvironmentTest, AnotherRunsQuitLeavesThisRunsFolder)
{
    GBPrintingEnvironment screenshot { printers, favorites, nullptr, [] { return false; } };
    const QUrl spool = environment.uniqueTemporaryURLForSuggestedFileName("letter_Spool.pdf");
    const QUrl other = screenshot.uniqueTemporaryURLForSuggestedFileName("letter_Spool.pdf");
    ASSERT_TRUE(spool.isLocalFile());
    ASSERT_TRUE(other.isLocalFile());
    const QString folder = environment.temporaryFolderPath();
    EXPECT_NE(screenshot.temporaryFolderPath(), folder);
    EXPECT_EQ(QFileInfo(screenshot.temporaryFolderPath()).path(), sharedPrintingFolder());

    screenshot.removeTemporaryFiles();
    EXPECT_FALSE(QFileInfo::exists(other.toLocalFile()));
    EXPECT_TRUE(QFileInfo::exists(spool.toLocalFile()));
    EXPECT_EQ(environment.temporaryFolderPath(), folder);
    EXPECT_TRUE(isHeldByARun(folder));

    // The last run's quit takes "Printing" with its folder.
    environment.removeTemporaryFiles();
    EXPECT_FALSE(QFileInfo::exists(sharedPrintingFolder()));
}

// A start removes what runs that crashed or were killed left in "Printing": their folders, which
// nobody holds, and the files an earlier version kept there directly (a link goes, not what it
// leads to). The folders of runs still going stay, this run's among them.
TEST_F(EnvironmentTest, AStartRemovesWhatEndedRunsLeftAndKeepsTheFoldersOfRunsStillGoing)
{
    const QUrl own = environment.uniqueTemporaryURLForSuggestedFileName("letter_Spool.pdf");
    ASSERT_TRUE(own.isLocalFile());
    const QString shared = sharedPrintingFolder();
    const QString crashed = shared + "/aB3xYz/tmp_12345678notes.txt_Spool.pdf";
    const QString killed = shared + "/Qw9rT2/Dropbox_TempCloudStorage/f1/photo.jpg";
    const QString loose = shared + "/tmp_87654321report_Spool.pdf";
    const QString earlierStorage = shared + "/Box_TempCloudStorage/f2/plan.pdf";
    const QString running = shared + "/Zz8kLm/tmp_abcdefghother.pdf";
    const QString outside = testsupport::freshFolder(QStringLiteral("kept")) + "/photo.jpg";
    for (const QString &path : { crashed, killed, loose, earlierStorage, running, outside })
        ASSERT_TRUE(testsupport::writeFile(path, "spool")) << path.toStdString();
    ASSERT_TRUE(QFile::link(QFileInfo(outside).path(), shared + "/link"));
    const int otherRun = ::open(QFile::encodeName(shared + "/Zz8kLm").constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(otherRun, 0);
    ASSERT_EQ(::flock(otherRun, LOCK_EX | LOCK_NB), 0);

    GBPrintingEnvironment::removeTemporaryFilesOfEndedRuns();
    platform::Dispatch::waitForQueues(60000);
    ::close(otherRun);

    QStringList left = QDir(shared).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    QStringList kept { QFileInfo(environment.temporaryFolderPath()).fileName(), "Zz8kLm" };
    left.sort();
    kept.sort();
    EXPECT_EQ(left, kept);
    EXPECT_TRUE(QFileInfo::exists(own.toLocalFile()));
    EXPECT_TRUE(QFileInfo::exists(running));
    EXPECT_TRUE(QFileInfo::exists(outside));
    QDir(shared + "/Zz8kLm").removeRecursively();
}

// Where the filesystem gives no lock (a home on a network filesystem), the run spools into a folder
// of its own all the same, unheld, and its quit removes it. A start's clean-up, which cannot tell
// there whether a run holds a folder, leaves every folder (while loose files still go).
TEST_F(EnvironmentTest, WhereTheFilesystemGivesNoLockTheRunSpoolsUnheldAndStartsLeaveEveryFolder)
{
    const QString shared = sharedPrintingFolder();
    const QString otherRun = shared + "/Nf5sHm/tmp_12345678notes.txt_Spool.pdf";
    const QString loose = shared + "/tmp_87654321report_Spool.pdf";
    for (const int error : { ENOLCK, EBADF, EOPNOTSUPP }) {
        SCOPED_TRACE(std::strerror(error));
        for (const QString &path : { otherRun, loose })
            ASSERT_TRUE(testsupport::writeFile(path, "spool")) << path.toStdString();
        QString folder;
        QUrl spool;
        const bool filtered = runWhereLocksFail(error, [&] {
            spool = environment.uniqueTemporaryURLForSuggestedFileName("letter_Spool.pdf");
            folder = environment.temporaryFolderPath();
            KRRunFolder::removeEndedRuns(shared, KRRunFolder::Leftovers::FoldersAndFiles);
        });
        if (!filtered)
            GTEST_SKIP() << "no system call filter here";

        ASSERT_FALSE(folder.isEmpty());
        EXPECT_EQ(QFileInfo(folder).path(), shared);
        EXPECT_EQ(QFileInfo(spool.toLocalFile()).path(), folder);
        EXPECT_TRUE(QFileInfo::exists(spool.toLocalFile()));
        EXPECT_TRUE(QFileInfo::exists(otherRun));
        EXPECT_FALSE(QFileInfo::exists(loose));

        environment.removeTemporaryFiles();
        EXPECT_FALSE(QFileInfo::exists(folder));
        EXPECT_TRUE(QFileInfo::exists(otherRun));
    }
    QDir(QFileInfo(otherRun).path()).removeRecursively();
}
