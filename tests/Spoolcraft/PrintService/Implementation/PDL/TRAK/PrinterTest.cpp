/*
 * Drives a test printer against fake system services and checks what it writes, how long it waits,
 * what it shows the user and which status it returns. The fake is scripted through its fields: how
 * many bytes a write accepts, what a wait answers, the status byte and the device IDs to read. It
 * also records writes, waits and shown statuses, which the tests then compare. A test usually
 * probes first, builds the printer, and only then scripts the trouble, so that construction sees a
 * healthy device. Stall and byte counters are set directly to reach checks that would otherwise
 * need a long job.
 */
#include "Printer.h"
#include "FakeSystemServices.h"
#include "GrayMode.h"
#include "KitStatus.h"
#include "KitTables.h"
#include "TestFamily.h"

#include <gtest/gtest.h>

using traktest::FakeSystemServices;
using traktest::TestPrinter;
using traktest::TestPrinterSetup;

namespace {

// Takes the length from the string and not from a terminator, so zero bytes in the data are sent
// as well.
int Send(trak::Printer &printer, const std::string &bytes)
{
    return printer.Send(reinterpret_cast<const uint8_t *>(bytes.data()), uint32_t(bytes.size()));
}

// Services that probed the given device ID, then start a fresh record.
void ScriptProbe(FakeSystemServices &services, const std::string &deviceID)
{
    // The probe itself may wait and show statuses, so both records are emptied afterwards and a
    // test sees only what its printer does. The count of device ID reads is not reset here.
    services.deviceIDs = { FakeSystemServices::WithLengthBytes(deviceID) };
    services.RunProbe();
    services.waits.clear();
    services.shownStatuses.clear();
}

TEST(PrinterTest, SendWritesEverythingAcrossPartialWrites)
{
    FakeSystemServices services;
    TestPrinter printer(services, {});
    // Ten bytes go out in four passes: 4 are accepted, then none, then 3, and once the script is
    // used up the fake takes the remaining 3. The printer must go on from the first unsent byte,
    // or the text would repeat or lose a part.
    services.acceptCounts = { 4, 0, 3 };
    EXPECT_EQ(Send(printer, "0123456789"), trak::StatusOk);
    EXPECT_EQ(services.written, "0123456789");
    EXPECT_EQ(services.writeSizes, (std::vector<uint32_t> { 4, 0, 3, 3 }));
    // The pass that moved nothing waited 200 ms; each unfinished pass 100 ms; the end 0 ms.
    EXPECT_EQ(services.waits, (std::vector<uint32_t> { 100, 200, 100, 100, 0 }));
    EXPECT_EQ(services.shownStatuses.back(), trak::Printer::DisplayPrinting);
}

TEST(PrinterTest, SendOfNothingWritesNothingUnlessTheJobEnded)
{
    FakeSystemServices services;
    TestPrinter printer(services, {});
    // A real byte gives Send a valid pointer, so that only the size of 0 is being tested.
    const uint8_t byte = 0;
    EXPECT_EQ(printer.Send(&byte, 0), trak::StatusOk);
    EXPECT_TRUE(services.waits.empty());
    printer.SetJobEnded(true);
    EXPECT_EQ(printer.Send(&byte, 0), trak::StatusOk);
    EXPECT_TRUE(services.written.empty());
    EXPECT_EQ(services.waits, (std::vector<uint32_t> { 0 })); // the end-of-send checks ran
    // With the job ended, the zero-length wait still asks whether the user cancelled; an answer of
    // 1 turns the empty send into a cancelled one.
    services.waitAnswers = { 1 };
    EXPECT_EQ(printer.Send(&byte, 0), trak::StatusCancelled);
}

TEST(PrinterTest, SendPassesAChannelErrorUp)
{
    FakeSystemServices services;
    TestPrinter printer(services, {});
    services.toDeviceStatus = trak::StatusNoDeviceInput;
    EXPECT_EQ(Send(printer, "abc"), trak::StatusNoDeviceInput);
}

TEST(PrinterTest, CancelAtThePrinterStaysCancelled)
{
    struct Case
    {
        const char *fresh;
        bool cancelled;
    } cases[] = {
        { "MFG:NQ;MDL:Orvio Ink;STATUS:CNCL;", true },
        // Level 0: the two characters 17 on from ';' of ";S:".
        { "MFG:NQ;MDL:Orvio Ink;S:"
          "00000000000000"
          "05;",
            true },
        { "MFG:NQ;MDL:Orvio Ink;S:"
          "00000000000000"
          "04;",
            false },
        { "MFG:NQ;MDL:Orvio Ink;S:"
          "000000000000",
            false },
    };
    // Counting from the ';' of ";S:", the level is at 3 and 4 if 14 zeros follow the colon, at 3
    // to 16, so the deciding pair sits at 17 and 18: "05" means cancelled, "04" does not. The last
    // case has only 12 characters after the colon, ends before 17, and must count as not
    // cancelled.
    for (const Case &c : cases) {
        FakeSystemServices services;
        ScriptProbe(services, "MFG:NQ;MDL:Orvio Ink;");
        TestPrinterSetup setup;
        setup.pollForCancel = 1;
        TestPrinter printer(services, setup);
        // Enough bytes have gone by for the next Send to ask the printer whether it was cancelled;
        // together with pollForCancel this makes it read the fresh ID scripted below.
        printer.SetBytesSincePoll(150000);
        services.deviceIDs = { FakeSystemServices::WithLengthBytes(c.fresh) };
        EXPECT_EQ(Send(printer, "row"), c.cancelled ? trak::StatusCancelled : trak::StatusOk) << c.fresh;
        EXPECT_EQ(printer.JobCancelled(), c.cancelled);
        if (!c.cancelled)
            continue;
        EXPECT_EQ(services.shownStatuses, (std::vector<int> { trak::Printer::DisplayCancelled }));
        // The cancel is remembered: a second Send is refused without another device ID read, and
        // neither the first row nor the second reaches the printer.
        const int reads = services.deviceIDReads;
        EXPECT_EQ(Send(printer, "more"), trak::StatusCancelled);
        EXPECT_EQ(services.deviceIDReads, reads);
        EXPECT_TRUE(services.written.empty());
    }
}

TEST(PrinterTest, PrinterErrorCancelsOnceTheUserGivesUp)
{
    FakeSystemServices services;
    services.statusByte = 0x08; // a status channel: the probe finds no device ID and does not wait
    services.RunProbe();
    services.waits.clear();
    ASSERT_TRUE(services.HasStatus());
    TestPrinter printer(services, {});
    // One more than the stall limit of 30, so the first pass that moves nothing makes Send look at
    // the status byte.
    printer.SetStallCount(31);
    services.statusByte = 0x00; // neither 0x08 nor 0x20: printer error
    services.acceptCounts = { 0 };
    // The first answer belongs to the 200 ms pause of the stalled pass, the next three to the 500
    // ms waits on the error. The user gives up at the fourth, yet the result is
    // StatusNoDeviceInput and not StatusCancelled, because the printer's error is what ended the
    // job.
    services.waitAnswers = { 0, 0, 0, 1 };
    EXPECT_EQ(Send(printer, "abc"), trak::StatusNoDeviceInput);
    EXPECT_TRUE(printer.JobCancelled());
    EXPECT_EQ(services.shownStatuses, (std::vector<int> { trak::Printer::DisplayError }));
    EXPECT_EQ(services.waits, (std::vector<uint32_t> { 200, 500, 500, 500 }));
}

TEST(PrinterTest, EvaluateStatusReadsTheStatusByteBits)
{
    FakeSystemServices services;
    services.statusByte = 0x08;
    services.RunProbe();
    TestPrinter printer(services, {});
    // The two bits are read together: neither is an error, both mean held, 0x20 alone is a
    // condition of its own, and 0x08 alone is normal. Repeating 0x08 adds up busy time: the first
    // call reaches 30 and still counts as printing, the second reaches 60, which is over 59.
    EXPECT_EQ(printer.EvaluateStatus(0x00), trak::Printer::DisplayError);
    EXPECT_EQ(printer.EvaluateStatus(0x28), trak::Printer::DisplayHeld);
    EXPECT_EQ(printer.EvaluateStatus(0x20), trak::Printer::DisplayStatusByteCondition);
    EXPECT_EQ(printer.EvaluateStatus(0x08), trak::Printer::DisplayPrinting);
    // Busy time grows by the stall limit (30) each time: busy after more than 59.
    EXPECT_EQ(printer.EvaluateStatus(0x08), trak::Printer::DisplayBusy);
}

TEST(PrinterTest, FlushSendsExactlyTheSizeInZeroBytes)
{
    FakeSystemServices services;
    TestPrinter printer(services, {});
    EXPECT_EQ(printer.Flush(10000), trak::StatusOk);
    EXPECT_EQ(services.written, std::string(10000, '\0'));
    // Ten writes for 10000 bytes means blocks of 1000, and the block must be given back once the
    // flush is done.
    EXPECT_EQ(services.writeSizes.size(), 10u);
    EXPECT_EQ(services.liveBlocks, 0u);

    services.written.clear();
    services.writeSizes.clear();
    // When 1000 bytes cannot be had, the block is halved to 500, so 1250 goes out as 500, 500 and
    // a last part of 250. The size must stay exact whatever the block.
    services.failAllocationSizes = { 1000 };
    EXPECT_EQ(printer.Flush(1250), trak::StatusOk);
    EXPECT_EQ(services.writeSizes, (std::vector<uint32_t> { 500, 500, 250 }));

    // These are the sizes that halving 1000 leads through, rounding down: 125 gives 62, 31 gives
    // 15, then 7. With all of them refused, the flush gives up and reports it.
    services.failAllocationSizes = { 1000, 500, 250, 125, 62, 31, 15, 7 };
    EXPECT_EQ(printer.Flush(100), trak::StatusOutOfMemory);
}

TEST(PrinterTest, SendRasterRowFramesThePlanes)
{
    const std::string color = "CCCCC";
    const std::string black = "KK";
    trak::RowPlanes row;
    row.row[trak::RowPlanes::kColor] = reinterpret_cast<const uint8_t *>(color.data());
    row.size[trak::RowPlanes::kColor] = 5;

    struct Case
    {
        int blackPlane;
        bool withBlack;
        bool last;
        std::string expected;
    } cases[] = {
        { 0, false, false, "\033*b5VCCCCC" },
        { 0, false, true, "\033*b5WCCCCC" },
        { 1, false, true, "\033*b0V\033*b5WCCCCC" },
        { 1, true, true, "\033*b2VKK\033*b5WCCCCC" },
    };
    // A plane ends in 'V' while more of the row may follow and in 'W' when it closes the row, so
    // only the last argument changes the colour plane's letter. With a black plane configured,
    // black goes first, and a row without black data still sends an empty "0V" plane to keep the
    // planes in step.
    for (const Case &c : cases) {
        FakeSystemServices services;
        TestPrinterSetup setup;
        setup.blackPlane = c.blackPlane;
        TestPrinter printer(services, setup);
        // Works on a copy, so black data added for one case does not carry over into the next.
        trak::RowPlanes planes = row;
        if (c.withBlack) {
            planes.row[trak::RowPlanes::kBlack] = reinterpret_cast<const uint8_t *>(black.data());
            planes.size[trak::RowPlanes::kBlack] = 2;
        }
        EXPECT_EQ(printer.SendRasterRow(planes, c.last), trak::StatusOk);
        EXPECT_EQ(services.written, c.expected);
    }
}

TEST(PrinterTest, LocatePenFieldFindsTheStatusField)
{
    struct Case
    {
        const char *fresh;
        int status;
        const char *field; // null: none
    } cases[] = {
        { "MFG:NQ;MDL:Ink;VSTATUS:$HS,PENS;", trak::StatusOk, "$HS,PENS;" },
        { "MFG:NQ;MDL:Ink;S:03"
          "8000000000000000"
          "PEN",
            trak::StatusOk, "PEN" }, // 21 on
        { "MFG:NQ;MDL:Ink;S:01"
          "80000000000000"
          "PEN",
            trak::StatusOk, "PEN" }, // 19 on
        { "MFG:NQ;MDL:Ink;S:03", trak::StatusNoDeviceID, nullptr },
        { "MFG:NQ;MDL:Ink;", trak::StatusNoDeviceID, nullptr },
        // Level 6 (";S:05", '1' 15 places on) has no such field and needs none.
        { "MFG:NQ;MDL:Ink;S:0580000000001", trak::StatusOk, nullptr },
    };
    // For the ";S:" forms the place of the field depends on the level: after "03", 16 characters
    // fill places 5 to 20 and the field starts at 21; after "01", 14 characters fill 5 to 18 and
    // it starts at 19. An ID too short to hold the field gives StatusNoDeviceID.
    for (const Case &c : cases) {
        FakeSystemServices services;
        TestPrinter printer(services, {});
        services.deviceIDs = { FakeSystemServices::WithLengthBytes(c.fresh) };
        // Status and field are checked apart, because success without a field is a valid answer at
        // level 6.
        std::optional<std::string> field;
        EXPECT_EQ(printer.LocatePenField(field, true), c.status) << c.fresh;
        EXPECT_EQ(field.has_value(), c.field != nullptr) << c.fresh;
        if (c.field && field) {
            EXPECT_EQ(*field, c.field);
        }
    }
}

TEST(PrinterTest, ModesAndFixedAnswers)
{
    FakeSystemServices services;
    ScriptProbe(services, "MFG:NQ;MDL:NQ Corin Pro;CMD:PCL,PJL;");
    TestPrinterSetup setup;
    setup.Add(traktest::PlainMode(0, 0, 2)).AddMode<trak::GrayMode>(trak::KitTables::GrayMap());
    TestPrinter printer(services, setup);
    // Both printers in this test list PJL in their command set, but only the Corin model reports
    // PJL status, so the command set alone does not decide.
    EXPECT_TRUE(printer.PJLStatus());
    EXPECT_EQ(printer.PrintModeCount(), 2);
    EXPECT_NE(printer.PrintModeAt(1), nullptr);
    // Two modes make 0 and 1 the valid places; one past the end and a negative index both give
    // null.
    EXPECT_EQ(printer.PrintModeAt(2), nullptr);
    EXPECT_EQ(printer.PrintModeAt(-1), nullptr);
    printer.NumberModes();
    EXPECT_EQ(printer.PrintModeAt(1)->m_index, 1);
    EXPECT_EQ(printer.PenType(), trak::Printer::kUnknownPen);
    EXPECT_EQ(printer.SetPens(1), trak::StatusOk);
    EXPECT_EQ(printer.PenType(), 1);

    EXPECT_EQ(printer.SendServiceCommand(), trak::StatusOk);
    const uint8_t command[24] = { 0x1B, 0x45, 0x1B, 0x26, 0x62, 0x31, 0x36, 0x57, 0x54, 0x56, 0x52, 0x20, 0x04, 0x00,
        0x06, 0x01, 0x04, 0x01, 0x05, 0x01, 0x01, 0x04, 0x01, 0x64 };
    // The length is given because the command holds a zero byte, at which a plain C string would
    // stop.
    EXPECT_EQ(services.written, std::string(reinterpret_cast<const char *>(command), 24));

    FakeSystemServices plain;
    ScriptProbe(plain, "MFG:NQ;MDL:Orvio Ink;CMD:PCL,PJL;");
    EXPECT_FALSE(TestPrinter(plain, {}).PJLStatus());
}

TEST(PrinterTest, GrayModesCarryTheirInksAndPens)
{
    const uint32_t *map = trak::KitTables::GrayMap();
    trak::GrayMode gray(map);
    EXPECT_EQ(gray.m_inkCount, 1);
    EXPECT_EQ(gray.m_colorMode, 0);
    EXPECT_TRUE(gray.PenCompatible(0));
    EXPECT_TRUE(gray.PenCompatible(2));
    // Pen 1 is the colour pen alone, with no black to print gray from, so the mode must turn it
    // down while accepting 0 and 2.
    EXPECT_FALSE(gray.PenCompatible(1));
    EXPECT_EQ(gray.m_colorMaps[0], map);
    EXPECT_EQ(gray.m_colorMaps[1], nullptr);
    EXPECT_EQ(gray.MediaCompatible(0), 1);
    EXPECT_EQ(gray.MediaCompatible(2), 0);
}

} // namespace

