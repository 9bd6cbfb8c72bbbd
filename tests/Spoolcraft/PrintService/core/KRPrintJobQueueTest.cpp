#include "KRPrintJobQueue.h"
#include "GBPrintJobState.h"
#include "PrintServiceFakes.h"

#include "MainQueue.h"
#include "TestSupport.h"

#include "foundation/MPBackgroundTaskManager.h"

#include <gtest/gtest.h>

namespace {

// Counts the jobs that run at once across every service of the test.
struct RunCounter
{
    int running = 0;
    int maxRunning = 0;
};

// A job that ends when the test says so; a cancel before it started ends it at once.
class QueueJob : public FakeJob
{
public:
    QueueJob(std::shared_ptr<GBPrintInfo> info, RunCounter *counter)
        : FakeJob(std::move(info))
        , counter(counter)
    { }
    RunCounter *counter;
    bool started = false;
    bool ended = false;

    bool isCancelled() const override { return cancels > 0; }
    void begin()
    {
        started = true;
        ++counter->running;
        counter->maxRunning = std::max(counter->maxRunning, counter->running);
        notifyJobStarted();
    }
    void end()
    {
        if (ended)
            return;
        ended = true;
        if (started)
            --counter->running;
        notifyJobCompleted();
    }
    void cancel() override
    {
        FakeJob::cancel();
        if (!started)
            end();
    }
};

class QueueService : public FakePrintService
{
public:
    using FakePrintService::FakePrintService;
    bool accepts = true;
    QList<GBPrintJob *> startedJobs;
    bool startJob(const JobPtr &job) override
    {
        if (!accepts)
            return false;
        startedJobs.append(job.get());
        static_cast<QueueJob *>(job.get())->begin();
        return true;
    }
};

class RecordingQueueDelegate : public KRPrintJobQueueDelegate
{
public:
    QStringList events;
    void printJobQueueDidAddQueueItem(KRPrintJobQueue *, const KRPrintJobQueueItemPtr &item) override
    {
        events.append(QStringLiteral("add ") + item->job()->jobID());
    }
    void printJobQueueDidStartQueueItem(KRPrintJobQueue *, const KRPrintJobQueueItemPtr &item) override
    {
        events.append(QStringLiteral("start ") + item->job()->jobID());
    }
    void printJobQueueDidStopQueueItem(KRPrintJobQueue *, const KRPrintJobQueueItemPtr &item) override
    {
        events.append(QStringLiteral("stop ") + item->job()->jobID());
    }
};

// Records the final states a printer relays, as "cancelled" or the error's domain.
class FinalStates : public GBPrinterDelegate
{
public:
    QStringList finals;
    int completes = 0;
    void printerJobStateDidChange(GBPrinter *, GBPrintJob *, const QVariantMap &state) override
    {
        switch (GBPrintJobState::outcome(state)) {
        case GBPrintJobState::Outcome::Cancelled:
            finals.append(QStringLiteral("cancelled"));
            break;
        case GBPrintJobState::Outcome::Failed:
            finals.append(GBPrintJobState::errorInfo(state)->domain());
            break;
        default:
            break;
        }
    }
    void printerJobDidComplete(GBPrinter *, GBPrintJob *) override { ++completes; }
};

struct KRPrintJobQueueTest : ::testing::Test
{
    std::shared_ptr<KRPrintJobQueue> queue = std::make_shared<KRPrintJobQueue>();
    RunCounter counter;
    std::shared_ptr<QueueService> service1 = std::make_shared<QueueService>(GBPrintService::TRAKPrintServiceType, "A");
    std::shared_ptr<QueueService> service2 = std::make_shared<QueueService>(GBPrintService::TRAKPrintServiceType, "B");
    GBPrinter::Ptr printer1 = GBPrinter::printerWithPrintService(service1);
    GBPrinter::Ptr printer2 = GBPrinter::printerWithPrintService(service2);
    RecordingQueueDelegate listener;

