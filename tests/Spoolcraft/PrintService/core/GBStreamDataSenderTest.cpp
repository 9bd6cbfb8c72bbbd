/*
 * Sends data through a GBStreamDataSender over a real local connection to a TcpSink and checks the
 * bytes that arrive and the callbacks that come back. A producer thread or the test itself fills
 * the sender, whose work on the main queue goes on while waitUntil or flushMainQueue runs. Network
 * progress is real and has to be waited for, while the sender's timeouts follow a manual clock
 * that moves only when a test advances it. A test therefore first waits for the bytes to settle
 * and then advances the clock.
 */
#include "GBStreamDataSender.h"

#include "MainQueue.h"
#include "TcpSink.h"
#include "TestSupport.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QRandomGenerator>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace {

class SenderRecorder : public GBStreamDataSenderDelegate
{
public:
    bool opened = false;
    int completions = 0;
    platform::ErrorPtr error;
    QVariantList notifications;
    QList<double> notResponding;

    void streamConnectionOpened(GBStreamDataSender *) override { opened = true; }
    void streamDataSenderDidCompleteSending(GBStreamDataSender *) override { ++completions; }
    void streamErrorDidOccur(GBStreamDataSender *, const platform::ErrorPtr &e) override { error = e; }
    void streamJobNotification(GBStreamDataSender *, const QVariant &info) override { notifications.append(info); }
    void streamNotResponding(GBStreamDataSender *, double timeout) override { notResponding.append(timeout); }
};

// A producer on a thread of its own, as a job's rendering thread is. Its work should give up
// once stop is set; leaving the scope makes room until it has, so a failed test cannot hang.
class Producer
{
public:
    // The thread starts inside the initializer list, so the work may run before the constructor
    // has returned. It can use stop, finished and m_sender because they are declared, and so
    // initialized, before m_thread.
    Producer(GBStreamDataSender &sender, std::function<void()> work)
        : m_sender(sender)
        , m_thread([this, work = std::move(work)] {
            work();
            finished = true;
        })
    { }
    ~Producer()
    {
        stop = true;
        // A producer blocked on a full queue cannot see stop, so the queue is emptied repeatedly
        // until the work returns. If the work has already ended, the loop is skipped and nothing
        // queued is cancelled.
        while (!finished) {
            m_sender.cancelPendingOperations(true);
            std::this_thread::yield();
        }
        m_thread.join();
    }
    std::atomic<bool> stop { false };
    std::atomic<bool> finished { false };

private:
    GBStreamDataSender &m_sender;
    // Has to stay the last member: the thread uses the others from its first moment.
    std::thread m_thread;
};

struct GBStreamDataSenderTest : ::testing::Test
{
    platform::ScopedManualScheduler clock;
    testsupport::TcpSink sink;
    GBStreamDataSender sender;
    SenderRecorder recorder;

    // Delegate and streams are set before start, so the opening is already reported to the
    // recorder. Without an input stream the sender has no way to read from the sink or to see it
    // close.
    void connect(bool withInput)
    {
        const auto pair = platform::createStreamPairToHost(QHostAddress::LocalHost, sink.port());
        sender.setDelegate(&recorder);
        sender.setInputStream(withInput ? pair.input : nullptr, pair.output);
        sender.start();
    }
};

// The fixed seed gives the same bytes in each run. The size has to be a multiple of 4, because
// only size / 4 whole 32-bit words are filled.
QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

