/*
 * Drives a GBStreamDataQueue from both ends and checks what it hands out, when it reports events
 * and when it holds its producer back. Bytes and markers go in through addBuffer, addData and
 * addMarker and come out through nextBuffer, whose length argument is the wanted size on entry and
 * the given size on return. The recorder keeps the callbacks as strings, so a test can compare
 * their order too. Apart from the last test everything runs on one thread, so an event is already
 * recorded when the call that caused it returns.
 */
#include "GBStreamDataQueue.h"

#include <QtCore/QStringList>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Records the queue's callbacks in order; without a port they come at once on the calling thread.
class QueueRecorder : public GBStreamDataQueueDelegate
{
public:
    QStringList events;
    void queueNotEmpty(GBStreamDataQueue *) override { events.append("notEmpty"); }
    void queueCompleted(GBStreamDataQueue *) override { events.append("completed"); }
    void queueCleared(GBStreamDataQueue *, bool more) override { events.append(more ? "cleared yes" : "cleared no"); }
    void queueReachedMarker(GBStreamDataQueue *, const QVariant &marker) override
    {
        events.append("marker " + marker.toString());
    }
};

// Takes everything the queue hands out, in portions of the given size.
QByteArray drain(GBStreamDataQueue &queue, qint64 portion = 4096)
{
    QByteArray out;
    while (true) {
        const char *bytes = nullptr;
        qint64 length = portion;
        bool more = false;
        queue.nextBuffer(&bytes, &length, &more);
        // A null pointer ends the loop. It also comes from a queue that is merely empty for now,
        // so whatever is to be drained must have been added before.
        if (!bytes)
            return out;
        out.append(bytes, length);
    }
}

struct GBStreamDataQueueTest : ::testing::Test
{
    GBStreamDataQueue queue;
    QueueRecorder recorder;
    void SetUp() override { queue.setDelegate(&recorder); }
};

TEST_F(GBStreamDataQueueTest, SmallWritesAreGatheredIntoOnePart)
{
    const QByteArray chunk(1000, 'a');
    for (int i = 0; i < 4; ++i)
        queue.addBuffer(chunk.constData(), chunk.size());
    EXPECT_TRUE(recorder.events.isEmpty()) << "4000 bytes are not yet a part";
    // Bytes still being gathered are not counted. The fifth write turns the whole 5000 into one
    // part.
    EXPECT_EQ(queue.entireDataSize(), 0);
    queue.addBuffer(chunk.constData(), chunk.size());
    EXPECT_EQ(recorder.events, QStringList { "notEmpty" });
    EXPECT_EQ(queue.entireDataSize(), 5000);

    const char *bytes = nullptr;
    qint64 length = 4096;
    bool more = false;
    queue.nextBuffer(&bytes, &length, &more);
    EXPECT_EQ(length, 4096);
    // A short write gives bytes back; giving back all of them returns to the start.
    queue.rejectBufferData(4096);
    // With the position back at 0, asking for 10000 gives the part's full 5000 bytes and not the
    // 904 left after the first portion.
    length = 10000;
    queue.nextBuffer(&bytes, &length, &more);
    EXPECT_EQ(length, 5000);
    EXPECT_TRUE(more) << "the queue is not complete";

    queue.setQueueCompleted(true);
    // The bytes had already been handed out, so completing reports the cleared queue at once,
    // without another nextBuffer call.
    EXPECT_EQ(recorder.events, (QStringList { "notEmpty", "completed", "cleared no" }));
    length = 4096;
    queue.nextBuffer(&bytes, &length, &more);
    EXPECT_EQ(bytes, nullptr);
    EXPECT_FALSE(more);
}

TEST_F(GBStreamDataQueueTest, MarkerIsReachedOnlyAfterTheBytesBeforeIt)
{
    queue.addData(QByteArray(10000, 'x'));
    queue.addMarker(QStringLiteral("m"));
    queue.addData(QByteArray(100, 'y'));

    QByteArray taken;
    // Full portions give 4096, 4096 and 1808 bytes. The third stops at the end of the part, and
    // even then the marker must not have been reported.
    while (taken.size() < 10000) {
        const char *bytes = nullptr;
        qint64 length = 4096;
        bool more = false;
        queue.nextBuffer(&bytes, &length, &more);
        taken.append(bytes, length);
        EXPECT_FALSE(recorder.events.contains("marker m")) << "after " << taken.size() << " bytes";
    }
    const char *bytes = nullptr;
    qint64 length = 4096;
    bool more = false;
    // Only this call, which asks for bytes beyond the 10000, passes the marker; it goes on to
    // return the part behind it.
    queue.nextBuffer(&bytes, &length, &more);
    EXPECT_TRUE(recorder.events.contains("marker m"));
    EXPECT_EQ(QByteArray(bytes, length), QByteArray(100, 'y'));
}

TEST_F(GBStreamDataQueueTest, CancelKeepsOnlyCriticalItemsAndThePartBeingWritten)
{
    queue.addData("current");
    const char *bytes = nullptr;
    qint64 length = 3;
    bool more = false;
    // Takes "cur", which makes this part the one being written and leaves "rent" in it.
    queue.nextBuffer(&bytes, &length, &more);

    queue.addData("one");
    queue.enterCriticalDataMode();
    queue.addData("two");
    queue.addMarker(QStringLiteral("m"));
    queue.exitCriticalDataMode();
    queue.addData("three");
    recorder.events.clear();

    queue.removeAllData(true);
    EXPECT_EQ(recorder.events, QStringList { "cleared yes" });
    EXPECT_TRUE(queue.isInCancellingMode());
    EXPECT_EQ(drain(queue), QByteArray("renttwo"));
    EXPECT_TRUE(recorder.events.contains("marker m"));
    EXPECT_FALSE(queue.isInCriticalDataMode());

    // With everything drained, a second cancel finds nothing to keep and reports that no more will
    // come.
    recorder.events.clear();
    queue.removeAllData(true);
    EXPECT_EQ(recorder.events, QStringList { "cleared no" });
}

TEST_F(GBStreamDataQueueTest, ProducerWaitsWhileTwoMebibytesAreQueued)
{
    // This single part is over the limit, yet the call returns, because nothing was queued before
    // it. The next add is the one that blocks.
    queue.addData(QByteArray(3 * 1024 * 1024, 'a'));
    std::atomic<bool> added { false };
    std::thread producer([&] {
        queue.addData(QByteArray(10, 'b'));
        added = true;
    });
    while (!queue.isProducerWaiting())
        std::this_thread::yield();
    // Taking most of the large part frees nothing: it counts until the next part is taken.
    const char *bytes = nullptr;
    qint64 length = 3 * 1024 * 1024 - 1;
    bool more = false;
    queue.nextBuffer(&bytes, &length, &more);
    EXPECT_FALSE(added);
    EXPECT_TRUE(queue.isProducerWaiting());
    length = 1;
    queue.nextBuffer(&bytes, &length, &more);
    // The large part is used up but still counted; this call moves past it and lets the producer
    // go on. It must not hand out the ten new bytes itself, as drain expects them below.
    length = 4096;
    queue.nextBuffer(&bytes, &length, &more);
    producer.join();
    EXPECT_TRUE(added);
    EXPECT_EQ(drain(queue), QByteArray(10, 'b'));
}

} // namespace