    void SetUp() override
    {
        GBPrintJobQueueBinding::setSharedQueue(queue);
        queue->addDelegate(&listener);
    }
    void TearDown() override
    {
        queue->removeDelegate(&listener);
        GBPrintJobQueueBinding::setSharedQueue(nullptr);
    }
    std::shared_ptr<QueueJob> job() { return std::make_shared<QueueJob>(std::make_shared<GBPrintInfo>(), &counter); }
};

TEST_F(KRPrintJobQueueTest, JobsOfTwoPrintersRunOneAfterTheOther)
{
    const auto a = job(), b = job(), c = job();
    EXPECT_TRUE(queue->addJob(a, printer1, nullptr));
    EXPECT_TRUE(queue->addJob(b, printer2, nullptr));
    EXPECT_TRUE(queue->addJob(c, printer1, nullptr));
    EXPECT_FALSE(queue->addJob(b, printer2, nullptr)) << "a job is queued once";
    EXPECT_TRUE(a->started);
    EXPECT_FALSE(b->started);
    EXPECT_TRUE(queue->hasJobsForPrinter(printer2.get()));

    a->end();
    EXPECT_FALSE(b->started) << "the next job starts on the next turn of the main loop";
    ASSERT_TRUE(testsupport::flushMainQueue());
    EXPECT_TRUE(b->started);
    EXPECT_FALSE(c->started);
    b->end();
    ASSERT_TRUE(testsupport::flushMainQueue());
    EXPECT_TRUE(c->started);
    c->end();
    ASSERT_TRUE(testsupport::flushMainQueue());

    EXPECT_EQ(counter.maxRunning, 1);
    EXPECT_FALSE(queue->hasJobs());
    EXPECT_EQ(service1->startedJobs, (QList<GBPrintJob *> { a.get(), c.get() }));
    EXPECT_EQ(listener.events,
        (QStringList { "add " + a->jobID(), "start " + a->jobID(), "add " + b->jobID(), "add " + c->jobID(),
            "stop " + a->jobID(), "start " + b->jobID(), "stop " + b->jobID(), "start " + c->jobID(),
            "stop " + c->jobID() }));
    EXPECT_EQ(printer1->numberOfQueuedJobs(), 2u);
}

TEST_F(KRPrintJobQueueTest, RemovedRunningItemHoldsBackTheNextUntilItEnds)
{
    const auto a = job(), b = job();
    queue->addJob(a, printer1, nullptr);
    queue->addJob(b, printer2, nullptr);
    const auto itemA = queue->queueItemForJob(a);
    ASSERT_TRUE(itemA);

    queue->removeJobForQueueItem(itemA);
    EXPECT_EQ(a->cancels, 1);
    EXPECT_EQ(queue->queueItems().first(), itemA) << "cancelling items come first";
    ASSERT_TRUE(testsupport::flushMainQueue());
    EXPECT_FALSE(b->started);

    a->end();
    EXPECT_FALSE(queue->queueItemForJob(a));
    ASSERT_TRUE(testsupport::flushMainQueue());
    EXPECT_TRUE(b->started);
    EXPECT_EQ(counter.maxRunning, 1);

    // Queueing after an item that has left queues nothing.
    EXPECT_FALSE(queue->addJob(job(), printer1, itemA));
}

TEST_F(KRPrintJobQueueTest, RemovedWaitingJobsAreCancelledAndReportTheirEnd)
{
    FinalStates states2;
    printer2->addDelegate(&states2);
    const auto a = job(), b = job(), c = job();
    queue->addJob(a, printer1, nullptr);
    queue->addJob(b, printer2, nullptr);
    queue->addJob(c, printer2, nullptr);

    // The user's removal of a waiting job.
    queue->removeJobForQueueItem(queue->queueItemForJob(b));
    EXPECT_EQ(b->cancels, 1);
    EXPECT_TRUE(b->ended);
    EXPECT_EQ(states2.completes, 1);
    EXPECT_EQ(listener.events.count("stop " + b->jobID()), 1);

    // The printer's own cancel of its last waiting job.
    printer2->cancelJob();
    EXPECT_TRUE(c->ended);
    EXPECT_EQ(states2.completes, 2);
    EXPECT_FALSE(queue->hasJobsForPrinter(printer2.get()));
    EXPECT_FALSE(a->cancels);
    printer2->removeDelegate(&states2);
}

TEST_F(KRPrintJobQueueTest, JobNoServiceAcceptsEndsWithAnErrorAndTheNextStarts)
{
    FinalStates states1;
    printer1->addDelegate(&states1);
    service1->accepts = false;
    const auto a = job(), b = job();
    queue->addJob(b, printer2, nullptr);
    b->end();
    queue->addJob(a, printer1, nullptr);
    const auto c = job();
    queue->addJob(c, printer2, nullptr);
    ASSERT_TRUE(testsupport::flushMainQueue());

    EXPECT_EQ(states1.finals, QStringList { "PrinterDomain" });
    EXPECT_EQ(a->cancels, 1);
    EXPECT_TRUE(a->ended);
    EXPECT_TRUE(c->started) << "the following job starts in the same step";
    printer1->removeDelegate(&states1);
}

TEST_F(KRPrintJobQueueTest, BackgroundExpiryEndsEveryJob)
{
    const auto a = job(), b = job(), c = job();
    queue->addJob(a, printer1, nullptr);
    queue->addJob(b, printer2, nullptr);
    queue->addJob(c, printer1, nullptr);
    EXPECT_TRUE(queue->hasBackgroundActivity().value_or(false));

    // The queue is one of the background task manager's tasks, which ends them when time runs out.
    auto *tasks = MPBackgroundTaskManager::sharedManager();
    ASSERT_TRUE(tasks);
    ASSERT_TRUE(tasks->backgroundTasks().contains(static_cast<MPBackgroundTask *>(queue.get())));
    tasks->finishBackgroundActivity();
    EXPECT_TRUE(b->ended);
    EXPECT_TRUE(c->ended);
    EXPECT_EQ(a->cancels, 1);
    EXPECT_EQ(queue->queueItems().size(), 1) << "the running job is being cancelled";
    a->end();
    ASSERT_TRUE(testsupport::flushMainQueue());
    EXPECT_FALSE(queue->hasBackgroundActivity().value_or(false));
}

TEST_F(KRPrintJobQueueTest, RefusedRestartIsAnError)
{
    const auto a = job();
    queue->addJob(a, printer1, nullptr);
    platform::ErrorPtr error;
    // A job already in the queue is not queued again: registration says so.
    EXPECT_FALSE(printer1->registerJob(a, std::make_shared<GBPrintInfo>(), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), "PrinterDomain");
}

} // namespace
