/*
 * Exercises reading and parsing of the device ID, the printer's status byte, and waits that can be
 * cancelled. Most tests script FakeSystemServices with replies and then check the result, the
 * number of reads and the recorded waits; RunProbe turns the replies into the state that the
 * accessors report. The default services and the consumer-driven services are tested as well, the
 * latter on a clock that moves only when Pause is called, so their waits take no real time.
 */
#include "ConsumerIOSystemServices.h"
#include "DefaultSystemServices.h"
#include "FakeSystemServices.h"
#include "KitStatus.h"

#include <gtest/gtest.h>

#include <vector>

using traktest::FakeSystemServices;

namespace {

const std::string kDeviceID = "MFG:NQ;MDL:Orvio Inkjet 210;CMD:PCL3GUI,PJL;CLS:PRINTER;";

TEST(SystemServicesTest, FetchDeviceIDDropsTheLengthBytesOfARawRead)
{
    FakeSystemServices services;
    services.deviceIDs = { FakeSystemServices::WithLengthBytes(kDeviceID) };
    std::string id;
    // The last argument 1 asks for a reading from the printer.
    EXPECT_EQ(services.FetchDeviceID(id, 512, 1), trak::StatusOk);
    EXPECT_EQ(id, kDeviceID);
}

TEST(SystemServicesTest, FetchDeviceIDKeepsPlainTextWhole)
{
    // A channel that answers without length bytes loses no field.
    FakeSystemServices services;
    services.deviceIDs = { kDeviceID };
    std::string id;
    EXPECT_EQ(services.FetchDeviceID(id, 512, 1), trak::StatusOk);
    EXPECT_EQ(id, kDeviceID);
}

TEST(SystemServicesTest, FetchDeviceIDAcceptsOneZeroLengthByteAndRejectsTwo)
{
    FakeSystemServices services;
    // One zero byte is normal for a text shorter than 256 bytes. The other byte says 65, which is
    // not the length of this text, and the reading is still accepted.
    services.deviceIDs = { std::string("\x00\x41", 2) + kDeviceID };
    std::string id;
    EXPECT_EQ(services.FetchDeviceID(id, 512, 1), trak::StatusOk);
    EXPECT_EQ(id, kDeviceID);

    FakeSystemServices empty;
    // Two zero bytes make the reading invalid although a whole device ID follows, so all twenty
    // attempts are used up.
    empty.deviceIDs = { std::string("\x00\x00", 2) + kDeviceID };
    EXPECT_EQ(empty.FetchDeviceID(id, 512, 1), trak::StatusNoDeviceID);
    EXPECT_EQ(empty.deviceIDReads, 20);
}

TEST(SystemServicesTest, FetchDeviceIDWithoutModelFailsAfterTwentyAttempts)
{
    FakeSystemServices services;
    // The ID is well formed but has no MDL field, and without a model it counts as no ID.
    services.deviceIDs = { FakeSystemServices::WithLengthBytes("MFG:NQ;CMD:PCL;") };
    std::string id;
    EXPECT_EQ(services.FetchDeviceID(id, 512, 1), trak::StatusNoDeviceID);
    EXPECT_EQ(services.deviceIDReads, 20);
    // A wait of 100 ms follows each attempt, the last one included, which makes 2 seconds in all.
    EXPECT_EQ(services.waits, std::vector<uint32_t>(20, 100));
    // The rejected text must not be left in the caller's string.
    EXPECT_TRUE(id.empty());
}

TEST(SystemServicesTest, FetchDeviceIDStopsWhenCancelled)
{
    FakeSystemServices services;
    services.cancelAfterWaits = 2;
    std::string id;
    EXPECT_EQ(services.FetchDeviceID(id, 512, 1), trak::StatusCancelled);
    // Two waits pass and the third is cancelled, so reading ends after the third attempt instead
    // of the twentieth.
    EXPECT_EQ(services.deviceIDReads, 3);
}

TEST(SystemServicesTest, FetchDeviceIDChecksTheBufferLength)
{
    FakeSystemServices services;
    std::string id;
    EXPECT_EQ(services.FetchDeviceID(id, 2, 1), trak::StatusSystemError);
    // With 0 as the last argument 511 is still refused, while 512 is enough.
    EXPECT_EQ(services.FetchDeviceID(id, 511, 0), trak::StatusSystemError);
    EXPECT_EQ(services.FetchDeviceID(id, 512, 0), trak::StatusOk);
    // The last argument takes 0 or 1; 7 is refused even with a large enough buffer.
    EXPECT_EQ(services.FetchDeviceID(id, 512, 7), trak::StatusSystemError);
}

TEST(SystemServicesTest, ProbeParsesTheDeviceID)
{
    FakeSystemServices services;
    services.deviceIDs = { FakeSystemServices::WithLengthBytes(
        "MFG:NQ;MDL:Orvio Inkjet 210;CMD:PCL3GUI;S:0380000000001000000000000000;") };
    EXPECT_EQ(services.RunProbe(), trak::StatusOk);
    EXPECT_TRUE(services.HasDeviceID());
    // No status byte was scripted, so the probe finds a device ID but no status channel.
    EXPECT_FALSE(services.HasStatus());
    EXPECT_EQ(services.ModelName(), "Orvio Inkjet 210");
    EXPECT_EQ(services.StatusFormatLevel(), 4);
    std::string stored;
    // With 0 the ID kept by the probe comes back, without its length bytes.
    EXPECT_EQ(services.FetchDeviceID(stored, 512, 0), trak::StatusOk);
    EXPECT_EQ(stored, services.DeviceID());
}

TEST(SystemServicesTest, ProbeWaitsForABusyPrinterThenTriesOnce)
{
    FakeSystemServices services;
    services.statusByte = 0xC0; // not ready: the probe waits with display status 8
    // These twenty answers let every failed device ID attempt run its wait to the end, so the next
    // two answers belong to the busy printer.
    services.waitAnswers.assign(20, 0);
    services.waitAnswers.push_back(0); // first 500 ms wait
    services.waitAnswers.push_back(1); // second: cancelled
    EXPECT_EQ(services.RunProbe(), trak::StatusCancelled);
    EXPECT_TRUE(services.HasStatus());
    EXPECT_FALSE(services.HasDeviceID());
    // Status 8 is shown before each of the two waits, and the cancel in the second ends the probe.
    EXPECT_EQ(services.shownStatuses, (std::vector<int> { 8, 8 }));
}

TEST(SystemServicesTest, ConfigureChannelKeepsOnlyWhatThePrinterReports)
{
    FakeSystemServices services;
    services.statusByte = 0x18;
    services.deviceIDs = { FakeSystemServices::WithLengthBytes(kDeviceID) };
    services.RunProbe();
    ASSERT_TRUE(services.HasDeviceID());
    ASSERT_TRUE(services.HasStatus());
    // The first flag is for the device ID and the second for the status. The name replaces the
    // model that was read.
    services.ConfigureChannel({ true, false }, "ColorLaser");
    EXPECT_TRUE(services.HasDeviceID());
    EXPECT_FALSE(services.HasStatus());
    EXPECT_EQ(services.ModelName(), "ColorLaser");
    // Asking for the status again does not bring it back: the call can take a channel away but not
    // add one.
    services.ConfigureChannel({ true, true }, nullptr);
    EXPECT_FALSE(services.HasStatus()); // once cleared, stays cleared
}

TEST(SystemServicesTest, QueryPrinterReadyReadsTheStatusByte)
{
    FakeSystemServices services;
    // A printer that can't report its status counts as ready, otherwise a job would wait for an
    // answer that never comes.
    EXPECT_EQ(services.QueryPrinterReady(), 1); // no status channel
    services.statusByte = 0x18;
    services.RunProbe(); // no device ID, and a printer that answers ready: no waiting
    ASSERT_TRUE(services.HasStatus());
    EXPECT_EQ(services.QueryPrinterReady(), 1);
    // The byte is read again at each query, so changing it after the probe is enough.
    for (uint8_t byte : { 0xC0, 0xC8, 0xF8 }) {
        services.statusByte = byte;
        EXPECT_EQ(services.QueryPrinterReady(), 0) << int(byte);
    }
}

TEST(SystemServicesTest, DefaultServicesStartWithoutDeviceID)
{
    trak::DefaultSystemServices services;
    EXPECT_EQ(services.ConstructionStatus(), trak::StatusOk);
    EXPECT_FALSE(services.HasDeviceID());
    EXPECT_EQ(services.LastDisplayedStatus(), -1);
    // An empty request gives null rather than a block of no size.
    EXPECT_EQ(services.AllocateBlock(0), nullptr);
    void *block = services.AllocateBlock(16);
    EXPECT_NE(block, nullptr);
    services.ReleaseBlock(block);
    services.ReleaseBlock(nullptr);
    uint32_t count = 5;
    const uint8_t bytes[5] = {};
    EXPECT_EQ(services.ToDevice(bytes, count), trak::StatusOk);
    // The count is both input and output: 5 bytes go in, and 0 are left unsent.
    EXPECT_EQ(count, 0u);
    uint8_t buffer[4];
    EXPECT_EQ(services.ReadFromPrinter(buffer, count), trak::StatusNoDeviceInput);
    // Starts at 1 so that the reset to 0 can be seen even though the call is not implemented.
    int32_t port = 1;
    EXPECT_EQ(services.ReadPortStatus(port), trak::StatusNotImplemented);
    EXPECT_EQ(port, 0);
    EXPECT_FLOAT_EQ(services.RaiseToPower(2.0f, 10.0f), 1024.0f);
}

} // namespace

