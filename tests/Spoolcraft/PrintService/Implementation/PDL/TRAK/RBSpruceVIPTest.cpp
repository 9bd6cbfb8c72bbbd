/*
 * Exercises RBSpruceVIP and RBGenericVIP, mostly by comparing how they read the same kind of
 * device ID status field. Fake services supply the IDs: the first is taken by a probe, the later
 * ones by the printer's constructor or by the call under test, so each script is ordered by who
 * reads it. From these answers the tests check mode lists, installed and missing pens, sleep and
 * wake-up, display statuses, ink warnings, paper and margins. Other tests cover the firmware
 * question put to older models, the cancel bytes and badly formed fields.
 */
#include "RBSpruceVIP.h"
#include "FakeSystemServices.h"
#include "KitStatus.h"
#include "RBGenericVIP.h"
#include "VIPKit.h"
#include "VIPStatus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

using traktest::FakeSystemServices;
using traktest::StatusDeviceID;
using traktest::VIPKit;

namespace {

// Fake services that read the device ID at creation; later reads answer the script.
struct Probed
{
    // Queues all answers before the probe runs: the probe takes deviceID, and whatever is in later
    // waits for the printer built afterwards. Each ID gets the length bytes that precede a device
    // ID on the wire. EXPECT is used because gtest's fatal assertions cannot be used in a
    // constructor.
    explicit Probed(const std::string &deviceID, std::deque<std::string> later = {})
    {
        services.deviceIDs = { FakeSystemServices::WithLengthBytes(deviceID) };
        for (const std::string &id : later)
            services.deviceIDs.push_back(FakeSystemServices::WithLengthBytes(id));
        EXPECT_EQ(services.RunProbe(), trak::StatusOk);
        EXPECT_TRUE(services.HasDeviceID());
    }
    // For use after the printer is built, so that construction runs on one ID and the call under
    // test on others.
    void Answer(std::deque<std::string> ids)
    {
        services.AnswerDeviceIDs({ ids.begin(), ids.end() });
    }
    // Printers work on this object, so a Probed must be declared before its printer and outlive
    // it.
    FakeSystemServices services;
};

// A count of 2 followed by two records of eight characters, C1100000 for the black pen and
// C2080000 for the colour pen. A record with zeros after the C stands for a missing pen.
const std::string kBothPensLevel1 = "2C1100000C2080000";

TEST(RBSpruceVIPTest, ModesInListOrder)
{
    struct Row
    {
        const char *name;
        int resolution, mediaCode, qualityCode, colorMode, inkCount, rowFilter;
    };
    // The rows are in RBGenericVIP's list order; RBSpruceVIP has the first nine of them, so a new
    // mode must go in at its list position.
    const Row spruce[] = {
        { "GrayModeRBCorrie", 300, 0, -1, 0, 1, 1 },
        { "RBCorrieMode", 300, -1, 0, 2, 4, 1 },
        { "RBCorrieCMYGrayMode", 300, -1, 0, 1, 4, 1 },
        { "RBCorrieCMYDraftGrayMode", 300, -1, -1, 1, 4, 1 },
        { "RBCorrieKGrayMode", 300, 0, 0, 0, 1, 1 },
        { "RBCorrie2400Mode", 1200, 5, 1, 2, 4, 1 },
        { "RBCorrieDraftMode", 300, -1, -1, 2, 4, 1 },
        { "RBCorrieBestMode", 300, 3, 1, 2, 4, 1 },
        { "RBCorriePhotoNormalMode", 300, 3, 0, 2, 4, 1 },
        { "VIPFastDraftMode", 300, 0, -2, 2, 4, 1 },
        { "VIPGrayFastDraftMode", 300, 0, -2, 0, 1, 1 },
        { "VIPAutoPQMode", 600, -1, -3, 2, 4, 1 },
        { "VIPFastPhotoMode", 300, 5, -2, 2, 4, 0 },
        { "VIPCDDVDMode", 600, 7, 1, 2, 4, 1 },
    };
    FakeSystemServices services;
    trak::RBSpruceVIP vip(services);
    trak::RBGenericVIP generic(services);
    ASSERT_EQ(vip.PrintModeCount(), 9);
    ASSERT_EQ(generic.PrintModeCount(), 14);
    for (int index = 0; index < 14; ++index) {
        const Row &row = spruce[index];
        for (const trak::Printer *printer :
            { static_cast<const trak::Printer *>(&vip), static_cast<const trak::Printer *>(&generic) }) {
            const trak::PrintMode *mode = printer->PrintModeAt(index);
            // The loop runs over all 14 rows for both printers, and RBSpruceVIP has no mode from
            // index 9 on.
            if (!mode)
                continue;
            const bool isGeneric = printer == &generic;
            SCOPED_TRACE(std::string(row.name) + (isGeneric ? " generic" : ""));
            EXPECT_EQ(VIPKit::ModeName(mode), row.name);
            EXPECT_EQ(mode->m_resolutionX[0], row.resolution);
            EXPECT_EQ(mode->m_baseResolutionY, row.resolution);
            EXPECT_EQ(mode->m_mediaCode, row.mediaCode);
            // The generic family sends its 2400 mode at the highest quality.
            EXPECT_EQ(mode->m_qualityCode, isGeneric && index == 5 ? 2 : row.qualityCode);
            EXPECT_EQ(mode->m_colorMode, row.colorMode);
            EXPECT_EQ(mode->m_inkCount, row.inkCount);
            EXPECT_EQ(mode->m_rowFilter, row.rowFilter);
            EXPECT_EQ(mode->m_colorMatching, 0);
            // Any pen set prints the generic modes; the others want both pens.
            EXPECT_EQ(mode->PenCompatible(1), isGeneric ? 1 : 0);
            if (isGeneric) {
                EXPECT_EQ(mode->m_fontCapable, 0);
            }
        }
    }
    EXPECT_EQ(vip.PrintModeAt(1)->m_fontCapable, 1);
    EXPECT_EQ(vip.ModePosition(trak::RBSpruceVIP::SlotPhotoNormal), 8);
    // No device ID was scripted here, and the pen type is still 2, the value for both pens.
    EXPECT_EQ(vip.PenType(), 2);
    EXPECT_TRUE(vip.BlackPlane());
}

TEST(RBSpruceVIPTest, InstalledPensFromTheStatusField)
{
    // At level 1 a record takes eight characters, so "4C110" promises 32 after its count digit,
    // has four, and gives 33. At level 3 the records are four long: "25000600000000000" holds 5000
    // and 6000, black then colour, and gives pen type 2, while the reverse order gives 0. Statuses
    // 17 and 33 leave the caller's pen value at -1.
    struct Case
    {
        const char *name;
        int level;
        // Characters to plant in the status field, keyed by their offset.
        std::map<int, char> chars;
        std::string pens;
        int status;
        int32_t penType;
        int32_t missing;
    } cases[] = {
        { "level 1 both", 1, {}, kBothPensLevel1, 0, 2, 0 },
        { "level 1 colour only", 1, {}, "2C0000000C2080000", 0, 1, 1 },
        { "level 1 black only", 1, {}, "2C1170000C0000000", 0, 0, 1 },
        { "level 1 unknown record", 1, {}, "2AB100000C2080000", 17, -1, 0 },
        { "level 1 one record", 1, {}, "1C1100000", 17, -1, 0 },
        { "field shorter than its count", 1, {}, "4C110", 33, -1, 0 },
        { "no count digit", 1, {}, "XC1100000C2080000", 33, -1, 0 },
        { "level 3 black then colour", 3, {}, "25000600000000000", 0, 2, 0 },
        { "level 3 colour then black", 3, {}, "26000500000000000", 0, 0, 0 },
        { "level 3 asleep", 3, { { 17, '1' }, { 18, '1' } }, "25000600000000000", 17, -1, 0 },
        { "level 3 no known pen", 3, {}, "19000000", 0, 12, 0 },
        { "level 4", 4, {}, "100000000", 0, 2, 0 },
        { "level 6 has no pen field", 6, {}, "", 0, 2, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Construction sees a plain level 2 ID; the row's own ID is supplied afterwards. The
        // expected results can only come from that second ID, so ReadInstalledPens has to ask the
        // device again instead of using the probed text.
        Probed probed(StatusDeviceID(2, {}, "100000000"));
        trak::RBSpruceVIP printer(probed.services, 1);
        probed.Answer({ StatusDeviceID(c.level, c.chars, c.pens) });
        int32_t pen = -1;
        EXPECT_EQ(printer.ReadInstalledPens(pen, 1), c.status);
        EXPECT_EQ(pen, c.penType);
        // The value is 1 whichever pen is missing; only the pen type tells black from colour.
        EXPECT_EQ(printer.MissingPens(), c.missing);
    }
}

TEST(RBSpruceVIPTest, PenCheckWakesASleepingPrinterOnce)
{
    const std::string asleep = StatusDeviceID(1, {}, "2AB100000C2080000");
    const std::string awake = StatusDeviceID(1, {}, kBothPensLevel1);
    // The probe gets the first ID, awake; the pen check then finds the printer asleep, sends the
    // wake-up and reads the last ID.
    Probed probed(awake, { asleep, awake });
    trak::RBSpruceVIP printer(probed.services);
    EXPECT_EQ(printer.ConstructionStatus(), trak::StatusOk);
    EXPECT_EQ(printer.PenType(), 2);
    const std::string wakeUp = "\033%Puifp.power 1;udw.quit;\033%-12345X";
    ASSERT_EQ(wakeUp.size(), 34u);
    EXPECT_EQ(probed.services.written, wakeUp);
    EXPECT_EQ(probed.services.waits, (std::vector<uint32_t> { 2000, 2500 }));

    // Asleep for good: the family gives the parser's answer; the generic family assumes both pens.
    Probed sleeper(asleep);
    trak::RBSpruceVIP stays(sleeper.services);
    EXPECT_EQ(stays.ConstructionStatus(), 17);
    EXPECT_EQ(stays.PrintModeCount(), 0);
    // At level 3 sleep is shown by the digits 1 and 1 at offsets 17 and 18, the same pair that
    // makes ReadInstalledPens answer 17 in the table above.
    Probed genericSleeper(StatusDeviceID(3, { { 17, '1' }, { 18, '1' } }, "100000000"));
    trak::RBGenericVIP generic(genericSleeper.services);
    EXPECT_EQ(generic.ConstructionStatus(), trak::StatusOk);
    EXPECT_EQ(generic.PenType(), 2);
    EXPECT_EQ(generic.PrintModeCount(), 14);
}

TEST(RBSpruceVIPTest, PenCheckWaitsForBothPensAtLevelOne)
{
    const std::string blackOnly = StatusDeviceID(1, {}, "2C1100000C0000000");
    // After the probe's ID the pen check meets two answers without a colour pen, showing 11 for
    // each, and then one with both pens, which brings the display back to 0.
    Probed probed(blackOnly, { blackOnly, blackOnly, StatusDeviceID(1, {}, kBothPensLevel1) });
    trak::RBSpruceVIP printer(probed.services);
    EXPECT_EQ(printer.ConstructionStatus(), trak::StatusOk);
    EXPECT_EQ(printer.PenType(), 2);
    EXPECT_EQ(probed.services.shownStatuses, (std::vector<int> { 11, 11, 0 }));

    Probed cancelled(blackOnly);
    cancelled.services.cancelAfterWaits = 1;
    trak::RBSpruceVIP gone(cancelled.services);
    EXPECT_EQ(gone.ConstructionStatus(), trak::StatusCancelled);
}

TEST(RBSpruceVIPTest, GenericPenCheckWaitsForMissingPensToBeReady)
{
    // Level 1, colour pen missing; the readiness digit at offset 12 turns on bit 2.
    const std::string notReady = StatusDeviceID(1, { { 12, '0' } }, "2C1100000C0000000");
    // '4' is binary 0100, so bit 2 is set; '0' in the other ID leaves it clear. The colour pen is
    // missing in both.
    const std::string ready = StatusDeviceID(1, { { 12, '4' } }, "2C1100000C0000000");
    Probed probed(ready);
    trak::RBGenericVIP printer(probed.services, 1);
    // Drops whatever construction showed, so the list below holds the statuses of VerifyPens
    // alone.
    probed.services.shownStatuses.clear();
    probed.Answer({ notReady, notReady, ready });
    EXPECT_EQ(printer.VerifyPens(), trak::StatusOk);
    // Black alone is accepted once the readiness bit is set, unlike RBSpruceVIP, which holds out
    // for both pens at level 1.
    EXPECT_EQ(printer.PenType(), 0);
    EXPECT_EQ(probed.services.shownStatuses, (std::vector<int> { 13, 13, 0 }));
}

TEST(RBSpruceVIPTest, PenWaitsEndWhenThePensNeverComeBack)
{
    const std::string notReady = StatusDeviceID(1, { { 12, '0' } }, "2C1100000C0000000");
    const std::string blackOnly = StatusDeviceID(1, {}, "2C1100000C0000000");
    {
        Probed probed(notReady);
        trak::RBGenericVIP printer(probed.services, 1);
        probed.Answer({ notReady });
        // The wait has a limit: a printer that stays unready ends in StatusNoDeviceInput, not in
        // an endless loop.
        EXPECT_EQ(printer.VerifyPens(), trak::StatusNoDeviceInput);
        EXPECT_EQ(probed.services.waits.back(), 500u);
    }
    {
        Probed probed(blackOnly, { blackOnly });
        trak::RBSpruceVIP printer(probed.services);
        EXPECT_EQ(printer.ConstructionStatus(), trak::StatusNoDeviceInput);
    }
}

TEST(RBSpruceVIPTest, StatusEvaluation)
{
    // Offsets 17 and 18 form a two-character code, moved to 19 and 20 at level 4: '0' and '9' give
    // display 5 in either place. The code goes before the status byte: 0x28 alone gives 5, but
    // together with 0E the answer is 19. Hex letters appear in both cases.
    struct Case
    {
        const char *name;
        int level;
        std::map<int, char> chars;
        std::optional<uint8_t> statusByte;
        int expected;
    } cases[] = {
        { "printing", 1, {}, {}, 0 },
        { "cover open", 1, { { 5, '9' } }, {}, 6 },
        { "09 held", 1, { { 17, '0' }, { 18, '9' } }, {}, 5 },
        { "0c held", 2, { { 17, '0' }, { 18, 'c' } }, {}, 20 },
        { "0E at level 1", 1, { { 17, '0' }, { 18, 'E' } }, {}, 19 },
        { "0f error", 1, { { 17, '0' }, { 18, 'f' } }, {}, 7 },
        { "05 cancelled", 1, { { 17, '0' }, { 18, '5' } }, {}, 2 },
        { "10", 1, { { 17, '1' }, { 18, '0' } }, {}, 19 },
        { "0E before the status byte", 1, { { 17, '0' }, { 18, 'E' } }, 0x28, 19 },
        { "status byte held", 1, {}, 0x28, 5 },
        { "status byte condition", 1, {}, 0x20, 19 },
        { "level 4 pair at 19", 4, { { 19, '0' }, { 20, '9' } }, {}, 5 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Level 1 needs a pen field that shows both pens, so that a missing pen does not decide
        // the result.
        const std::string id = StatusDeviceID(c.level, c.chars, c.level == 1 ? kBothPensLevel1 : "100000000");
        Probed probed(id);
        probed.services.statusByte = c.statusByte;
        // The constructor of Probed has already probed once, before the status byte was set, so
        // the probe is repeated to take it in.
        probed.services.RunProbe();
        trak::RBSpruceVIP printer(probed.services, 1);
        // Rows without a status byte pass 0x08, so their result comes from the status field.
        EXPECT_EQ(printer.EvaluateStatus(c.statusByte.value_or(0x08)), c.expected);
    }
    // No status field, or no device ID at all: not responding.
    Probed noField("MFG:NQ;MDL:NQ Inkwell 3050;CMD:PCL3GUI;");
    trak::RBSpruceVIP printer(noField.services, 1);
    EXPECT_EQ(printer.EvaluateStatus(0x08), 16);
    // Uses the same printer again: the answer stays 16 when even the device ID is gone.
    noField.services.deviceIDs.clear();
    EXPECT_EQ(printer.EvaluateStatus(0x08), 16);
}

TEST(RBSpruceVIPTest, InkWarningsFromTheStoredPenField)
{
    // At level 1 a 5 as the fourth character of a record means low: C1150000 is low, C1100000 is
    // not. At level 2 a record starts with 8 and the kind, then two digits for the state: 81020000
    // is kind 1 and low, 83010000 is kind 3 and fine, so the pair gives -4. State 03 also counts
    // as low, as 8A030000 gives -11 for kind 10. Each combination has its own negative number, and
    // 0 means no warning.
    struct Case
    {
        const char *name;
        int level;
        std::string pens;
        int expected;
    } cases[] = {
        { "level 1 both low", 1, "2C1150000C2050000", -3 },
        { "level 1 black low", 1, "2C1150000C2000000", -4 },
        { "level 1 colour low", 1, "2C1100000C2050000", -5 },
        { "level 1 fine", 1, "2C1100000C2080000", 0 },
        { "level 3 black low", 3, "25F0060000000000", -4 },
        { "level 3 colour low", 3, "2500062000000000", -18 },
        { "level 3 two low", 3, "2520072000000000", -21 },
        { "kinds 1 and 3 low", 2,
            "4810200008302000082010000"
            "8A010000",
            -12 },
        { "kind 1 low", 2, "28102000083010000", -4 },
        { "kind 10 low", 2, "18A030000", -11 },
        { "kinds x and 10 low", 2, "28A0300008502000", -15 },
        { "kinds 1, x and 3 low", 2, "3810200008402000083020000", -17 },
        { "nothing low", 2, "28101000083000000", 0 },
        { "entry without the high bit", 2, "10102000", 0 },
        { "count past the field", 2, "F81020", 0 },
    };
    // A count of F promises 15 records, far more than the field holds, and the expected answer is
    // 0, the same as for ink that is fine.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Probed probed(StatusDeviceID(c.level, {}, c.pens));
        trak::RBSpruceVIP printer(probed.services, 1);
        EXPECT_EQ(printer.InkCheckStatus(), c.expected);
    }
}

TEST(RBSpruceVIPTest, FirmwareProbeOfOlderModels)
{
    const std::string model = "NQ Inkwell 3010";
    // The job name is the only part that changes between answers; it is how the printer talks back
    // during the probe.
    auto withJob = [&](const std::string &job) {
        return "MFG:NQ;MDL:" + model + ";CMD:PCL3GUI;J:" + job + "   ;S:0000000000001000000100000000;";
    };
    // The printer is sent a job name and its J field is read until that name comes back. Only then
    // is the firmware question sent, and the next J text decides: "NEWDRIVERWARE 2" gives flag 1,
    // "READY" gives 0. Without an echo the flag stays 1.
    struct Case
    {
        const char *name;
        std::deque<std::string> answers;
        int32_t flag;
        int fontFlag;
    } cases[] = {
        { "new firmware", { withJob(""), withJob("_PJL_pjl_PJL_pjl_"), withJob("NEWDRIVERWARE 2") }, 1, 1 },
        { "old firmware", { withJob(""), withJob("_PJL_pjl_PJL_pjl_"), withJob("READY") }, 0, 0 },
        { "never echoes", { withJob("") }, 1, 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Probed probed(withJob(""), c.answers);
        trak::RBSpruceVIP printer(probed.services, 1);
        EXPECT_EQ(printer.FirmwareFlag(), c.flag);
        EXPECT_EQ(printer.PrintModeAt(0)->m_fontCapable, c.fontFlag);
        const std::string &sent = probed.services.written;
        EXPECT_NE(sent.find("\033%-12345X@PJL JOB NAME = \"_PJL_pjl_PJL_pjl_\"\n"), std::string::npos);
        // The nine bytes that leave the printer language come last in every row, also when the
        // echo never arrives.
        EXPECT_EQ(sent.substr(sent.size() - 9), "\033%-12345X");
        const bool asked = sent.find("@PJL ENTER LANGUAGE=PCL3\n\033*o5W\x0D\x06\x00\x00\x01") != std::string::npos;
        // The row's name serves as data here, so renaming "never echoes" means changing this line
        // too.
        EXPECT_EQ(asked, std::string(c.name) != "never echoes");
    }
    // 120 reads of the job name, 500 ms apart, before giving up.
    Probed silent(withJob(""));
    trak::RBSpruceVIP printer(silent.services, 1);
    // Counting only the 500 ms waits leaves out waits of other lengths; 120 of them make one
    // minute.
    EXPECT_EQ(std::count(silent.services.waits.begin(), silent.services.waits.end(), 500u), 120);

    // Models outside the probe list are left alone.
    Probed other(StatusDeviceID(1, {}, kBothPensLevel1));
    trak::RBSpruceVIP newer(other.services, 1);
    EXPECT_EQ(newer.FirmwareFlag(), 1);
    EXPECT_TRUE(other.services.written.empty());
}

TEST(RBSpruceVIPTest, GenericAnswersFromTheStatusField)
{
    // Offset 6 and 8 carry the tray bits, 17 the loaded paper, 18 the full-bleed digit.
    struct Case
    {
        // Digits 1 and 9 both lead to paper 4; 0, 5 and a character that is no digit give -1, for
        // no known paper.
        char paperDigit;
        int paper;
    } papers[] = { { '0', -1 }, { '1', 4 }, { '2', 0 }, { '3', 6 }, { '4', 14 }, { '5', -1 }, { '9', 4 }, { 'x', -1 } };
    for (const Case &c : papers) {
        Probed probed(StatusDeviceID(3, { { 17, c.paperDigit } }, "100000000"));
        trak::RBGenericVIP printer(probed.services, 1);
        EXPECT_EQ(printer.LoadedPaperSize(), c.paper) << c.paperDigit;
    }
    Probed trays(StatusDeviceID(3, { { 6, '4' }, { 8, '5' } }, "100000000"));
    trak::RBGenericVIP printer(trays.services, 1);
    EXPECT_EQ(printer.PhotoTrayEngaged(0), 1);
    EXPECT_EQ(printer.SecondTrayQuery(0), 1);
    EXPECT_EQ(printer.StatusBitQueryB(1), -1);
    // The same '1' that means paper 4 at level 3 is not taken as a paper digit at level 2.
    Probed low(StatusDeviceID(2, { { 17, '1' } }, "100000000"));
    trak::RBGenericVIP levelTwo(low.services, 1);
    EXPECT_EQ(levelTwo.LoadedPaperSize(), -1);
    EXPECT_EQ(levelTwo.PhotoTrayEngaged(0), 0);
}

TEST(RBSpruceVIPTest, GenericFullBleedAndMargins)
{
    // The kind returned also decides the bottom margin: in these rows kinds 0 and 1 keep 0.5, and
    // kinds 4, 5 and 6 reduce it to 0.125. For A6 the digits 0, 7, 1 and 2 give kinds 1, 4, 5 and
    // 6. Without a status field the paper alone decides, so A6 gets 1, letter and A4 get 4, and B5
    // is refused.
    struct Case
    {
        const char *name;
        bool statusField;
        char bleedDigit;
        int paper;
        int result;
        int32_t kind;
        float third;
        float bottom;
    } cases[] = {
        { "4x6, no full-bleed digit", true, 'x', 3, 1, 4, 0.05f, 0.125f },
        { "A6, digit 0", true, '0', 4, 1, 1, 0.05f, 0.5f },
        { "A6, digit 7", true, '7', 4, 1, 4, 0.05f, 0.125f },
        { "A6, digit 1", true, '1', 4, 1, 5, 0.05f, 0.125f },
        { "A6, digit 2", true, '2', 4, 1, 6, 0.05f, 0.125f },
        { "letter, digit 1", true, '1', 0, 1, 5, 0.098f, 0.125f },
        { "letter, digit 4", true, '4', 0, 0, 0, 0.0f, 0.5f },
        { "letter without a status field", false, 'x', 0, 1, 4, 0.05f, 0.125f },
        { "A6 without a status field", false, 'x', 4, 1, 1, 0.05f, 0.5f },
        { "A4 without a status field", false, 'x', 1, 1, 4, 0.05f, 0.125f },
        { "B5 without a status field", false, 'x', 7, 0, 0, 0.0f, 0.5f },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Probed probed(c.statusField ? StatusDeviceID(3, { { 18, c.bleedDigit } }, "100000000")
                                    : "MFG:NQ;MDL:NQ Inkwell 4100;CMD:PCL3GUI;");
        trak::RBGenericVIP printer(probed.services, 1);
        // Starts at -1 to show that the call writes its outputs even when it refuses: kind and the
        // third value then come back as 0.
        int32_t kind = -1;
        float h = -1, v = -1, third = -1, fourth = -1;
        EXPECT_EQ(printer.BorderlessSupport(c.paper, kind, h, v, &third, &fourth), c.result);
        EXPECT_EQ(kind, c.kind);
        EXPECT_FLOAT_EQ(third, c.third);
        float left, right, top, bottom;
        EXPECT_EQ(printer.PrinterMargins(c.paper, left, right, top, bottom), 1);
        EXPECT_FLOAT_EQ(left, 0.125f);
        EXPECT_FLOAT_EQ(bottom, c.bottom);
    }
    FakeSystemServices services;
    trak::RBGenericVIP printer(services);
    float left, right, top, bottom;
    // Papers 14 and 26 have margins of their own, which hold without any device ID.
    printer.PrinterMargins(14, left, right, top, bottom);
    EXPECT_EQ((std::vector<float> { left, right, top, bottom }), (std::vector<float> { 0.125f, 0.5f, 0.125f, 0.75f }));
    printer.PrinterMargins(26, left, right, top, bottom);
    EXPECT_EQ((std::vector<float> { left, right, top, bottom }), (std::vector<float> { 0.06f, 0.06f, 0.06f, 0.06f }));
}

TEST(RBSpruceVIPTest, GenericMediaForFullBleedWithPrinterMedia)
{
    FakeSystemServices services;
    trak::RBGenericVIP printer(services);
    struct Case
    {
        // Media and quality change only if full bleed is on and the media is -1. Last media 2 then
        // gives media 3 at quality 1, and last media 0 gives 0 and 0. The 7 is an arbitrary
        // starting quality that shows when nothing was touched.
        int fullBleed, lastMedia, mediaIn, mediaOut, qualityOut;
    } cases[] = { { 1, 2, -1, 3, 1 }, { 1, 0, -1, 0, 0 }, { 0, 2, -1, -1, 7 }, { 1, 2, 5, 5, 7 } };
    for (const Case &c : cases) {
        int32_t media = c.mediaIn, quality = 7;
        printer.AdjustMedia(c.fullBleed, c.lastMedia, media, quality);
        EXPECT_EQ(media, c.mediaOut);
        EXPECT_EQ(quality, c.qualityOut);
    }
}

TEST(RBSpruceVIPTest, ServiceCommandAndSettings)
{
    FakeSystemServices services;
    trak::RBSpruceVIP printer(services);
    EXPECT_EQ(printer.SendServiceCommand(), trak::StatusOk);
    // One write for each sequence: 24 bytes of service command, then 46 for the button push. When
    // the first fails, the second is not sent.
    EXPECT_EQ(services.writeSizes, (std::vector<uint32_t> { 24, 46 }));
    EXPECT_EQ(services.written.substr(0, 12), "\033E\033&b16WTVR ");
    EXPECT_EQ(services.written.substr(24), "\033%Puifp.multi_button_push 3;udw.quit;\033%-12345X");
    services.toDeviceStatus = trak::StatusSystemError;
    services.writeSizes.clear();
    EXPECT_EQ(printer.SendServiceCommand(), trak::StatusSystemError);
    EXPECT_EQ(services.writeSizes.size(), 1u);

    EXPECT_EQ(printer.GetPrinterSetting(2), 0);
    printer.SetPrinterSetting(2, 0x1FF);
    // 0x1FF does not fit in a byte and reads back as 0xFF; setting 1 is not affected.
    EXPECT_EQ(printer.GetPrinterSetting(2), 0xFF);
    EXPECT_EQ(printer.GetPrinterSetting(1), 0);
    EXPECT_EQ(printer.CheckPrintMode(printer.PrintModeAt(1)), 1); // media left to the printer
    EXPECT_EQ(printer.CheckPrintMode(printer.PrintModeAt(5)), 0); // photo media code 5
    EXPECT_EQ(printer.UseDuplexTopOffset(nullptr), 1);
}

} // namespace

namespace {

TEST(RBSpruceVIPTest, MalformedStatusFieldsAreReadWithinBounds)
{
    // Has no closing semicolon, so most of the cases below simply stop: right after the key,
    // inside the fixed part, at a count of F with no records, or within the first record. One puts
    // a zero byte where the count digit belongs, which needs std::string(1, '\0') because a
    // literal would end there.
    const std::string head = "MFG:NQ;MDL:NQ Inkwell 4100;CMD:PCL3GUI";
    const std::string cases[] = {
        head + ";S:",
        head + ";S:00",
        head + ";S:0000000000001",
        head + ";S:00000000000010000F",
        head + ";S:000000000000100000F",
        head + ";S:020000000000100000" + std::string(1, '\0') + "25",
        head + ";S:030000000000100000zz9",
        head + ";S:0400000000001000000000004" + std::string(40, 'F'),
        head + ";VSTATUS:",
        head + ";S:0000000000001000002C1",
    };
    for (const std::string &id : cases) {
        SCOPED_TRACE(id);
        Probed probed(id);
        trak::RBGenericVIP printer(probed.services, 1);
        // The pen check waits for the user on a status it cannot read: the user cancels.
        probed.services.cancelAfterWaits = 0;
        int32_t pen = -1;
        const int pens = printer.ReadInstalledPens(pen, 1);
        // The checks are ranges and not exact values: what counts is that each call returns one of
        // its regular answers for any of these texts.
        EXPECT_TRUE(pens == 0 || pens == 17 || pens == 33);
        EXPECT_LE(printer.InkCheckStatus(), 0);
        EXPECT_GE(printer.EvaluateStatus(0x08), 0);
        int32_t kind = -1;
        float h, v, third, fourth;
        printer.BorderlessSupport(3, kind, h, v, &third, &fourth);
        EXPECT_GE(kind, 0);
        EXPECT_GE(printer.LoadedPaperSize(), -1);
        // The results are not compared; the calls are made so that their reads of the short fields
        // are run too.
        printer.PhotoTrayEngaged(1);
        printer.SecondTrayQuery(1);
    }
}

} // namespace
