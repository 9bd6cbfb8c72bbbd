/*
 * Checks the order in which two queues give objects back: first in first out, and by priority with
 * the oldest first among equals. Objects go in through addObject and come out through nextObject,
 * which returns null once the queue is empty; the draining loops rely on that. The priority queue
 * is also filled from several threads at once, to show that no object is lost.
 */
#include "foundation/KRFIFOObjectsQueue.h"
#include "foundation/KRSortedObjectsQueue.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The virtual destructor makes the type polymorphic, which the dynamic cast from an item to Job
// depends on.
struct ObjectsQueueItem
{
    virtual ~ObjectsQueueItem() = default;
    int id = 0;
};

struct Job : ObjectsQueueItem, KRSortedObjectsQueueObject
{
    Job(int identifier, qint64 priority) : m_priority(priority) { id = identifier; }
    qint64 priority() const override { return m_priority; }
    void setPriority(qint64 priority) override { m_priority = priority; }
    qint64 m_priority;
};

using ObjectsQueueItemPtr = std::shared_ptr<ObjectsQueueItem>;

// Empties the queue and returns the ids in the order they came out. A null result ends the loop,
// so null can never be a queued value.
QList<int> drain(KRObjectsQueue<ObjectsQueueItemPtr> &queue)
{
    QList<int> ids;
    while (ObjectsQueueItemPtr itemObjectsQueue = queue.nextObject())
        ids << itemObjectsQueue->id;
    return ids;
}

ObjectsQueueItemPtr itemObjectsQueue(int id)
{
    auto made = std::make_shared<ObjectsQueueItem>();
    made->id = id;
    return made;
}

} // namespace

TEST(KRFIFOObjectsQueue, GivesObjectsBackInTheOrderAddedAndIgnoresMissingOnes)
{
    auto queue = KRObjectsQueue<ObjectsQueueItemPtr>::FIFOObjectsQueue();
    EXPECT_EQ(queue->nextObject(), nullptr);
    const ObjectsQueueItemPtr second = itemObjectsQueue(2);
    queue->addObject(itemObjectsQueue(1));
    queue->addObject(nullptr);
    queue->addObject(second);
    queue->addObject(itemObjectsQueue(3));
    queue->addObject(second);
    // The null was ignored, while the object added twice counts twice: 1, 2, 3 and 2 again.
    EXPECT_EQ(queue->count(), 4);
    queue->removeObject(second); // every occurrence
    // This object was never added, so removing it changes nothing.
    queue->removeObject(itemObjectsQueue(9));
    EXPECT_EQ(drain(*queue), QList<int>({1, 3}));
    EXPECT_EQ(queue->nextObject(), nullptr);
}

TEST(KRSortedObjectsQueue, HighestPriorityFirstOldestAmongEqualsAndRefusesObjectsWithoutPriority)
{
    KRSortedObjectsQueue<ObjectsQueueItemPtr> queue;
    queue.addObject(std::make_shared<Job>(1, 5));
    queue.addObject(std::make_shared<Job>(2, 1));
    queue.addObject(itemObjectsQueue(99)); // no priority
    queue.addObject(std::make_shared<Job>(3, 5));
    EXPECT_EQ(queue.count(), 3);
    EXPECT_EQ(queue.nextObject()->id, 1);
    // A later object of higher priority overtakes the one still waiting.
    queue.addObject(std::make_shared<Job>(4, 9));
    // Job 1 is already out. Of the rest, priority 9 comes before 5 and 5 before 1, whatever the
    // order of adding.
    EXPECT_EQ(drain(queue), QList<int>({4, 3, 2}));
}

TEST(KRSortedObjectsQueue, ConcurrentProducersLoseNothing)
{
    KRSortedObjectsQueue<ObjectsQueueItemPtr> queue;
    std::vector<std::thread> producers;
    for (int t = 0; t < 4; ++t) {
        producers.emplace_back([&queue, t] {
            for (int i = 0; i < 200; ++i)
                queue.addObject(std::make_shared<Job>(t * 1000 + i, i % 7));
        });
    }
    int taken = 0;
    qint64 last = std::numeric_limits<qint64>::max();
    // Everything must be in before draining starts: a producer still running could add a higher
    // priority after a lower one had been taken, and the descending check would fail.
    for (auto &producer : producers)
        producer.join();
    while (ObjectsQueueItemPtr next = queue.nextObject()) {
        const qint64 priority = dynamic_cast<Job &>(*next).priority();
        EXPECT_LE(priority, last);
        last = priority;
        ++taken;
    }
    // Four producers add 200 jobs each.
    EXPECT_EQ(taken, 800);
}
