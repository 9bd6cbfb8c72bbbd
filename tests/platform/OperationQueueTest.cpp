/*
 * Runs small batches of operations through a queue and checks the order, the overlap and the
 * effect of cancelling. The operations work on locals of the test, captured by reference, so each
 * test waits for the queue to finish before it reads the results. Where timing matters, a gate
 * made of a mutex, a condition variable and a flag holds operations inside their body until the
 * test opens it.
 */
#include "platform/OperationQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace platform;

namespace {

// Counts how many operations of a queue run at once.
struct Concurrency
{
    void enter()
    {
        std::lock_guard lock(mutex);
        // Counts the caller in before comparing: a first operation alone gives now = 1 and peak =
        // 1, and a second one entering before it leaves gives peak = 2.
        peak = std::max(peak, ++now);
    }
    void leave()
    {
        std::lock_guard lock(mutex);
        --now;
    }
    std::mutex mutex;
    int now = 0;
    int peak = 0;
};

} // namespace

TEST(OperationQueue, ASerialQueueRunsOperationsOneAtATimeInOrder)
{
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    Concurrency concurrency;
    std::mutex mutex;
    QList<int> order;
    for (int i = 0; i < 20; ++i) {
        queue.addOperation([&, i] {
            concurrency.enter();
            {
                std::lock_guard lock(mutex);
                order << i;
            }
            concurrency.leave();
        });
    }
    // The operations use concurrency, mutex and order by reference, and these are destroyed before
    // the queue is, so everything must have finished here.
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(concurrency.peak, 1);
    QList<int> expected;
    for (int i = 0; i < 20; ++i)
        expected << i;
    EXPECT_EQ(order, expected);
    EXPECT_EQ(queue.operationCount(), 0);
}

TEST(OperationQueue, TheLimitBoundsTheOperationsRunningAtOnce)
{
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(3);
    Concurrency concurrency;
    std::mutex gateMutex;
    std::condition_variable gate;
    bool open = false;
    for (int i = 0; i < 9; ++i) {
        queue.addOperation([&] {
            concurrency.enter();
            {
                std::unique_lock lock(gateMutex);
                // An operation that arrives while the gate is shut stays counted in now, so
                // operations let in together are seen to overlap.
                gate.wait(lock, [&] { return open; });
            }
            concurrency.leave();
        });
    }
    {
        // The flag changes under the mutex, so a waiter cannot check it and then miss the
        // notification. An operation that starts later finds it true and does not wait.
        std::lock_guard lock(gateMutex);
        open = true;
    }
    gate.notify_all();
    queue.waitUntilAllOperationsAreFinished();
    // An upper bound only: the gate may open before three operations have started, so a lower peak
    // is valid too.
    EXPECT_LE(concurrency.peak, 3);
}

TEST(OperationQueue, CancelledOperationsFinishWithoutRunningAndCompletionBlocksRun)
{
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    std::mutex gateMutex;
    std::condition_variable gate;
    bool open = false;
    std::atomic<bool> cancelledRan{false};
    std::atomic<int> completions{0};
    // Fills the queue's single place until the gate opens, so the next operation is still waiting
    // when it is cancelled and the count of 2 cannot drop early.
    auto blocker = BlockOperation::create([&] {
        std::unique_lock lock(gateMutex);
        gate.wait(lock, [&] { return open; });
    });
    auto cancelled = BlockOperation::create([&] { cancelledRan = true; });
    cancelled->setCompletionBlock([&] { ++completions; });
    blocker->setCompletionBlock([&] { ++completions; });
    queue.addOperation(blocker);
    queue.addOperation(cancelled);
    queue.addOperation(cancelled); // already queued: ignored
    EXPECT_EQ(queue.operationCount(), 2);
    cancelled->cancel();
    {
        std::lock_guard lock(gateMutex);
        open = true;
    }
    gate.notify_all();
    // Returns although the body is never run: a cancelled operation still has to reach the
    // finished state, or this would hang.
    cancelled->waitUntilFinished();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_FALSE(cancelledRan.load());
    EXPECT_TRUE(cancelled->isFinished());
    // One for each operation: the cancelled one reports as well, and adding it twice does not make
    // it report twice.
    EXPECT_EQ(completions.load(), 2);
}