namespace {

// Consumer services on a clock of the test's own: pauses advance it, and the consumer asks to
// cancel once it reaches the given time.
class SystemServicesTestClockConsumer : public trak::ITRAKDataConsumer
{
public:
    // Accepts everything at once, so writing never affects the timing.
    uint32_t WriteData(const uint8_t *, uint32_t length) override { return length; }
    // A negative cancelAt means no cancel at all, while 0 cancels before the first pause.
    bool IsCancelling() override { return cancelAt >= 0 && now >= cancelAt; }
    int64_t now = 0;
    int64_t cancelAt = -1;
};

// Replaces the real pause with one that records its length and moves the consumer's clock. The
// consumer is held by reference as well as by the base class, so it must outlive the services.
class SystemServicesTestClockServices : public trak::AConsumerIOSystemServices
{
public:
    explicit SystemServicesTestClockServices(SystemServicesTestClockConsumer &consumer)
        : trak::AConsumerIOSystemServices(&consumer)
        , m_consumer(consumer)
    { }
    std::vector<uint32_t> pauses;

protected:
    void Pause(uint32_t milliseconds) override
    {
        pauses.push_back(milliseconds);
        m_consumer.now += milliseconds;
    }

private:
    SystemServicesTestClockConsumer &m_consumer;
};

} // namespace

