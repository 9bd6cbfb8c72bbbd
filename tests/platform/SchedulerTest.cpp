#include "platform/RunLoop.h"
#include "platform/Scheduler.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

#include <atomic>

using namespace platform;
using namespace std::chrono_literals;

TEST(ManualScheduler, FiresInDueOrderOnlyWhenTimeMoves)
{
    ScopedManualScheduler clock;
    QStringList fired;
    const QDateTime start = clock.now();
    Scheduler::current().schedule(5s, nullptr, [&] { fired << "5s"; });
    Scheduler::current().schedule(1s, nullptr, [&] { fired << "1s"; });
    auto cancelled = Scheduler::current().schedule(2s, nullptr, [&] { fired << "2s"; });
    Scheduler::current().schedule(1s, nullptr, [&] {
        fired << "1s-b";
        Scheduler::current().schedule(1s, nullptr, [&] { fired << "nested"; });
    });
    Scheduler::current().cancel(cancelled);
    clock.advance(999ms);
    EXPECT_TRUE(fired.isEmpty());
    clock.advance(4s);
    EXPECT_EQ(fired, QStringList({"1s", "1s-b", "nested"}));
    clock.advance(1ms);
    EXPECT_EQ(fired.last(), "5s");
    EXPECT_EQ(start.msecsTo(clock.now()), 5000);
}

TEST(ManualScheduler, RepeatingTimerStopsWhenInvalidatedFromItsOwnWork)
{
    ScopedManualScheduler clock;
    int count = 0;
    Timer timer(5s, true, [&] {
        if (++count == 3)
            timer.invalidate();
    });
    timer.start();
    clock.advance(60s);
    EXPECT_EQ(count, 3);
    EXPECT_FALSE(timer.isValid());
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST(ManualScheduler, WorkOfADestroyedContextNeverRuns)
{
    ScopedManualScheduler clock;
    bool ran = false;
    auto *context = new QObject;
    Scheduler::current().schedule(1s, context, [&] { ran = true; });
    delete context;
    clock.advance(2s);
    EXPECT_FALSE(ran);
}

TEST(RunLoop, WorkQueuedFromAnotherThreadRunsOnTheMainThread)
{
    bool ranOnMain = false;
    bool done = false;
    QThread *worker = QThread::create([&] {
        performOnMainThread([&] {
            ranOnMain = isMainThread();
            done = true;
        });
    });
    worker->start();
    EXPECT_TRUE(testsupport::waitUntil([&] { return done; }));
    worker->wait();
    delete worker;
    EXPECT_TRUE(ranOnMain);
}

TEST(RunLoop, PerformAndWaitIntoAWorkerLoop)
{
    std::atomic<RunLoop *> workerLoop{nullptr};
    QThread *worker = QThread::create([&] {
        workerLoop = RunLoop::current();
        workerLoop.load()->run();
    });
    worker->start();
    ASSERT_TRUE(testsupport::waitUntil([&] { return workerLoop.load() != nullptr; }));
    QThread *seen = nullptr;
    workerLoop.load()->performAndWait([&] { seen = QThread::currentThread(); });
    EXPECT_EQ(seen, worker);
    workerLoop.load()->stop();
    worker->wait();
    delete worker;
}
