/*
 * Checks a queue that accepts objects on any thread and hands them to a consumer on the thread
 * whose run loop it is scheduled in. Adding only stores the object; delivery happens when that
 * loop turns, and takes objects from an inner queue that decides their order. The cases cover
 * delivery in one pass, adding before scheduling, removal, invalidation, adding from within a
 * delivery and several producers at once. Those that deliver on the main thread turn its loop
 * themselves.
 */
#include "foundation/KRFIFOObjectsQueue.h"
#include "foundation/KRSortedObjectsQueue.h"
#include "foundation/KRThreadObjectQueue.h"

#include "LoopThread.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

#include <atomic>
#include <memory>
#include <thread>

using platform::RunLoop;

namespace {

using Object = std::shared_ptr<int>;

// A FIFO queue that counts delivery passes: each pass ends with one empty take.
class PassCountingQueue : public KRFIFOObjectsQueue<Object>
{
public:
    Object nextObject() override
    {
        Object next = KRFIFOObjectsQueue<Object>::nextObject();
        if (!next)
            ++passes;
        return next;
    }
    std::atomic<int> passes{0};
};

struct ThreadObjectQueueConsumer
{
    // Notes the value, the delivering thread and how many objects were still waiting behind this
    // one.
    void objectQueue(KRThreadObjectQueue<Object> *queue, const Object &object)
    {
        if (!queue->isValid())
            deliveredAfterInvalidation = true;
        received << *object;
        threads << QThread::currentThread();
        waitingAtFirst << queue->objects().size();
    }
    QList<int> received;
    QList<QThread *> threads;
    QList<qsizetype> waitingAtFirst;
    bool deliveredAfterInvalidation = false;
};

// Joins the worker before returning, so every value is in the queue by then and the lambda may
// capture its arguments by reference.
void addFromWorker(const std::shared_ptr<KRThreadObjectQueue<Object>> &queue, QList<int> values)
{
    std::thread worker([&] {
        for (int value : values)
            queue->addObject(std::make_shared<int>(value));
    });
    worker.join();
}

} // namespace

TEST(KRThreadObjectQueue, ObjectsFromAWorkerArriveInOnePassOnTheConsumerThread)
{
    ThreadObjectQueueConsumer consumer;
    auto inner = std::make_shared<PassCountingQueue>();
    auto queue = KRThreadObjectQueue<Object>::threadObjectQueueWithTarget(&consumer, &ThreadObjectQueueConsumer::objectQueue, inner);
    ASSERT_TRUE(queue);
    queue->scheduleInRunLoop(RunLoop::main());

    // The consumer (this thread) does not turn its loop while the worker adds.
    addFromWorker(queue, {1, 2, 3});
    // Nothing can have arrived, since this thread's loop has not turned since the worker added.
    EXPECT_TRUE(consumer.received.isEmpty());

    ASSERT_TRUE(testsupport::waitUntil([&] { return consumer.received.size() == 3; }));
    // One more turn gives a surplus pass the chance to run, so that the pass count below would
    // reveal it.
    RunLoop::main()->runFor(0);
    EXPECT_EQ(consumer.received, QList<int>({1, 2, 3}));
    EXPECT_EQ(consumer.threads, QList<QThread *>(3, QThread::currentThread()));
    // At the first delivery its own object has already been taken out, leaving two of three.
    EXPECT_EQ(consumer.waitingAtFirst.first(), 2);
    EXPECT_EQ(inner->passes.load(), 1);
    queue->invalidate();
}

TEST(KRThreadObjectQueue, ObjectsAddedBeforeSchedulingArriveOnceScheduled)
{
    ThreadObjectQueueConsumer consumer;
    auto queue = KRThreadObjectQueue<Object>::threadObjectQueueWithTarget(&consumer, &ThreadObjectQueueConsumer::objectQueue);
    queue->addObject(std::make_shared<int>(7));
    // Turning the loop delivers nothing, because the queue is not yet scheduled in it; the object
    // simply waits.
    RunLoop::main()->runFor(0);
    EXPECT_TRUE(consumer.received.isEmpty());
    queue->scheduleInRunLoop(RunLoop::main());
    EXPECT_TRUE(testsupport::waitUntil([&] { return consumer.received == QList<int>({7}); }));
    queue->invalidate();
}

