#include "DefaultSystemServices.h"
#include "FakeSystemServices.h"
#include "KitStatus.h"

#include <gtest/gtest.h>

using traktest::FakeSystemServices;

namespace {

const std::string kDeviceID = "MFG:NQ;MDL:Orvio Inkjet 210;CMD:PCL3GUI,PJL;CLS:PRINTER;";

TEST(SystemServicesTest, FetchDeviceIDDropsTheLengthBytesOfARawRead)
{
    FakeSystemServices services;
    services.deviceIDs = { FakeSystemServices::WithLengthBytes(kDeviceID) };
    std::string id;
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
    services.deviceIDs = { std::string("\x00\x41", 2) + kDeviceID };
    std::string id;
    EXPECT_EQ(services.FetchDeviceID(id, 512, 1), trak::StatusOk);
    EXPECT_EQ(id, kDeviceID);

    FakeSystemServices empty;
    empty.deviceIDs = { std::string("\x00\x00", 2) + kDeviceID };
    EXPECT_EQ(empty.FetchDeviceID(id, 512, 1), trak::StatusNoDeviceID);
    EXPECT_EQ(empty.deviceIDReads, 20);
}

TEST(SystemServicesTest, FetchDeviceIDWithoutModelFailsAfterTwentyAttempts)
{
    FakeSystemServices services;
    services.deviceIDs = { FakeSystemServices::WithLengthBytes("MFG:NQ;CMD:PCL;") };
    std::string id;
    EXPECT_EQ(services.FetchDeviceID(id, 512, 1), trak::StatusNoDeviceID);
    EXPECT_EQ(services.deviceIDReads, 20);
    EXPECT_EQ(services.waits, std::vector<uint32_t>(20, 100));
    EXPECT_TRUE(id.empty());
}

TEST(SystemServicesTest, FetchDeviceIDStopsWhenCancelled)
{
    FakeSystemServices services;
    services.cancelAfterWaits = 2;
    std::string id;
    EXPECT_EQ(services.FetchDeviceID(id, 512, 1), trak::StatusCancelled);
    EXPECT_EQ(services.deviceIDReads, 3);
}

TEST(SystemServicesTest, FetchDeviceIDChecksTheBufferLength)
{
    FakeSystemServices services;
    std::string id;
    EXPECT_EQ(services.FetchDeviceID(id, 2, 1), trak::StatusSystemError);
    EXPECT_EQ(services.FetchDeviceID(id, 511, 0), trak::StatusSystemError);
    EXPECT_EQ(services.FetchDeviceID(id, 512, 0), trak::StatusOk);
    EXPECT_EQ(services.FetchDeviceID(id, 512, 7), trak::StatusSystemError);
}

TEST(SystemServicesTest, ProbeParsesTheDeviceID)
{
    FakeSystemServices services;
    services.deviceIDs = { FakeSystemServices::WithLengthBytes(
        "MFG:NQ;MDL:Orvio Inkjet 210;CMD:PCL3GUI;S:0380000000001000000000000000;") };
    EXPECT_EQ(services.RunProbe(), trak::StatusOk);
    EXPECT_TRUE(services.HasDeviceID());
    EXPECT_FALSE(services.HasStatus());
    EXPECT_EQ(services.ModelName(), "Orvio Inkjet 210");
    EXPECT_EQ(services.StatusFormatLevel(), 4);
    std::string stored;
    EXPECT_EQ(services.FetchDeviceID(stored, 512, 0), trak::StatusOk);
    EXPECT_EQ(stored, services.DeviceID());
}

TEST(SystemServicesTest, ProbeWaitsForABusyPrinterThenTriesOnce)
{
    FakeSystemServices services;
    services.statusByte = 0xC0; // not ready: the probe waits with display status 8
    services.waitAnswers.assign(20, 0);
    services.waitAnswers.push_back(0); // first 500 ms wait
    services.waitAnswers.push_back(1); // second: cancelled
    EXPECT_EQ(services.RunProbe(), trak::StatusCancelled);
    EXPECT_TRUE(services.HasStatus());
    EXPECT_FALSE(services.HasDeviceID());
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
    services.ConfigureChannel({ true, false }, "ColorLaser");
    EXPECT_TRUE(services.HasDeviceID());
    EXPECT_FALSE(services.HasStatus());
    EXPECT_EQ(services.ModelName(), "ColorLaser");
    services.ConfigureChannel({ true, true }, nullptr);
    EXPECT_FALSE(services.HasStatus()); // once cleared, stays cleared
}

TEST(SystemServicesTest, QueryPrinterReadyReadsTheStatusByte)
{
    FakeSystemServices services;
    EXPECT_EQ(services.QueryPrinterReady(), 1); // no status channel
    services.statusByte = 0x18;
    services.RunProbe(); // no device ID, and a printer that answers ready: no waiting
    ASSERT_TRUE(services.HasStatus());
    EXPECT_EQ(services.QueryPrinterReady(), 1);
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
    EXPECT_EQ(services.AllocateBlock(0), nullptr);
    void *block = services.AllocateBlock(16);
    EXPECT_NE(block, nullptr);
    services.ReleaseBlock(block);
    services.ReleaseBlock(nullptr);
    uint32_t count = 5;
    const uint8_t bytes[5] = {};
    EXPECT_EQ(services.ToDevice(bytes, count), trak::StatusOk);
    EXPECT_EQ(count, 0u);
    uint8_t buffer[4];
    EXPECT_EQ(services.ReadFromPrinter(buffer, count), trak::StatusNoDeviceInput);
    int32_t port = 1;
    EXPECT_EQ(services.ReadPortStatus(port), trak::StatusNotImplemented);
    EXPECT_EQ(port, 0);
    EXPECT_FLOAT_EQ(services.RaiseToPower(2.0f, 10.0f), 1024.0f);
}

} // namespace
