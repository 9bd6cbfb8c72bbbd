/*
 * Checks timers against a clock moved by hand, the removal of an installed scheduler during a call
 * on it, and the handing of work between threads. The timer tests schedule through
 * Scheduler::current() and then advance a ScopedManualScheduler, so no real time has to pass. The
 * install test parks one thread inside the scheduler while another removes it, with one mutex
 * guarding the flags and event list they share.
 */
#include "platform/RunLoop.h"
#include "platform/Scheduler.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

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
    // Moves to 4.999 s. The nested work is scheduled at 1 s and so due at 2 s, which holds only if
    // the clock stands at the due time while work runs; jumping to the end first would make it due
    // at 5.999 s.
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
    // Sixty seconds have room for twelve firings; the third, at 15 s, ends the timer from inside
    // its own callback.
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

namespace {

// A manual clock whose cancel() holds the calling thread until the test opens the gate.
class GatedScheduler : public ManualScheduler
{
public:
    void cancel(TimerId id) override
    {
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        // Waiting releases the mutex, so the test can read the flags and open the gate meanwhile.
        changed.wait(lock, [this] { return open; });
        ManualScheduler::cancel(id);
        events << QStringLiteral("cancel ended");
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool open = false;
    QStringList events;
};

} // namespace

// A connection's thread may be inside a call on the test's clock while the test ends: the clock is
// destroyed right after it is uninstalled, so uninstalling waits for that call.
TEST(Scheduler, InstallWaitsForCallsOnTheSchedulerItReplaces)
{
    Scheduler &kept = Scheduler::current();
    auto gated = std::make_unique<GatedScheduler>();
    Scheduler::install(gated.get());
    // The reference taken before install() now answers with the gated clock, so it can be kept
    // across a replacement.
    EXPECT_EQ(kept.now().toMSecsSinceEpoch(), gated->now().toMSecsSinceEpoch());

    std::thread caller([] { Scheduler::current().cancel(1); });
    {
        std::unique_lock lock(gated->mutex);
        // Without this wait the uninstall could finish before cancel() is entered, and the order
        // of events would prove nothing.
        gated->changed.wait(lock, [&] { return gated->entered; });
    }
    std::thread uninstaller([&] {
        Scheduler::install(nullptr);
        std::lock_guard lock(gated->mutex);
        gated->events << QStringLiteral("uninstalled");
        gated->changed.notify_all();
    });
    {
        // Room for a faulty uninstall to end first; a sound one cannot, however long this is.
        std::unique_lock lock(gated->mutex);
        // Normally this uses up the 200 ms, as neither thread writes an event before the gate
        // opens.
        gated->changed.wait_for(lock, 200ms, [&] { return !gated->events.isEmpty(); });
        gated->open = true;
        gated->changed.notify_all();
    }
    caller.join();
    uninstaller.join();
    EXPECT_EQ(gated->events.join(QStringLiteral(", ")).toStdString(), "cancel ended, uninstalled");

    // The kept scheduler goes on with the system's clock.
    const QDateTime manualNow = gated->now();
    gated.reset();
    EXPECT_NE(kept.now().toMSecsSinceEpoch(), manualNow.toMSecsSinceEpoch());
    EXPECT_LE(qAbs(kept.now().msecsTo(QDateTime::currentDateTimeUtc())), 60000);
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
    // The flags need no lock: the queued work and this condition both run on the main thread.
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
    // Since performAndWait() has returned, the worker's loop has already run work, so stop()
    // cannot come before run().
    workerLoop.load()->stop();
    worker->wait();
    delete worker;
}
