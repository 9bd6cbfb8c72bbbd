#include "KRPrintJobNotificationController.h"
#include "JobNotificationsTestSupport.h"

#include "../../Spoolcraft/PrintService/core/PrintServiceFakes.h"
#include "GBPrintJobState.h"
#include "GBPrinter.h"

#include "Sources/ui/MPUIManager.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/ui/Label.h"

#include <gtest/gtest.h>

namespace {

struct StripOwner : KRPrintJobNotificationControllerDelegate
{
    QStringList calls;
    std::shared_ptr<platform::ui::ViewController> shown;
    void printJobNotificationControllerDidUpdate(KRPrintJobNotificationControllerBinding *) override
    {
        calls << QStringLiteral("update");
    }
    void printJobNotificationControllerWantToShowController(KRPrintJobNotificationControllerBinding *,
        const std::shared_ptr<platform::ui::ViewController> &controller) override
    {
        calls << QStringLiteral("show");
        shown = controller;
    }
    void printJobNotificationControllerWantsToDismissController(KRPrintJobNotificationControllerBinding *) override
    {
        calls << QStringLiteral("dismiss");
    }
};

// A job that reports its start when its service starts it.
class StripQueuedJob : public FakeJob
{
public:
    StripQueuedJob()
        : FakeJob(nullptr)
    { }
    void begin() { notifyJobStarted(); }
    void end() { notifyJobCompleted(); }
};

// Starts every job it is given, so that the queue runs it.
class StripStartingService : public FakePrintService
{
public:
    StripStartingService()
        : FakePrintService(GBPrintService::TRAKPrintServiceType, QStringLiteral("STRIP-1"))
    { }
    bool startJob(const JobPtr &job) override
    {
        static_cast<StripQueuedJob *>(job.get())->begin();
        return true;
    }
};

// A record whose restart waits, as for a photo made again, until the test answers it.
class HeldRestartRecord : public ScriptedHistoryJob
{
public:
    using ScriptedHistoryJob::ScriptedHistoryJob;
    void restartWhenPrepared(RestartCompletion completion) override
    {
        ++restarts;
        held = std::move(completion);
    }
    int restarts = 0;
    RestartCompletion held;
};

// Takes every job without a word: the strip never hears of them, only the queue holds them.
class StripSilentService : public FakePrintService
{
public:
    StripSilentService()
        : FakePrintService(GBPrintService::TRAKPrintServiceType, QStringLiteral("STRIP-2"))
    { }
    bool startJob(const JobPtr &) override { return true; }
};

QString stripText(const char *key)
{
    return platform::localizedString(QLatin1String(key));
}

class PrintJobNotificationControllerTest : public ::testing::Test
{
protected:
    void TearDown() override { MPUIManager::sharedManager().reset(); }

    platform::ScopedManualScheduler clock;
    std::shared_ptr<KRPrintJobQueue> queue = std::make_shared<KRPrintJobQueue>();
    StripOwner owner;
};

} // namespace

TEST_F(PrintJobNotificationControllerTest, TheTextComesFromTheJobState)
{
    const auto error = std::make_shared<platform::Error>(QStringLiteral("test"), 1);
    const QVariant errorValue = QVariant::fromValue(error);
    const struct
    {
        QVariantMap state;
        QString text;
    } cases[] = {
        { { { GBPrintJobState::ErrorInfoKey, errorValue }, { GBPrintJobState::WarningMessageKey, "Tray empty" } },
            stripText("cProblemDuringPrinting") },
        { { { GBPrintJobState::WarningMessageKey, "Tray empty" }, { GBPrintJobState::ProgressMessageKey, "Page 1" } },
            QStringLiteral("Tray empty") },
        { { { GBPrintJobState::ProgressMessageKey, "Page 1" } }, QStringLiteral("Page 1") },
        { {}, stripText("cPrintingEllipsis") },
    };
    KRPrintJobNotificationController strip(queue);
    strip.view();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        strip.updateWithState(c.state);
        EXPECT_EQ(strip.printProgressMessage(), c.text);
        // Shown even while the strip is inactive; update() is what empties it.
        EXPECT_EQ(strip.infoLabel()->text(), c.text);
    }
    EXPECT_FALSE(stripText("cProblemDuringPrinting").startsWith(QLatin1Char('c')));
}

TEST_F(PrintJobNotificationControllerTest, AnIdleStripIsEmptyQuietAndIgnoresTaps)
{
    KRPrintJobNotificationController strip(queue);
    strip.setDelegate(&owner);
    strip.view();
    EXPECT_FALSE(strip.isActive());
    EXPECT_EQ(strip.view()->frame().height(), KRPrintJobNotificationController::Height);
    EXPECT_EQ(strip.button()->frame().height(), KRPrintJobNotificationController::ButtonHeight);
    EXPECT_EQ(strip.button()->backgroundColor(), QColor(85, 169, 85));
    strip.updateWithState({ { GBPrintJobState::ProgressMessageKey, QStringLiteral("Page 1") } });
    strip.update();
    EXPECT_EQ(strip.infoLabel()->text(), QString());
    EXPECT_EQ(strip.printProgressMessage(), QStringLiteral("Page 1"));
    EXPECT_FALSE(strip.activityView()->isAnimating());
    // Between two jobs: no item, nothing opens.
    strip.showHistory();
    EXPECT_TRUE(owner.calls.isEmpty());
}