TEST(PrinterTest, StatusWaitsEndOnCancelAndWhenTheStatusNeverChanges)
{
    // A status that never clears, with a user who never cancels, ends after the wait limit.
    struct Case
    {
        uint8_t statusByte;
        // Waits to let pass before the user cancels; -1 means never.
        int cancelAfterWaits;
        int expected;
    } cases[] = {
        { 0x28, -1, trak::StatusNoDeviceInput }, // held
        { 0x28, 3, trak::StatusCancelled },
        { 0x00, -1, trak::StatusNoDeviceInput }, // printer error
        { 0x00, 3, trak::StatusNoDeviceInput },
    };
    for (const Case &c : cases) {
        FakeSystemServices services;
        services.statusByte = 0x08;
        services.RunProbe();
        services.waits.clear();
        TestPrinter printer(services, {});
        printer.SetStallCount(31);
        services.statusByte = c.statusByte;
        services.acceptCounts = { 0 };
        services.cancelAfterWaits = c.cancelAfterWaits;
        EXPECT_EQ(Send(printer, "abc"), c.expected) << int(c.statusByte);
        EXPECT_TRUE(printer.JobCancelled());
        uint64_t waited = 0;
        for (uint32_t ms : services.waits)
            waited += ms;
        // The extra 1000 ms leaves room for waits outside the bounded one, such as the 200 ms
        // pause of a pass that moved nothing.
        EXPECT_LE(waited, trak::BoundedWait::kDefaultLimit + 1000u) << int(c.statusByte);
    }
}