TEST_F(GBStreamDataSenderTest, TenMegabytesArriveByteExact)
{
    const QByteArray payload = randomBytes(10 * 1000 * 1000);
    connect(false);
    {
        Producer producer(sender, [&] {
            qsizetype at = 0;
            int round = 0;
            while (at < payload.size()) {
                // Printer commands a few bytes at a time, then whole bands.
                const qsizetype small = std::min<qsizetype>(37, payload.size() - at);
                // A full round is 20 * 37 = 740 small bytes and a band of 150000. After 66 rounds
                // 9948840 bytes are queued, so round 67 adds 740 and a band of 50420.
                for (int i = 0; i < 20 && at < payload.size(); ++i, at += small)
                    sender.bufferData(payload.constData() + at, std::min<qsizetype>(small, payload.size() - at));
                const qsizetype band = std::min<qsizetype>(150000, payload.size() - at);
                if (band > 0)
                    sender.addDataPart(payload.mid(at, band));
                // The band would be negative if the small writes had stepped past the end; adding
                // it then brings the position back to exactly the payload's size, which ends the
                // loop.
                at += band;
                sender.addNotificationMarker(++round);
            }
            sender.completeDataParts();
        });
        ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.completions == 1 && sink.peerClosed(); }, 60000));
    }
    EXPECT_TRUE(recorder.opened);
    EXPECT_FALSE(recorder.error);
    // Comparing digests keeps a failure message short, where comparing the arrays could print
    // megabytes.
    EXPECT_EQ(QCryptographicHash::hash(sink.data(), QCryptographicHash::Sha256),
        QCryptographicHash::hash(payload, QCryptographicHash::Sha256));
    ASSERT_FALSE(recorder.notifications.isEmpty());
    EXPECT_EQ(recorder.notifications.first(), 1);
    // The markers count up from 1, so the last number equals the count only if none was lost or
    // reported twice.
    EXPECT_EQ(recorder.notifications.size(), recorder.notifications.last().toInt());
}

TEST_F(GBStreamDataSenderTest, SlowReaderBlocksTheProducerAndIsReportedNotResponding)
{
    sink.setPaused(true);
    connect(false);
    // Parts of one write portion each: every portion written takes a part, which the test sees.
    const QByteArray part = randomBytes(4096);
    const int parts = 6 * 256; // 6 MiB
    // The work reads producer.stop so that a failed assertion, which leaves the test early, does
    // not keep the thread adding parts.
    Producer producer(sender, [&] {
        for (int i = 0; i < parts && !producer.stop; ++i)
            sender.addDataPart(part);
        sender.completeDataParts();
    });
    // Stalled: bytes went out, the producer waits and no part has been taken for many turns of
    // the loop.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            // The count is read before the twenty turns and compared after them. If it moved, or a
            // turn could not be flushed, the sender was still writing and waitUntil tries again.
            const qint64 taken = sender.queue().requestedPartsCount();
            if (!recorder.opened || taken == 0)
                return false;
            for (int round = 0; round < 20; ++round) {
                if (!testsupport::flushMainQueue(1))
                    return false;
            }
            return sender.queue().isProducerWaiting() && sender.queue().requestedPartsCount() == taken
                && sender.queue().entireDataSize() >= GBStreamDataQueue::MaximumQueuedSize;
        },
        60000));
    EXPECT_FALSE(producer.finished);
    EXPECT_GE(sender.queue().entireDataSize(), GBStreamDataQueue::MaximumQueuedSize);
    // The producer is held only once the limit is reached, so the part that crosses it may exceed
    // it, but by less than its own 4096 bytes.
    EXPECT_LT(sender.queue().entireDataSize(), GBStreamDataQueue::MaximumQueuedSize + part.size());

    // Nothing moves: after more than 30 s the sender says so, and again at every tick. A loaded
    // kernel may still free a little room late and let an idle kick write once, which starts the
    // silence over; the report then still comes 33 s after the last byte went out.
    for (int tick = 0; tick < 40 && recorder.notResponding.isEmpty(); ++tick) {
        clock.advance(std::chrono::seconds(3));
        testsupport::flushMainQueue(1);
    }
    ASSERT_EQ(recorder.notResponding.size(), 1);
    // Ten ticks make 30 s, which is not yet more than 30; the eleventh gives the first report,
    // with 33.
    EXPECT_DOUBLE_EQ(recorder.notResponding.first(), 33.0);
    clock.advance(std::chrono::seconds(3));
    ASSERT_EQ(recorder.notResponding.size(), 2);
    EXPECT_DOUBLE_EQ(recorder.notResponding.last(), 36.0);

    // The reports do not end the job: once the sink reads again, all 1536 * 4096 = 6291456 bytes
    // still arrive and the sender completes normally.
    sink.setPaused(false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.completions == 1 && sink.peerClosed(); }, 60000));
    EXPECT_EQ(sink.received(), parts * part.size());
    EXPECT_TRUE(producer.finished);
}

