// The job history against a fake network printer on loopback: a raster job goes through the real
// queue, finders and resolvers, and the history follows it on the hand-moved clock.
#include "KRPrintJobHistoryManager.h"
#include "KRTRAKPrintJobHistoryJob.h"

#include "GBPrintInfo.h"
#include "GBPrintableContent.h"
#include "GBPrinter.h"
#include "GBSNMPService.h"
#include "KRPrintJobQueue.h"
#include "MPNDXProvider.h"
#include "TRAKIPPrintService.h"
#include "TRAKPrintJob.h"

#include "ClockWithRealTime.h"
#include "FakeNetworkPrinter.h"
#include "FakeNetworkPrinterService.h"
#include "MainQueue.h"
#include "TestSupport.h"

#include "platform/RunLoop.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"

#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace {

using testsupport::FakeNetworkPrinter;

struct NetworkHistoryEvents : KRPrintJobHistoryManagerDelegate
{
    QStringList events;
    // The state codes the history reported as changes of the first job.
    QList<quint64> codes;
    void printJobHistoryManagerDidAddJob(KRPrintJobHistoryManager *, const KRPrintJobHistoryJobPtr &job) override
    {
        events.append(QStringLiteral("add %1 %2").arg(job->className(), job->state()));
    }
    void printJobHistoryManagerDidRemoveJob(KRPrintJobHistoryManager *, const KRPrintJobHistoryJobPtr &job) override
    {
        events.append(QStringLiteral("remove %1").arg(job->className()));
    }
    void printJobHistoryManagerJobStatusDidChange(
        KRPrintJobHistoryManager *, const KRPrintJobHistoryJobPtr &job) override
    {
        events.append(QStringLiteral("status %1").arg(job->state()));
        codes.append(job->stateCode());
    }
};

class JobHistoryNetworkPrinterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!FakeNetworkPrinter::isAvailable())
            GTEST_SKIP() << "snmpd is not installed";
        snmp->scheduleInRunLoop(platform::RunLoop::current());
    }
    void TearDown() override
    {
        if (manager) {
            manager->removeDelegate(&history);
            manager->stop();
        }
        snmp->removeFromRunLoop(platform::RunLoop::current());
        snmp->setAgentPort(161);
        MPNDXProvider::setDefaultPort(MPNDXProvider::DefaultPort);
    }

    // The printer of a resolved raster service for the fake printer; null when it did not resolve.
    GBPrinter::Ptr resolvedPrinter(FakeNetworkPrinter &fake)
    {
        service = testsupport::resolvedServiceOf(fake, *snmp);
        if (!service)
            return nullptr;
        return GBPrinter::printerWithPrintService(service);
    }

    // A one-page photo job queued on the printer.
    std::shared_ptr<GBPrintJob> queuePhoto(const GBPrinter::Ptr &printer, const QString &name)
    {
        auto info = std::make_shared<GBPrintInfo>();
        info->setPrinter(printer);
        for (const GBPaper &paper : service->availablePapers().value_or(QList<GBPaper>())) {
            if (paper.name() == QLatin1String("iso-a4"))
                info->setPaper(paper, false);
        }
        info->setQuality("normal");
        info->setColorMode("color");
        info->setMediaType("plain-paper");
        info->setDocumentPageCount(1);
        info->setJobName(name);
        QImage image(300, 400, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        info->setTransform(QTransform::fromScale(
            info->pageRect().width() / image.width(), info->pageRect().height() / image.height()));
        auto content = std::make_shared<GBPrintableContent>();
        content->setImageContent(image);
        platform::ErrorPtr error;
        auto job = printer->printContent(content, info, &error);
        EXPECT_TRUE(job) << (error ? error->localizedDescription().toStdString() : std::string());
        return job;
    }

    KRPrintJobHistoryJobPtr historyJob(const std::shared_ptr<GBPrintJob> &job) const
    {
        for (const auto &record : manager->jobs()) {
            if (record->jobID() == job->historyJobID())
                return record;
        }
        return nullptr;
    }

    // Moves the clock by a browse and waits until the loop served what that set off.
    void browseOnce()
    {
        clock.advance(KRPrintJobHistoryManager::BrowseInterval);
        ASSERT_TRUE(testsupport::flushMainQueue());
    }
    // Waits for the condition while the clock, and so the browses, follow real time: the printer's
    // answers are never outrun by a clock ahead of them.
    bool browseUntil(const std::function<bool()> &condition)
    {
        return testsupport::waitMovingClockWithRealTime(clock, condition);
    }

    platform::ScopedManualScheduler clock;
    std::shared_ptr<GBSNMPService> snmp = GBSNMPService::defaultService();
    std::shared_ptr<TRAKIPPrintService> service;
    QString folder = testsupport::freshFolder(QStringLiteral("job-history-net"));
    platform::UserDefaults defaults { folder + QStringLiteral("/defaults.plist") };
    std::unique_ptr<KRPrintJobHistoryManager> manager;
    NetworkHistoryEvents history;
};

} // namespace