TEST(PrinterTest, StatusWaitThatRunsOutIsNotShownAsCancelled)
{
    // Nobody cancels: the job ends on the services' clock, showing why rather than "cancelled".
    struct Case
    {
        uint8_t statusByte;
        int lastShown;
    } cases[] = {
        { 0x28, trak::Printer::DisplayNotResponding }, // held for ever
        { 0x00, trak::Printer::DisplayError },
    };
    for (const Case &c : cases) {
        FakeSystemServices services;
        services.statusByte = 0x08;
        services.RunProbe();
        TestPrinter printer(services, {});
        printer.SetStallCount(31);
        services.statusByte = c.statusByte;
        services.acceptCounts = { 0 };
        // Record and clock start afresh after construction, so the checks below cover this Send
        // alone.
        services.shownStatuses.clear();
        services.nowMilliseconds = 0;
        EXPECT_EQ(Send(printer, "abc"), trak::StatusNoDeviceInput) << int(c.statusByte);
        ASSERT_FALSE(services.shownStatuses.empty());
        EXPECT_EQ(services.shownStatuses.back(), c.lastShown) << int(c.statusByte);
        for (int shown : services.shownStatuses)
            EXPECT_NE(shown, trak::Printer::DisplayCancelled) << int(c.statusByte);
        EXPECT_LE(services.nowMilliseconds, int64_t(trak::BoundedWait::kDefaultLimit) + 1000) << int(c.statusByte);
    }
}