TEST_F(GBStreamDataSenderTest, CancelKeepsOnlyCriticalBytesAndWindsDownWhenSilent)
{
    connect(false);
    // Queued before the sender's loop turns, so nothing has gone out yet.
    sender.enterCriticalDataMode();
    sender.bufferData("START", 5);
    sender.exitCriticalDataMode();
    sender.addDataPart(randomBytes(1024 * 1024));
    sender.enterCriticalDataMode();
    sender.bufferData("END", 3);
    sender.exitCriticalDataMode();
    // Drops the megabyte between the two critical writes and leaves 5 + 3 = 8 bytes to send.
    sender.cancelPendingOperations(true);
    sender.enterCancelMode();
    EXPECT_TRUE(sender.isInCancellingMode());

    ASSERT_TRUE(testsupport::waitUntil([&] { return sink.received() == 8; }));
    // The bytes are in the sink, but the sender may still have work waiting on the main queue.
    // That has to run before the clock moves, or the silence would be measured from the wrong
    // moment.
    ASSERT_TRUE(testsupport::flushMainQueue());
    clock.advance(std::chrono::seconds(3));
    EXPECT_EQ(recorder.completions, 0);
    clock.advance(std::chrono::seconds(3));
    // completeDataParts was never called; in cancel mode silence alone finishes the job, here
    // after 6 s but not after 3.
    EXPECT_EQ(recorder.completions, 1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return sink.peerClosed(); }));
    EXPECT_EQ(sink.data(), QByteArray("STARTEND"));
}

TEST_F(GBStreamDataSenderTest, PrinterClosingWithBytesQueuedIsALostConnection)
{
    // The producer offers 64 * 65536 = 4194304 bytes, far more than the sink accepts, so plenty is
    // still unsent when the connection closes.
    sink.closeAfter(100000);
    connect(true);
    const QByteArray part = randomBytes(64 * 1024);
    {
        Producer producer(sender, [&] {
            for (int i = 0; i < 64 && !producer.stop; ++i)
                sender.addDataPart(part);
            sender.completeDataParts();
        });
        ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.error != nullptr; }));
    }
    // Checked after the producer has ended, so neither its completeDataParts nor the cancelling in
    // its destructor may turn the lost connection into a completion.
    EXPECT_EQ(recorder.completions, 0);
    EXPECT_EQ(recorder.error->domain(), platform::Error::POSIXDomain);
}

TEST_F(GBStreamDataSenderTest, AfterTheLastByteCompletionWaitsForThePrinterToFallSilent)
{
    // The sink sees the end of the data but keeps its own side open, so the sender gets no close
    // to complete on.
    sink.setKeepOpenAfterEnd(true);
    connect(true);
    sender.addDataPart("job bytes");
    sender.completeDataParts();
    ASSERT_TRUE(testsupport::waitUntil([&] { return sink.peerClosed(); }));
    EXPECT_EQ(sink.data(), QByteArray("job bytes"));

    ASSERT_TRUE(testsupport::flushMainQueue());
    EXPECT_EQ(recorder.completions, 0) << "the printer may still answer";
    // Silent for more than 5 s: complete.
    clock.advance(std::chrono::seconds(5));
    // Exactly 5 s is not more than 5, so it takes the second advance to complete.
    EXPECT_EQ(recorder.completions, 0);
    clock.advance(std::chrono::seconds(5));
    EXPECT_EQ(recorder.completions, 1);
    EXPECT_FALSE(recorder.error);
    sink.closeConnection();
}

TEST_F(GBStreamDataSenderTest, PrinterClosingAfterTheLastByteCompletesAtOnce)
{
    connect(true);
    sender.addDataPart("job bytes");
    sender.completeDataParts();
    // The clock is never advanced here, so completion cannot come from the silence timeout; it has
    // to come from the sink closing, which the sender sees through its input stream.
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.completions == 1; }));
    EXPECT_FALSE(recorder.error);
    EXPECT_EQ(sink.data(), QByteArray("job bytes"));
}

} // namespace