TEST(SystemServicesTest, ConsumerWaitTakesItsTimeAndEndsEarlyOnCancel)
{
    // The length of the wait, the time of the cancel, the expected return value, and the time that
    // should have passed on the clock.
    struct Case
    {
        uint32_t wait;
        int64_t cancelAt;
        int result;
        int64_t waited;
    } cases[] = {
        { 500, -1, 0, 500 },
        { 120, -1, 0, 120 },
        { 0, -1, 0, 0 },
        { 2000, 120, 1, 150 }, // noticed at the end of the slice it falls in
        { 500, 0, 1, 0 },
    };
    for (const Case &c : cases) {
        SystemServicesTestClockConsumer consumer;
        consumer.cancelAt = c.cancelAt;
        SystemServicesTestClockServices services(consumer);
        EXPECT_EQ(services.WaitMilliseconds(c.wait), c.result) << c.wait;
        EXPECT_EQ(consumer.now, c.waited) << c.wait;
        // Short slices keep a cancel from going unnoticed for long. With a cancel at 120 the third
        // slice of 50 ends at 150, and the wait stops there.
        for (uint32_t pause : services.pauses)
            EXPECT_LE(pause, 50u);
    }
}

TEST(SystemServicesTest, ConstructionTakesNoRealWait)
{
    // The creation probe fails its device ID reads; its retry waits must not block the caller.
    trak::DefaultSystemServices plain;
    EXPECT_EQ(plain.WaitedMilliseconds(), 0u);

    SystemServicesTestClockConsumer consumer;
    SystemServicesTestClockServices services(consumer);
    // While the base constructor runs, the Pause override is not yet in force, so the list of
    // pauses alone could not show a wait made there. This counter covers it.
    EXPECT_EQ(services.WaitedMilliseconds(), 0u);
    EXPECT_EQ(services.ConstructionStatus(), trak::StatusOk);
    EXPECT_TRUE(services.pauses.empty());

    // Once constructed, waits take their time.
    EXPECT_EQ(services.WaitMilliseconds(100), 0);
    EXPECT_EQ(services.WaitedMilliseconds(), 100u);
    EXPECT_EQ(consumer.now, 100);
}