TEST_F(PrintJobNotificationControllerTest, ARestartAsksTheOwnerToCloseTheDetailScreen)
{
    KRPrintJobNotificationController strip(queue);
    strip.setDelegate(&owner);
    auto record = std::make_shared<ScriptedHistoryJob>(QStringLiteral("r"));
    strip.printJobHistoryInfoViewControllerRequiresJobRestarting(nullptr, record);
    EXPECT_EQ(owner.calls, QStringList({ "dismiss" }));
}

// The strip runs update and asks for the detail screen to close only once the restart has
// answered: a restart that failed (the old job cancelled, the queue empty) leaves the strip idle
// and the screen closed; one that queued the new job leaves it turning. A second tap while the
// first restart waits queues nothing more.
TEST_F(PrintJobNotificationControllerTest, ARestartUpdatesAndClosesTheScreenOnceTheNewJobIsMade)
{
    KRPrintJobNotificationController strip(queue);
    strip.setDelegate(&owner);
    strip.view();
    // Jobs the strip does not follow: only its own update can see the queue change.
    const auto printer = GBPrinter::printerWithPrintService(std::make_shared<StripSilentService>());
    for (const bool fails : { true, false }) {
        SCOPED_TRACE(fails ? "failed" : "queued again");
        const auto running = std::make_shared<StripQueuedJob>();
        ASSERT_TRUE(queue->addJob(running, printer, nullptr));
        strip.update();
        ASSERT_TRUE(strip.activityView()->isAnimating());
        owner.calls.clear();

        auto record = std::make_shared<HeldRestartRecord>(QStringLiteral("r"));
        strip.printJobHistoryInfoViewControllerRequiresJobRestarting(nullptr, record);
        strip.printJobHistoryInfoViewControllerRequiresJobRestarting(nullptr, record);
        EXPECT_EQ(record->restarts, 1);
        EXPECT_TRUE(owner.calls.isEmpty());
        ASSERT_TRUE(record->held);

        owner.calls << QStringLiteral("restart");
        // What the printer's restart does: the new job, when made, queued; the old one cancelled.
        std::shared_ptr<StripQueuedJob> made;
        if (!fails) {
            made = std::make_shared<StripQueuedJob>();
            ASSERT_TRUE(queue->addJob(made, printer, nullptr));
        }
        queue->removeJobForQueueItem(queue->queueItemForJob(running));
        running->end();
        ASSERT_EQ(queue->hasJobs(), !fails);
        ASSERT_TRUE(strip.activityView()->isAnimating());
        std::exchange(record->held, nullptr)(made);
        EXPECT_EQ(owner.calls,
            fails ? QStringList({ "restart", "update", "dismiss" }) : QStringList({ "restart", "dismiss" }));
        EXPECT_EQ(strip.activityView()->isAnimating(), !fails);
        if (fails) {
            EXPECT_EQ(strip.infoLabel()->text(), QString());
        }
        if (made) {
            queue->removeJobForQueueItem(queue->queueItemForJob(made));
            made->end();
        }
        ASSERT_FALSE(queue->hasJobs());
        strip.update();
    }

    // A strip gone before the restart answers is not touched.
    auto gone = std::make_unique<KRPrintJobNotificationController>(queue);
    gone->setDelegate(&owner);
    auto record = std::make_shared<HeldRestartRecord>(QStringLiteral("r"));
    gone->printJobHistoryInfoViewControllerRequiresJobRestarting(nullptr, record);
    gone.reset();
    owner.calls.clear();
    std::exchange(record->held, nullptr)(nullptr);
    EXPECT_TRUE(owner.calls.isEmpty());
}

TEST_F(PrintJobNotificationControllerTest, CancellingFromTheDetailScreenTakesTheRunningItemOffTheQueue)
{
    KRPrintJobNotificationController strip(queue);
    strip.setDelegate(&owner);
    const auto printer = GBPrinter::printerWithPrintService(std::make_shared<StripStartingService>());
    const auto running = std::make_shared<StripQueuedJob>();
    const auto waiting = std::make_shared<StripQueuedJob>();
    ASSERT_TRUE(queue->addJob(running, printer, nullptr));
    ASSERT_TRUE(queue->addJob(waiting, printer, nullptr));
    ASSERT_TRUE(strip.currentQueueItem());
    ASSERT_EQ(strip.currentQueueItem()->job(), running);
    const auto item = strip.currentQueueItem();

    strip.printJobHistoryInfoViewControllerRequiresJobCanceling(
        nullptr, std::make_shared<ScriptedHistoryJob>(QStringLiteral("shown")));
    EXPECT_EQ(running->cancels, 1);
    EXPECT_NE(queue->activeQueueItem(), item);
    // The other job stays queued, and the owner is not asked to close anything.
    EXPECT_EQ(waiting->cancels, 0);
    EXPECT_TRUE(queue->queueItemForJob(waiting));
    EXPECT_FALSE(owner.calls.contains(QStringLiteral("dismiss")));
}
