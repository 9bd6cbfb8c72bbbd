#include "platform/Dispatch.h"
#include "platform/RunLoop.h"
#include "platform/RunLoopSource.h"

#include "LoopThread.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QSemaphore>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtGui/QImage>

#include <atomic>

#include <sys/resource.h>
#include <thread>

using namespace platform;

TEST(RunLoop, RunWhileEndsOnStopAfterTheConditionTurnsFalse)
{
    bool valid = true;
    int served = 0;
    RunLoop *loop = RunLoop::current();
    loop->perform([&] { ++served; });
    loop->perform([&] {
        valid = false;
        loop->stop();
    });
    // A slice far longer than any test: only the stop can end it in time.
    loop->runWhile([&] { return valid; }, 600000);
    EXPECT_EQ(served, 1);
    EXPECT_FALSE(valid);

    // A false condition does not turn the loop at all.
    loop->perform([&] { ++served; });
    loop->runWhile([] { return false; });
    EXPECT_EQ(served, 1);
    loop->runFor(0);
    EXPECT_EQ(served, 2);
}

TEST(RunLoop, StopFromAnotherThreadEndsAWorkerLoopThatIsRunningWhile)
{
    std::atomic<bool> valid{true};
    std::atomic<RunLoop *> workerLoop{nullptr};
    std::thread worker([&] {
        // Published from inside the loop: the loop (and its thread) outlive the stop below.
        RunLoop::current()->perform([&] { workerLoop = RunLoop::current(); });
        RunLoop::current()->runWhile([&] { return valid.load(); }, 600000);
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return workerLoop.load() != nullptr; }));
    valid = false;
    workerLoop.load()->stop();
    worker.join();
}

TEST(RunLoopSource, SignalsBeforeAPassCoalesceIntoOne)
{
    int passes = 0;
    RunLoopSource source([&] { ++passes; });
    source.signal(); // not scheduled yet: stays signalled
    RunLoop::current()->runFor(0);
    EXPECT_EQ(passes, 0);
    EXPECT_TRUE(source.isSignalled());

    source.schedule(RunLoop::current());
    source.signal();
    source.signal();
    EXPECT_TRUE(testsupport::waitUntil([&] { return passes > 0; }));
    RunLoop::current()->runFor(0);
    EXPECT_EQ(passes, 1);

    source.invalidate();
    source.signal();
    RunLoop::current()->runFor(0);
    EXPECT_EQ(passes, 1);
}

TEST(RunLoopSource, OneOfSeveralLoopsPerformsEachSignal)
{
    testsupport::LoopThread a;
    testsupport::LoopThread b;
    std::atomic<int> passes{0};
    std::atomic<bool> wrongThread{false};
    RunLoopSource source([&] {
        const QThread *here = QThread::currentThread();
        if (here != a.thread() && here != b.thread())
            wrongThread = true;
        ++passes;
    });
    source.schedule(a.loop());
    source.schedule(b.loop());
    source.schedule(a.loop());
    EXPECT_EQ(source.runLoops().size(), 2);
    source.signal();
    ASSERT_TRUE(testsupport::waitUntil([&] { return passes.load() == 1; }));
    // Both loops were woken; let both serve what was queued to them before looking again.
    a.loop()->performAndWait([] {});
    b.loop()->performAndWait([] {});
    EXPECT_EQ(passes.load(), 1);
    EXPECT_FALSE(wrongThread.load());
}

TEST(RunLoop, ObjectsReleasedWithDeleteLaterOnAPoolThreadGoWhenTheWorkEnds)
{
    // Pool threads run no event loop of their own: what work releases late must not wait for one.
    std::atomic<bool> destroyed = false;
    Dispatch::async([&destroyed] {
        auto *object = new QObject;
        QObject::connect(object, &QObject::destroyed, [&destroyed] { destroyed = true; });
        object->deleteLater();
    });
    Dispatch::waitForGlobalQueue();
    EXPECT_TRUE(destroyed.load());
}

TEST(DispatchTest, BackgroundWorkWaitingForTheMainThreadBlocksNoImageScaling)
{
    // The main thread's painting scales large images on Qt's own pool and waits for it; work of
    // the shared queue that waits for the main thread must not be holding that pool's threads.
    const int workers = QThreadPool::globalInstance()->maxThreadCount() + 1;
    std::atomic<int> onQtsPool = 0;
    std::atomic<int> started = 0;
    QSemaphore release;
    for (int i = 0; i < workers; ++i) {
        Dispatch::async([&] {
            if (QThreadPool::globalInstance()->contains(QThread::currentThread()))
                ++onQtsPool;
            ++started;
            release.acquire();
        });
    }
    const bool allStarted = testsupport::waitUntil([&] { return started.load() >= std::min(workers, Dispatch::threadPool()->maxThreadCount()); });
    QImage scaled;
    // Scaled only when Qt's pool is free: otherwise the scaling would wait for good.
    if (allStarted && onQtsPool.load() == 0) {
        QImage source(2048, 2048, QImage::Format_ARGB32_Premultiplied);
        source.fill(Qt::green);
        scaled = source.scaled(1024, 1024, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    release.release(workers);
    Dispatch::waitForGlobalQueue();
    EXPECT_TRUE(allStarted);
    EXPECT_EQ(onQtsPool.load(), 0);
    EXPECT_EQ(scaled.size(), QSize(1024, 1024));
}

TEST(DispatchTest, LongBackgroundWorkKeepsNoSharedWorkWaiting)
{
    // Reading ahead may hold every thread of the background-priority queue; what the shared queue
    // is given meanwhile (a screen a person waits for) still starts at once.
    const int readers = QThread::idealThreadCount() + 1;
    std::atomic<int> reading = 0;
    QSemaphore release;
    for (int i = 0; i < readers; ++i) {
        Dispatch::asyncBackground([&] {
            ++reading;
            release.acquire();
        });
    }
    EXPECT_TRUE(testsupport::waitUntil([&] { return reading.load() >= QThread::idealThreadCount(); }));
    std::atomic<bool> ran = false;
    Dispatch::async([&ran] { ran = true; });
    EXPECT_TRUE(testsupport::waitUntil([&] { return ran.load(); }));
    // And it runs at a lower priority than the rest of the program.
    std::atomic<int> niceness = -100;
    const int ours = ::getpriority(PRIO_PROCESS, 0);
    Dispatch::asyncBackground([&niceness] { niceness = ::getpriority(PRIO_PROCESS, 0); });
    EXPECT_TRUE(Dispatch::isRunningWork());
    release.release(readers);
    while (Dispatch::isRunningWork())
        Dispatch::waitForQueues(5);
    EXPECT_EQ(reading.load(), readers);
    EXPECT_EQ(niceness.load(), std::min(19, ours + Dispatch::BackgroundNiceness));
}