TEST_F(JobHistoryNetworkPrinterTest, ARasterJobIsFollowedFromPendingToCompleted)
{
    FakeNetworkPrinter fake;
    ASSERT_TRUE(fake.start());
    // The printer takes the connection and reads nothing until the test lets it.
    fake.sink().setPaused(true);
    const auto printer = resolvedPrinter(fake);
    ASSERT_TRUE(printer);

    manager = std::make_unique<KRPrintJobHistoryManager>(defaults);
    manager->addDelegate(&history);
    manager->start();

    const auto job = queuePhoto(printer, QStringLiteral("Holiday.jpg"));
    ASSERT_TRUE(job);
    // Queued: the pending finder's raster record, resolved as waiting.
    ASSERT_FALSE(history.events.isEmpty());
    EXPECT_EQ(history.events.first(), QStringLiteral("add KRTRAKPrintJobHistoryJob 1"));
    const auto pendingRecord = historyJob(job);
    ASSERT_TRUE(pendingRecord);
    EXPECT_EQ(pendingRecord->name(), QStringLiteral("Holiday.jpg"));
    EXPECT_EQ(pendingRecord->source(), printer->humanReadableName());

    // Started: the raster finder's record replaces it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return historyJob(job) != pendingRecord; }));
    const auto runningRecord = historyJob(job);
    ASSERT_TRUE(runningRecord);
    EXPECT_EQ(history.events.mid(1, 3),
        QStringList({ "remove KRTRAKPrintJobHistoryJob",
            QStringLiteral("add KRTRAKPrintJobHistoryJob %1").arg(runningRecord->state()),
            QStringLiteral("status %1").arg(runningRecord->state()) }));

    // Printing: a browse finds it processing while the printer holds the data back.
    ASSERT_TRUE(testsupport::waitUntil([&] { return fake.sink().hasConnection(); }));
    EXPECT_TRUE(browseUntil([&] { return history.codes.contains(2); }));
    EXPECT_TRUE(manager->jobs().contains(runningRecord));

    // The printer reads; the job completes and the history shows it done at once: no browse ran
    // since the end (a browse runs only as the clock moves, before the loop serves the job).
    fake.sink().setPaused(false);
    ASSERT_TRUE(browseUntil([&] { return job->isCompleted(); }));
    EXPECT_GT(fake.sink().received(), 0) << history.events.join(" | ").toStdString() << " error: "
                                         << (job->jobError() ? job->jobError()->localizedDescription().toStdString()
                                                             : "");
    ASSERT_FALSE(history.codes.isEmpty());
    EXPECT_EQ(history.codes.last(), 4u);
    EXPECT_EQ(history.codes.count(4), 1);
    // 1 from the queue, then 2 while printing, then 4.
    QList<quint64> distinct;
    for (quint64 code : history.codes)
        if (distinct.isEmpty() || distinct.last() != code)
            distinct.append(code);
    EXPECT_EQ(distinct.mid(distinct.indexOf(2)), QList<quint64>({ 2, 4 }));
    EXPECT_TRUE(runningRecord->isCompleted());
    const int before = history.codes.size();
    browseOnce();
    EXPECT_EQ(history.codes.size(), before);
}

TEST_F(JobHistoryNetworkPrinterTest, AQueueEntryRemovedBeforeItRunsLeavesTheHistory)
{
    FakeNetworkPrinter fake;
    ASSERT_TRUE(fake.start());
    fake.sink().setPaused(true);
    const auto printer = resolvedPrinter(fake);
    ASSERT_TRUE(printer);
    manager = std::make_unique<KRPrintJobHistoryManager>(defaults);
    manager->addDelegate(&history);
    manager->start();

    const auto first = queuePhoto(printer, QStringLiteral("first"));
    const auto second = queuePhoto(printer, QStringLiteral("second"));
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !first->isPending(); }));
    const auto waiting = historyJob(second);
    ASSERT_TRUE(waiting);
    EXPECT_EQ(waiting->stateCode(), 1u);

    history.events.clear();
    manager->cancelJob(waiting);
    // The pending finder reports a plain record of the entry, by the same job ID.
    EXPECT_EQ(history.events, QStringList({ "remove KRPrintQueueJobHistoryJob" }));
    EXPECT_EQ(historyJob(second), nullptr);
    // The job that runs stays.
    EXPECT_TRUE(historyJob(first));

    first->cancel();
    EXPECT_TRUE(browseUntil([&] { return first->isCompleted(); }));
    EXPECT_TRUE(historyJob(first));
}