TEST(PrinterTest, CoverOpenWaitEndsOnCancelWhenTheCoverClosesAndWhenItNeverDoes)
{
    const std::string open = "MFG:NQ;MDL:Orvio Ink;VSTATUS:$H$Q,UP;";
    const std::string closed = "MFG:NQ;MDL:Orvio Ink;VSTATUS:$H$Q,OK;";
    struct Case
    {
        const char *name;
        std::vector<std::string> deviceIDs; // read in turn during the wait, the last for ever
        int cancelAfterWaits;
        int expected;
        int lastShown;
    } cases[] = {
        { "cancelled", { open }, 3, trak::StatusCancelled, trak::Printer::DisplayCoverOpen },
        { "closed", { open, open, closed }, -1, trak::StatusOk, trak::Printer::DisplayPrinting },
        { "never closed", { open }, -1, trak::StatusNoDeviceInput, trak::Printer::DisplayNotResponding },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeSystemServices services;
        // The printer is built with the cover closed; the open cover comes only with the IDs
        // scripted after it, so the message has to come from Send.
        ScriptProbe(services, closed);
        TestPrinter printer(services, {});
        // The printer stopped taking bytes long enough to be asked how it is.
        printer.SetStallCount(4);
        services.acceptCounts = { 0 };
        services.deviceIDs.clear();
        for (const std::string &id : c.deviceIDs)
            services.deviceIDs.push_back(FakeSystemServices::WithLengthBytes(id));
        services.cancelAfterWaits = c.cancelAfterWaits;
        services.nowMilliseconds = 0;
        // In the "closed" case the third ID ends the wait and the same Send goes on to write all
        // of "abc". In the other two the job is marked cancelled and nothing is written, but the
        // last status shown tells them apart: the cover message stays after a cancel, and running
        // out of time replaces it.
        EXPECT_EQ(Send(printer, "abc"), c.expected);
        ASSERT_GE(services.shownStatuses.size(), 1u);
        EXPECT_EQ(services.shownStatuses.front(), trak::Printer::DisplayCoverOpen);
        EXPECT_EQ(services.shownStatuses.back(), c.lastShown);
        EXPECT_EQ(printer.JobCancelled(), c.expected != trak::StatusOk);
        EXPECT_EQ(services.written, c.expected == trak::StatusOk ? "abc" : "");
        EXPECT_LE(services.nowMilliseconds, int64_t(trak::BoundedWait::kDefaultLimit) + 2000);
    }
}
