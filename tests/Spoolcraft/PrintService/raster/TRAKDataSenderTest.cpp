/*
 * Sends bytes through a TRAKDataSender to a TCP sink on loopback and checks both what arrives and
 * what the delegate is told. Data enters through the sender's system services, is queued along
 * with job notifications, and leaves by the output stream of a socket pair. Delivery needs the
 * event loop, so the tests queue their work first and then wait for the recorder and the sink.
 */
#include "TRAKDataSender.h"

#include "ConsumerIOSystemServices.h"
#include "GBStreamDataConsumer.h"
#include "KitStatus.h"

#include "MainQueue.h"
#include "TcpSink.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

class Recorder : public TRAKDataSenderDelegate
{
public:
    // Counted rather than flagged, so that a second completion would show.
    int completions = 0;
    platform::ErrorPtr error;
    QList<QPair<QVariant, qint64>> notifications;
    testsupport::TcpSink *sink = nullptr;

    void dataSenderDidCompleteSending(TRAKDataSender *) override { ++completions; }
    void dataSenderErrorDidOccur(TRAKDataSender *, const platform::ErrorPtr &e) override { error = e; }
    void dataSenderJobNotification(TRAKDataSender *sender, const QVariant &info) override
    {
        notifications.append({ info, sender->streamer()->queue().requestedPartsCount() });
    }
};

struct TRAKDataSenderTest : ::testing::Test
{
    platform::ScopedManualScheduler clock;
    testsupport::TcpSink sink;
    std::shared_ptr<TRAKDataSender> sender = TRAKDataSender::dataSender();
    Recorder recorder;

    // The delegate and the stream are in place before sending starts, so an early event is not
    // lost. There is no input stream, as these tests only send.
    void connect()
    {
        const auto pair = platform::createStreamPairToHost(QHostAddress::LocalHost, sink.port());
        sender->setDelegate(&recorder);
        sender->setInputStream(nullptr, pair.output);
        sender->startSending();
    }
    void write(const QByteArray &bytes)
    {
        // Goes in as the number of bytes offered and comes back as the number not taken, so 0
        // means that all were accepted.
        uint32_t count = uint32_t(bytes.size());
        ASSERT_EQ(sender->trakSystemServices()->ToDevice(reinterpret_cast<const uint8_t *>(bytes.constData()), count),
            trak::StatusOk);
        EXPECT_EQ(count, 0u);
    }
};

TEST_F(TRAKDataSenderTest, KitOutputAndProgressArriveInStreamOrder)
{
    connect();
    write("page one;");
    sender->reportJobState({ { "page", 1 } });
    write("page two;");
    sender->reportJobState({ { "page", 2 } });
    sender->finishSending();
    // Completion is the sender's view and the closed connection the sink's; the data is compared
    // once both are in.
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.completions == 1 && sink.peerClosed(); }));
    EXPECT_FALSE(recorder.error);
    EXPECT_EQ(sink.data(), QByteArray("page one;page two;"));
    ASSERT_EQ(recorder.notifications.size(), 2);
    EXPECT_EQ(recorder.notifications[0].first.toMap().value("page"), 1);
    EXPECT_EQ(recorder.notifications[1].first.toMap().value("page"), 2);
}

TEST_F(TRAKDataSenderTest, CancellingKeepsOnlyTheCriticalEndOfTheJob)
{
    trak::SystemServices *services = sender->trakSystemServices();
    // Nothing is cancelled yet, so the wait runs its time and returns 0; after the cancellation
    // below it returns 1.
    EXPECT_EQ(services->WaitMilliseconds(10), 0);
    connect();
    // Queued before the sender's loop turns, so nothing has gone out yet.
    write(QByteArray(100000, 'r'));
    // What is written from here to the exit survives a cancellation: the 100000 bytes before it
    // are dropped and END is still sent.
    sender->enterCriticalDataMode();
    write("END");
    sender->finishSending();
    sender->exitCriticalDataMode();
    sender->cancelPendingOperations(true);
    EXPECT_TRUE(sender->trakConsumer()->IsCancelling());
    // A family waiting for the printer stops at once.
    EXPECT_EQ(services->WaitMilliseconds(1000), 1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.completions == 1 && sink.peerClosed(); }));
    EXPECT_EQ(sink.data(), QByteArray("END"));
}

TEST_F(TRAKDataSenderTest, AStreamThatCannotOpenFailsTheJob)
{
    // A port nobody listens on: take one and close it.
    quint16 port;
    {
        testsupport::TcpSink closed;
        port = closed.port();
    }
    const auto pair = platform::createStreamPairToHost(QHostAddress::LocalHost, port);
    // Set up by hand, because connect would use the port of the fixture's listening sink.
    sender->setDelegate(&recorder);
    sender->setInputStream(nullptr, pair.output);
    sender->startSending();
    write("bytes");
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.error != nullptr; }));
}

} // namespace
