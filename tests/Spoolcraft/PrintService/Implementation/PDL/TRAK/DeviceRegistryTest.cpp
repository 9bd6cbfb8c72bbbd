/*
 * Pins down how trak::DeviceRegistry turns a device ID, a list of PDL types or a finished probe
 * into a printer type, and that type into a printer object. The first tests work on plain values;
 * the SelectFromProbeTest fixture feeds IDs through FakeSystemServices, and there the probe has to
 * run before SelectFromProbe. During that selection the registry may show a status, wait and read
 * the ID again, so the order of the queued answers decides the outcome. Where nothing fits, the
 * tests expect StatusUnsupportedDevice and a PrinterType() of -1.
 */
#include "DeviceRegistry.h"
#include "FakeSystemServices.h"
#include "KitStatus.h"
#include "Printer.h"
#include "TestFamily.h"

#include <gtest/gtest.h>

using traktest::FakeSystemServices;
using traktest::TestProxy;

namespace {

TEST(DeviceRegistryTest, ParseDeviceIDReadsModelLevelAndStatus)
{
    trak::ParsedDeviceID parsed;
    ASSERT_EQ(trak::DeviceRegistry::ParseDeviceID("MFG:NQ;MDL:Orvio B;MODEL:Orvio A;", parsed), trak::StatusOk);
    EXPECT_EQ(parsed.model, "Orvio A"); // MODEL: is preferred
    EXPECT_EQ(parsed.level, 0);
    EXPECT_EQ(parsed.statusText, "");

    ASSERT_EQ(trak::DeviceRegistry::ParseDeviceID("MFG:NQ;MDL:Orvio C", parsed), trak::StatusOk);
    EXPECT_EQ(parsed.model, "Orvio C"); // up to the end without ';'

    // The status text stops at the first comma, so ",UP,READY" is dropped.
    ASSERT_EQ(trak::DeviceRegistry::ParseDeviceID("MDL:X;VSTATUS:$HS$M,UP,READY;", parsed), trak::StatusOk);
    EXPECT_EQ(parsed.statusText, "$HS$M");

    // An ID without a model is refused even when its other fields are well formed.
    EXPECT_EQ(trak::DeviceRegistry::ParseDeviceID("MFG:NQ;CMD:PCL;", parsed), trak::StatusNoDeviceID);
    EXPECT_EQ(trak::DeviceRegistry::ParseDeviceID("", parsed), trak::StatusNoDeviceID);
}

TEST(DeviceRegistryTest, ParseDeviceIDStatusFieldLevels)
{
    struct Case
    {
        const char *status;
        // Upper-case 'B' at offset 15 gives level 11, lower-case 'b' gives 0. In the vv form 03
        // gives 3 + 1 = 4, and 0Z reads as 00 and gives 1.
        int level;
        // The first character is the hex digit d that sets the length: 2 gives 8 * 2 + 1 = 17
        // bytes, while F asks for 121 and gets only the three that are there.
        const char *text;
    } cases[] = {
        // ";S:00": the level is the upper-case hex digit 15 places on; the status part starts 19 on.
        { ";S:00ABCDEFGHIJB...2xxxxxxxxYYYYYYYYZZ", 11, "2xxxxxxxxYYYYYYYY" },
        { ";S:00ABCDEFGHIJb...3", 0, "3" },
        // ";S:vv": the level is vv + 1 when 15 places on is '1'; the status part 21 on for 03.
        { ";S:0380000000001000000000000000", 4, "0" },
        { ";S:0480000000001ZZZZZZZZZ1abcdefghijk", 5, "1abcdefgh" },
        { ";S:0380000000002000000000000000", 0, "0" },
        // A non-hex digit counts as 0.
        { ";S:0Z80000000001", 1, "" },
        // Cut short: no level, no status, and nothing read past the end.
        { ";S:03", 0, "" },
        { ";S:00", 0, "" },
        // The status part is 8 d + 1 bytes long, as far as the text goes.
        { ";S:0180000000000000F12", 0, "F12" },
        { ";S:01800000000000001abcdefghijklm", 0, "1abcdefgh" },
    };
    for (const Case &c : cases) {
        trak::ParsedDeviceID parsed;
        // The model has no ';' of its own. The one that opens c.status ends it, and the offsets in
        // the cases count from there.
        const std::string id = std::string("MFG:NQ;MDL:Orvio Inkjet") + c.status;
        ASSERT_EQ(trak::DeviceRegistry::ParseDeviceID(id, parsed), trak::StatusOk) << id;
        EXPECT_EQ(parsed.level, c.level) << id;
        EXPECT_EQ(parsed.statusText, c.text) << id;
    }
}

// The length 14 in the last check is 7 bytes, the NUL and 6 more. Without it std::string would
// stop at the NUL and the parser would not be given the MDL field behind it.
TEST(DeviceRegistryTest, ParseDeviceIDBoundsTheModel)
{
    trak::ParsedDeviceID parsed;
    const std::string longModel(2000, 'M');
    // An over-long model is cut, not refused: 512 of the 2000 characters are kept and the status
    // is still StatusOk.
    ASSERT_EQ(trak::DeviceRegistry::ParseDeviceID("MDL:" + longModel + ";", parsed), trak::StatusOk);
    EXPECT_EQ(parsed.model.size(), 512u);
    // The text ends at a NUL byte, as it does on the wire.
    EXPECT_EQ(trak::DeviceRegistry::ParseDeviceID(std::string("MFG:NQ;\0MDL:X;", 14), parsed), trak::StatusNoDeviceID);
}

// In the row with split literals the pieces join into one string: the ten characters after "S:00"
// fill offsets 5 to 14 from the ';', which puts the '1' at 15, so the level is 1 and the type 9.
// The 03 rows have level 3 + 1 = 4, which gives 19 with PCL3GUI but is refused with LDLX.
TEST(DeviceRegistryTest, SelectFromDeviceIDByCommandSetAndModel)
{
    // The model refines what the command set allows: PCL gives 23 for the Corin Color and C300
    // models, and PCL6 gives 22 for Corin Pro 400. PCL3GUI, PCLXL and PCL5E do not count as PCL,
    // so "PCL3GUI,PCLM" reaches 39 through PCLM alone.
    struct Case
    {
        // A std::string, so that the last row can hold a NUL: 13 bytes, the NUL and 9 more make
        // 23, and the CMD field behind the NUL must not count.
        std::string id;
        int status;
        int type;
    } cases[] = {
        { "MFG:NQ;MDL:Orvio Jet 5;CMD:PCL,PJL,PCLM;", trak::StatusOk, 39 },
        { "MFG:NQ;MDL:NQ Corin Color 400;CMD:PCL,PJL,PCLM;", trak::StatusOk, 23 },
        { "MFG:NQ;MDL:NQ CORIN COLOR 400;CMD:PCL;", trak::StatusOk, 23 },
        { "MFG:NQ;MDL:NQ Corin C300;CMD:PCL 5,PJL;", trak::StatusOk, 23 },
        { "MFG:NQ;MDL:NQ Corin Pro 400;CMD:PJL,PCL6;", trak::StatusOk, 22 },
        { "MFG:NQ;MDL:NQ Corin Pro 400;CMD:PCL3GUI,PCLM;", trak::StatusOk, 39 },
        { "MFG:NQ;MDL:NQ Corin Pro 400;CMD:PCL3GUI;", trak::StatusUnsupportedDevice, -1 },
        { "MFG:NQ;MDL:NQ Corin Pro 400;CMD:PCLXL,PCL5E;", trak::StatusUnsupportedDevice, -1 },
        { "MFG:NQ;MDL:Orvio Laser;CMD:PJL,PostScript;", trak::StatusOk, 24 },
        { "MFG:NQ;MDL:Orvio Laser;CMD:LDL,PCLM;", trak::StatusUnsupportedDevice, -1 },
        // Only the command set counts: "LDL" elsewhere does not refuse the printer.
        { "MFG:NQ;MDL:Orvio LDL 3;CMD:PCLM;", trak::StatusOk, 39 },
        // The command set ends at ';': a PCLM of another field does not count.
        { "MFG:NQ;MDL:Orvio Jet 5;CMD:PCL3GUI;DES:PCLM ready;", trak::StatusUnsupportedDevice, -1 },
        { "MFG:NQ;MODEL:NQ Corin Color;COMMAND SET:PCL;", trak::StatusOk, 23 },
        // Plain text from its first byte: a leading field is not taken for length bytes.
        { "CMD:PCLM;MDL:Orvio Jet 5;", trak::StatusOk, 39 },
        { "MFG:NQ;MDL:Orvio Jet 5;", trak::StatusUnsupportedDevice, -1 },
        { "MFG:NQ;CMD:PCLM;", trak::StatusUnsupportedDevice, -1 },
        // Status-format levels pick the inkjet families whatever the command set.
        { "MFG:NQ;MDL:Orvio Ink;CMD:LDLX;S:0380000000001000;", trak::StatusUnsupportedDevice, -1 },
        { "MFG:NQ;MDL:Orvio Ink;CMD:PCL3GUI;S:0380000000001000;", trak::StatusOk, 19 },
        { "MFG:NQ;MDL:Orvio Ink;S:00"
          "8000000000"
          "1;",
            trak::StatusOk, 9 },
        // Short, empty or cut at a NUL byte.
        { "MDL", trak::StatusUnsupportedDevice, -1 },
        { "", trak::StatusUnsupportedDevice, -1 },
        { std::string("MFG:NQ;MDL:X;\0CMD:PCLM;", 23), trak::StatusUnsupportedDevice, -1 },
    };
    for (const Case &c : cases) {
        // A new registry for each row, so that no type is carried over from the row before.
        trak::DeviceRegistry registry;
        EXPECT_EQ(registry.SelectFromDeviceID(c.id), c.status) << c.id;
        EXPECT_EQ(registry.PrinterType(), c.type) << c.id;
    }
}

TEST(DeviceRegistryTest, SelectFromPDLTypesTakesTheFirstEntryThatFits)
{
    // List order decides: in the first row PCLm stands before PostScript and gives 39, not 24.
    // Entries that do not fit are passed over, and the upper-case row shows that letter case does
    // not matter.
    struct Case
    {
        std::vector<std::string> types;
        int status;
        int type;
    } cases[] = {
        { { "application/pdf", "application/PCLm", "application/postscript" }, trak::StatusOk, 39 },
        { { "image/urf", "application/vnd.nq-pcl" }, trak::StatusOk, 23 },
        { { "APPLICATION/POSTSCRIPT" }, trak::StatusOk, 24 },
        { { "application/pdf", "image/jpeg" }, trak::StatusUnsupportedDevice, -1 },
        { {}, trak::StatusUnsupportedDevice, -1 },
    };
    for (const Case &c : cases) {
        trak::DeviceRegistry registry;
        EXPECT_EQ(registry.SelectFromPDLTypes(c.types), c.status);
        EXPECT_EQ(registry.PrinterType(), c.type);
    }
}

TEST(DeviceRegistryTest, SetPrinterTypeRefusesTypesOutsideTheTable)
{
    trak::DeviceRegistry registry;
    EXPECT_EQ(registry.SetPrinterType(23), trak::StatusOk);
    // 40 is the last valid type and 41 the first one refused. A refused call leaves the earlier 23
    // in place.
    for (int type : { 42, 41, -1, -1000 }) {
        EXPECT_EQ(registry.SetPrinterType(type), trak::StatusUnsupportedDevice) << type;
        EXPECT_EQ(registry.PrinterType(), 23);
    }
    EXPECT_EQ(registry.SetPrinterType(40), trak::StatusOk);
    EXPECT_STREQ(trak::DeviceRegistry::FamilyNameForType(22), "Mono Laser");
    EXPECT_STREQ(trak::DeviceRegistry::FamilyNameForType(40), "PCLmMono");
    EXPECT_EQ(trak::DeviceRegistry::FamilyNameForType(41), nullptr);
    EXPECT_EQ(trak::DeviceRegistry::FamilyNameForType(-1), nullptr);
}

TEST(DeviceRegistryTest, InstantiatePrinterGoesThroughTheFamilyProxy)
{
    FakeSystemServices services;
    trak::DeviceRegistry registry;
    std::unique_ptr<trak::Printer> printer;
    std::string family;
    // Nothing selected, and a type whose family has no proxy.
    EXPECT_EQ(registry.InstantiatePrinter(printer, services, family), trak::StatusUnsupportedDevice);
    registry.SetPrinterType(0);
    EXPECT_EQ(registry.InstantiatePrinter(printer, services, family), trak::StatusUnsupportedDevice);

    // The proxy carries the name that InstantiatePrinter reports as the family of type 39. With it
    // in place, the call that failed for type 0 succeeds.
    TestProxy pclm("PCLm", { "Orvio Jet 5" }, 39);
    ASSERT_EQ(registry.SelectFromDeviceID("MFG:NQ;MDL:Orvio Jet 5;CMD:PCLM;"), trak::StatusOk);
    EXPECT_EQ(registry.InstantiatePrinter(printer, services, family), trak::StatusOk);
    EXPECT_NE(printer, nullptr);
    EXPECT_EQ(family, "PCLm");

    // A failure during construction comes back as its own status, so a caller can tell it from a
    // type without a proxy.
    pclm.setup.constructionStatus = trak::StatusOutOfMemory;
    EXPECT_EQ(registry.InstantiatePrinter(printer, services), trak::StatusOutOfMemory);
}

class SelectFromProbeTest : public ::testing::Test
{
protected:
    // Probes a printer whose device ID is given, then selects from that probe.
    int Select(const std::string &deviceID)
    {
        // Goes to the front, ahead of answers queued by ThenAnswers: the probe takes this ID and
        // the queued ones are left for reads during selection.
        services.deviceIDs.push_front(FakeSystemServices::WithLengthBytes(deviceID));
        services.RunProbe();
        // A fatal ASSERT does not compile in a function that returns a value, so this check is an
        // EXPECT.
        EXPECT_TRUE(services.HasDeviceID());
        return registry.SelectFromProbe(services.Probe(), services);
    }
    // Queues the answer of the next fresh read.
    void ThenAnswers(const std::string &deviceID)
    {
        // Has to be called before Select, which already runs the selection that reads these
        // answers.
        services.deviceIDs.push_back(FakeSystemServices::WithLengthBytes(deviceID));
    }