TEST(KRThreadObjectQueue, RemovedOrInvalidatedObjectsAreNeverDelivered)
{
    ThreadObjectQueueConsumer consumer;
    auto queue = KRThreadObjectQueue<Object>::threadObjectQueueWithTarget(&consumer, &ThreadObjectQueueConsumer::objectQueue);
    queue->scheduleInRunLoop(RunLoop::main());
    const Object removed = std::make_shared<int>(1);
    queue->addObject(removed);
    queue->addObject(std::make_shared<int>(2));
    // Takes effect because delivery waits for the loop, which has not turned since the object was
    // added.
    queue->removeObject(removed);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !consumer.received.isEmpty(); }));
    EXPECT_EQ(consumer.received, QList<int>({2}));

    addFromWorker(queue, {3, 4});
    queue->invalidate(); // before this thread turns its loop again
    // Invalidation is final: it discards 3 and 4, a later object is not kept, and scheduling again
    // does not revive the queue.
    addFromWorker(queue, {5});
    queue->scheduleInRunLoop(RunLoop::main());
    // Several turns, so that a delivery still pending from before the invalidation would have had
    // time to show up.
    for (int i = 0; i < 3; ++i)
        RunLoop::main()->runFor(0);
    EXPECT_EQ(consumer.received, QList<int>({2}));
    EXPECT_TRUE(queue->objects().isEmpty());
    EXPECT_FALSE(consumer.deliveredAfterInvalidation);
}

TEST(KRThreadObjectQueue, ADeliveredCallMayAddToTheSameQueue)
{
    QList<int> received;
    std::shared_ptr<KRThreadObjectQueue<Object>> queue
        = KRThreadObjectQueue<Object>::create([&](KRThreadObjectQueue<Object> &self, const Object &object) {
              received << *object;
              // Each delivery adds the next number until 3, so 1 leads to 2 and 2 to 3. This works
              // only if the callback may add to the queue without blocking on it.
              if (*object < 3)
                  self.addObject(std::make_shared<int>(*object + 1));
          });
    queue->scheduleInRunLoop(RunLoop::main());
    queue->addObject(std::make_shared<int>(1));
    EXPECT_TRUE(testsupport::waitUntil([&] { return received.size() == 3; }));
    EXPECT_EQ(received, QList<int>({1, 2, 3}));
    // A queue without a callback or a target could deliver nothing, so none is created.
    EXPECT_FALSE(KRThreadObjectQueue<Object>::create(nullptr));
    EXPECT_FALSE(KRThreadObjectQueue<Object>::threadObjectQueueWithTarget<ThreadObjectQueueConsumer>(nullptr, &ThreadObjectQueueConsumer::objectQueue));
}

TEST(KRThreadObjectQueue, ManyProducersOneWorkerConsumerKeepEachProducersOrder)
{
    testsupport::LoopThread consumerThread;
    std::atomic<int> delivered{0};
    // Starts at -1 so that sequence number 0 counts as an advance.
    QList<int> lastPerProducer(4, -1); // touched only on the consumer thread
    std::atomic<bool> outOfOrder{false};
    auto queue = KRThreadObjectQueue<Object>::create([&](KRThreadObjectQueue<Object> &, const Object &object) {
        // The value carries both numbers: 20003 is producer 2, sequence 3. Sequences stay below
        // 500, so they never spill into the producer part.
        const int producer = *object / 10000;
        const int sequence = *object % 10000;
        // Objects of different producers may interleave freely; only the order within one producer
        // is checked.
        if (sequence <= lastPerProducer[producer])
            outOfOrder = true;
        lastPerProducer[producer] = sequence;
        ++delivered;
    });
    queue->scheduleInRunLoop(consumerThread.loop());
    std::vector<std::thread> producers;
    for (int p = 0; p < 4; ++p) {
        producers.emplace_back([&queue, p] {
            for (int i = 0; i < 500; ++i)
                queue->addObject(std::make_shared<int>(p * 10000 + i));
        });
    }
    for (auto &producer : producers)
        producer.join();
    EXPECT_TRUE(testsupport::waitUntil([&] { return delivered.load() == 2000; }));
    EXPECT_FALSE(outOfOrder.load());
    // Runs on the consumer thread and waits, so it cannot overlap a delivery there, and the
    // callback is done with the local variables it captured before they go away.
    consumerThread.loop()->performAndWait([&] { queue->invalidate(); });
}

TEST(KRThreadObjectQueue, ASortedInnerQueueDeliversTheHighestPriorityFirst)
{
    struct Job : KRSortedObjectsQueueObject
    {
        Job(int id, qint64 priority) : id(id), m_priority(priority) {}
        qint64 priority() const override { return m_priority; }
        void setPriority(qint64 priority) override { m_priority = priority; }
        int id;
        qint64 m_priority;
    };
    using JobPtr = std::shared_ptr<Job>;
    QList<int> order;
    auto queue = KRThreadObjectQueue<JobPtr>::create([&](KRThreadObjectQueue<JobPtr> &, const JobPtr &job) { order << job->id; },
        std::make_shared<KRSortedObjectsQueue<JobPtr>>());
    queue->scheduleInRunLoop(RunLoop::main());
    std::thread worker([&] {
        queue->addObject(std::make_shared<Job>(1, 0));
        queue->addObject(std::make_shared<Job>(2, 5));
        queue->addObject(std::make_shared<Job>(3, 1));
    });
    // All three jobs must be waiting before the main loop turns; the order then comes from the
    // priorities 5, 1 and 0 and not from the order of adding.
    worker.join();
    EXPECT_TRUE(testsupport::waitUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, QList<int>({2, 3, 1}));
    queue->invalidate();
}