    FakeSystemServices services;
    trak::DeviceRegistry registry;
};

TEST_F(SelectFromProbeTest, ByModelLevelAndCommandSet)
{
    // The first ID below has neither command set nor status, so the proxy's model list alone leads
    // to 21.
    TestProxy proxy("TestProbeFamily", { "Orvio Probe 7" }, 21);
    EXPECT_EQ(Select("MFG:NQ;MDL:Orvio Probe 7;"), trak::StatusOk);
    EXPECT_EQ(registry.PrinterType(), 21);
    EXPECT_EQ(Select("MFG:NQ;MDL:Orvio Ink;S:00"
                     "8000000000"
                     "1;"),
        trak::StatusOk);
    EXPECT_EQ(registry.PrinterType(), 9);
    EXPECT_EQ(Select("MFG:NQ;MDL:Orvio Ink;S:00"
                     "8000000000"
                     "2;"),
        trak::StatusOk);
    EXPECT_EQ(registry.PrinterType(), 19);
    // LDL selects type 18 from a probe, whereas SelectFromDeviceID refuses it.
    EXPECT_EQ(Select("MFG:NQ;MDL:Orvio Tape;CMD:LDL;"), trak::StatusOk);
    EXPECT_EQ(registry.PrinterType(), 18);
    EXPECT_EQ(Select("MFG:NQ;MDL:Orvio Laser;CMD:PJL,Postscript;"), trak::StatusOk);
    EXPECT_EQ(registry.PrinterType(), 24);
    // A failed selection clears the type: the 24 from the call before becomes -1. SetPrinterType,
    // by contrast, keeps the earlier type when it refuses.
    EXPECT_EQ(Select("MFG:NQ;MDL:Orvio Old;"), trak::StatusUnsupportedDevice);
    EXPECT_EQ(registry.PrinterType(), -1);
}

TEST_F(SelectFromProbeTest, ByStatusCharacters)
{
    struct Case
    {
        // The second '$' group can change the type: "$C" gives 2 but "$C$1" gives 3, and "$M"
        // gives 4 but "$H$M" gives 6.
        const char *status;
        int type;
    } cases[] = {
        { "$C$1", 3 },
        { "$C", 2 },
        { "$M", 4 },
        { "$H$M", 6 },
        { "$Z$N", 8 },
        { "$L", 5 },
        { "$A$F", 15 },
        { "$H$A", 15 },
        { "$Q", -1 },
        { "$", -1 },
    };
    for (const Case &c : cases) {
        // The fake keeps its last answer for good. Without this, "$C$1" from the first row would
        // stay queued and answer any fresh read in the later rows.
        services.deviceIDs.clear();
        const int status = Select(std::string("MFG:NQ;MDL:Orvio Old;VSTATUS:") + c.status + ";");
        EXPECT_EQ(status, c.type == -1 ? trak::StatusUnsupportedDevice : trak::StatusOk) << c.status;
        EXPECT_EQ(registry.PrinterType(), c.type) << c.status;
    }
}

TEST_F(SelectFromProbeTest, WaitsOnAttentionStatusesAndAsksAgain)
{
    // The probe takes "$A$A", which shows 13; the next read gives "$Q$A", which shows 11; the one
    // after gives "$C$1", which settles on type 3.
    ThenAnswers("MFG:NQ;MDL:Orvio Old;VSTATUS:$Q$A;");
    ThenAnswers("MFG:NQ;MDL:Orvio Old;VSTATUS:$C$1;");
    EXPECT_EQ(Select("MFG:NQ;MDL:Orvio Old;VSTATUS:$A$A;"), trak::StatusOk);
    EXPECT_EQ(registry.PrinterType(), 3);
    EXPECT_EQ(services.shownStatuses, (std::vector<int> { 13, 11 }));
}

TEST_F(SelectFromProbeTest, WakesASleepingPrinter)
{
    ThenAnswers("MFG:NQ;MDL:Orvio Old;VSTATUS:$M;");
    EXPECT_EQ(Select("MFG:NQ;MDL:Orvio Old;VSTATUS:$X;"), trak::StatusOk);
    EXPECT_EQ(registry.PrinterType(), 4);
    EXPECT_EQ(services.written, "\033%Puifp.power 1;udw.quit;\033%-12345X");
    // The bytes add up as 3 + 13 + 9 + 9 = 34, so no terminating NUL is sent.
    EXPECT_EQ(services.written.size(), 34u);
    EXPECT_EQ(services.flushes, 1);
}

TEST_F(SelectFromProbeTest, CancelledWhileWaiting)
{
    services.deviceIDs.push_front(FakeSystemServices::WithLengthBytes("MFG:NQ;MDL:Orvio Old;VSTATUS:$A;"));
    services.RunProbe();
    // Set after the probe, so that only a wait made during selection can use up the cancelling
    // answer.
    services.waitAnswers = { 1 };
    EXPECT_EQ(registry.SelectFromProbe(services.Probe(), services), trak::StatusCancelled);
    EXPECT_EQ(services.shownStatuses, (std::vector<int> { 10 }));
}

} // namespace

TEST_F(SelectFromProbeTest, AttentionWaitEndsOnTheClockThoughReadsTakeTime)
{
    // A printer that needs attention for ever and takes two seconds per device ID read: the
    // bound holds on the services' clock, not only over the loop's own waits.
    services.deviceIDs.push_front(FakeSystemServices::WithLengthBytes("MFG:NQ;MDL:Orvio Old;VSTATUS:$A;"));
    services.RunProbe();
    // Restarts the clock after the probe, so that only the time spent in selection is measured.
    services.nowMilliseconds = 0;
    services.deviceIDReadMilliseconds = 2000;
    EXPECT_EQ(registry.SelectFromProbe(services.Probe(), services), trak::StatusNoDeviceInput);
    // The margin covers one read of 2000 ms that begins just before the limit, plus 500 ms.
    EXPECT_LE(services.nowMilliseconds, int64_t(trak::BoundedWait::kDefaultLimit) + 2500);
    // Running out of time must not be shown to the user as a cancelled job.
    for (int shown : services.shownStatuses)
        EXPECT_NE(shown, trak::Printer::DisplayCancelled);
}
