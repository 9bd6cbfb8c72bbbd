/*
 * Covers how installed pens are read from a device ID field and how a printer waits for pens that
 * fit. The parsers are tested with tables of fields, each giving a status and a pen code. The
 * families are then constructed on fake services with scripted device IDs, so that parser, pen
 * check and display messages work together, and WaitForPens is called directly for the cases where
 * no fitting pen arrives. Side margins of the plain families are checked as well.
 */
#include "InkjetPens.h"
#include "FakeSystemServices.h"
#include "KitStatus.h"
#include "PrintContext.h"
#include "Printer.h"
#include "RBAlderPhoto.h"
#include "RBThorn.h"
#include "RBWillow.h"
#include "SelkirkTarn.h"
#include "TestFamily.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using trak::InkjetPens;

namespace {

constexpr int kNoField = trak::StatusNoDeviceID;
constexpr int kAsleep = InkjetPens::kPrinterAsleep;
// A value that none of the tables expects from a parser, so finding it afterwards proves that the
// parser did not write to the pen.
constexpr int32_t kUnchanged = -7;

struct ParseCase
{
    const char *field; // null: no field
    int status;
    int32_t pen; // kUnchanged when the parser leaves it
};

template <typename Parse> void RunCases(const char *name, Parse parse, std::initializer_list<ParseCase> cases)
{
    for (const ParseCase &c : cases) {
        std::optional<std::string> field;
        // A null entry leaves the optional empty, which is a different input from a field that is
        // present but has no characters.
        if (c.field)
            field = c.field;
        // Reset for every case; otherwise a pen from the previous case could hide a parser that
        // writes nothing.
        int32_t pen = kUnchanged;
        EXPECT_EQ(parse(field, pen), c.status) << name << " " << (c.field ? c.field : "(none)");
        EXPECT_EQ(pen, c.pen) << name << " " << (c.field ? c.field : "(none)");
    }
}

std::string WithClosingAt(const char *start, size_t position, char after)
{
    // Pads the start with dots so that the closing '$' lands at the zero-based index given. "$C"
    // with 512 and 'R' becomes '$', 'C', 510 dots, '$' at index 512 and 'R' at 513.
    std::string field(start);
    field.resize(position, '.');
    field += '$';
    field += after;
    return field;
}

TEST(InkjetPensTest, LetterPairs)
{
    // The closing '$' is found up to index 512 and no further. Both strings are named variables
    // because the table keeps only their c_str() pointers.
    const std::string lastSeen = WithClosingAt("$C", 512, 'R');
    const std::string tooFar = WithClosingAt("$C", 513, 'R');
    RunCases("letter pair", InkjetPens::ParseLetterPair,
        {
            { "$C.$R;", trak::StatusOk, 2 },
            { "$C.$;", trak::StatusOk, 0 },
            { "$M.$R", trak::StatusOk, 4 },
            { "$M.$x", trak::StatusOk, 3 },
            { "$Q.$R", trak::StatusOk, 1 },
            { "$Q.$", trak::StatusOk, 12 },
            // A '$' in third place is not the closing one.
            { "$C$R", kNoField, kUnchanged },
            { "$C", kNoField, kUnchanged },
            { "C.$R", kNoField, kUnchanged },
            { "", kNoField, kUnchanged },
            { nullptr, kNoField, kUnchanged },
            { lastSeen.c_str(), trak::StatusOk, 2 },
            { tooFar.c_str(), kNoField, kUnchanged },
        });
}

TEST(InkjetPensTest, SingleLetters)
{
    // Only the letter after a leading '$' counts here. With no letter the result is pen 12 and a
    // good status, whereas a missing '$' is an error.
    RunCases("single letter", InkjetPens::ParseSingleLetter,
        {
            { "$C", trak::StatusOk, 0 },
            { "$R;", trak::StatusOk, 1 },
            { "$", trak::StatusOk, 12 },
            { "C$", kNoField, kUnchanged },
            { nullptr, kNoField, kUnchanged },
        });
}

TEST(InkjetPensTest, StatusLetters)
{
    // The limit is one lower than for letter pairs: index 511 is the last that is found. A closing
    // '$' at index 2 is accepted here, as in "$H$Q", while the letter-pair parser refuses it.
    const std::string lastSeen = WithClosingAt("$H", 511, 'Q');
    const std::string tooFar = WithClosingAt("$H", 512, 'Q');
    RunCases("status letters", InkjetPens::ParseStatusLetters,
        {
            { "$H$Q", trak::StatusOk, 2 },
            { "$L.$A", trak::StatusOk, 0 },
            { "$Z.$M;", trak::StatusOk, 0 },
            { "$H.$X", trak::StatusOk, 0 },
            { "$Q$B", trak::StatusOk, 1 },
            { "$Q$A", trak::StatusOk, 12 },
            { "$X", kAsleep, kUnchanged },
            { "$H", kNoField, kUnchanged },
            { "H$Q", kNoField, kUnchanged },
            { lastSeen.c_str(), trak::StatusOk, 2 },
            { tooFar.c_str(), kNoField, kUnchanged },
        });
}

TEST(InkjetPensTest, HexPenRecords)
{
    // The first digit is the number of records, and each record has eight hex digits.
    // "28100000082000000" therefore holds 81000000 and 82000000, 1 + 2 x 8 = 17 characters; alone
    // they give pens 0 and 1, together 2. The same text with one digit less is rejected.
    struct Case
    {
        const char *field;
        // Passed to the parser next to the field and able to change the answer: "181000000" gives
        // pen 0 with an empty string and the asleep status with "11".
        const char *before;
        int32_t level;
        int status;
        int32_t pen;
    } cases[] = {
        { "181000000", "", 0, trak::StatusOk, 0 },
        { "28100000082000000", "", 0, trak::StatusOk, 2 },
        { "182000000", "", 0, trak::StatusOk, 1 },
        { "183000000", "", 0, trak::StatusOk, 11 },
        { "18a000000", "", 3, trak::StatusOk, 11 }, // record digits in either case
        { "28100000084000000", "", 0, trak::StatusOk, 2 },
        { "184000000", "", 0, trak::StatusOk, 1 },
        { "101000000", "", 0, trak::StatusOk, 12 }, // bit 7 clear: skipped
        { "0", "", 0, trak::StatusOk, 12 },
        { "181F80000", "", 0, kAsleep, kUnchanged },
        { "181000000", "11", 0, kAsleep, kUnchanged },
        { "2C1100000C2080000", "", 1, trak::StatusOk, 2 },
        { "2C0000000C2080000", "", 1, trak::StatusOk, 1 },
        { "2C0000000C0000000", "", 1, trak::StatusOk, 12 },
        { "2C1170000C0000000", "", 1, trak::StatusOk, 0 },
        { "2C1180000C0000000", "", 1, kAsleep, kUnchanged },
        { "2C1100000C3000000", "", 1, kAsleep, kUnchanged },
        { "1C1100000", "", 1, kAsleep, kUnchanged },
        // Cut short, not hex, or a first digit that is no upper-case hex digit.
        { "2810000008200000", "", 0, kNoField, kUnchanged },
        { "18Z000000", "", 0, kNoField, kUnchanged },
        { "2C1100000C20800Q0", "", 1, kNoField, kUnchanged },
        { "a81000000", "", 0, kNoField, kUnchanged },
        { "", "", 0, kNoField, kUnchanged },
    };
    for (const Case &c : cases) {
        int32_t pen = kUnchanged;
        // Asleep and malformed records alike must leave the pen untouched, which the next check
        // confirms through kUnchanged.
        EXPECT_EQ(InkjetPens::ParseHexRecords(c.field, c.before, c.level, pen), c.status) << c.field;
        EXPECT_EQ(pen, c.pen) << c.field;
    }
    // The count is in bytes, so two bytes need four digits. Either case is accepted, and three
    // digits fail.
    uint8_t bytes[2] = {};
    EXPECT_TRUE(InkjetPens::AsciiHexToBinary("aF0c", bytes, 2));
    EXPECT_EQ(bytes[0], 0xAF);
    EXPECT_EQ(bytes[1], 0x0C);
    EXPECT_FALSE(InkjetPens::AsciiHexToBinary("aF0", bytes, 2));
}

// The letter-pair families wait for pens that fit, telling the display what is missing.
TEST(InkjetPensTest, PenChecksOfTheLetterPairFamilies)
{
    // These are labels for the switch below; Briar is tested through the RBAlderPhoto class.
    enum Family { Tarn, Thorn, Briar, Willow };
    struct Case
    {
        // The same pens can suit one family and not another: "$Q..$R" is taken by Thorn, but Briar
        // shows 10 and Willow 12.
        Family family;
        const char *pens;
        int display; // -1: taken at once
    } cases[] = {
        { Tarn, "$C..$x", -1 },
        { Tarn, "$M..$x", 11 },
        { Tarn, "$Q..$x", 13 },
        { Thorn, "$Q..$R", -1 },
        { Thorn, "$M..$R", -1 },
        { Thorn, "$C..$x", 11 },
        { Thorn, "$M..$x", 11 },
        { Thorn, "$Q..$x", 13 },
        { Briar, "$M..$R", -1 },
        { Briar, "$Q..$R", 10 },
        { Briar, "$C..$x", 11 },
        { Briar, "$M..$x", 11 },
        { Briar, "$Q..$x", 13 },
        { Willow, "$C..$R", -1 },
        { Willow, "$C..$x", 11 },
        { Willow, "$Q..$R", 12 },
        { Willow, "$M..$x", 14 },
        { Willow, "$M..$R", 14 },
        { Willow, "$Q..$x", 13 },
    };
    for (const Case &c : cases) {
        traktest::FakeSystemServices services;
        // The unfitting pens are reported twice before "$C..$R", a pair that all four families
        // take. The second report keeps them in place past the first reading, and the third lets
        // the wait end.
        for (const char *pens : { c.pens, c.pens, "$C..$R" })
            services.deviceIDs.push_back(traktest::FakeSystemServices::WithLengthBytes(
                std::string("MFG:NQ;MDL:Deskwell 820;VSTATUS:") + pens + ";"));
        services.RunProbe();
        std::unique_ptr<trak::Printer> printer;
        // Constructing the printer is the whole exercise: the pen check and any wait run inside
        // the constructor, so the results are examined straight afterwards.
        switch (c.family) {
        case Tarn:
            printer = std::make_unique<trak::SelkirkTarn>(services);
            break;
        case Thorn:
            printer = std::make_unique<trak::RBThorn>(services);
            break;
        case Briar:
            printer = std::make_unique<trak::RBAlderPhoto>(services);
            break;
        case Willow:
            printer = std::make_unique<trak::RBWillow>(services);
            break;
        }
        const std::string where = std::to_string(int(c.family)) + " " + c.pens;
        EXPECT_EQ(printer->ConstructionStatus(), trak::StatusOk) << where;
        // A wait shows its message once and then 0 to clear it. Pens taken at once must leave the
        // display alone.
        const std::vector<int> shown = c.display < 0 ? std::vector<int> {} : std::vector<int> { c.display, 0 };
        EXPECT_EQ(services.shownStatuses, shown) << where;
        EXPECT_EQ(services.waits.size(), c.display < 0 ? 0u : 1u) << where;
    }
}

// Every plain PCL3 inkjet family takes its side margins from the paper.
TEST(InkjetPensTest, SideMarginsOfThePlainFamilies)
{
    for (const char *family :
        { "SRTarn", "SRRill", "SRMoraine", "RBAlderPhoto", "RBThorn", "RBAlder", "RBSedge", "RBFern" }) {
        // Only the side margin depends on the paper: 0.135 inch for paper 1 and 0.25 for paper 0,
        // which therefore loses 0.5 inch of its width.
        for (const auto &[paper, side] : { std::pair { 1, 0.135f }, std::pair { 0, 0.25f } }) {
            traktest::FakeSystemServices services;
            trak::PrintContext context(services, 0, 0, paper, 0, 0, 2, 0);
            ASSERT_EQ(context.SelectDevice(family), trak::StatusOk) << family;
            EXPECT_FLOAT_EQ(context.ImageableLeft(), side) << family << " paper " << paper;
            EXPECT_FLOAT_EQ(context.ImageableWidth(), context.PaperWidth() - 2 * side) << family;
            EXPECT_FLOAT_EQ(context.ImageableTop(), 0.125f) << family;
            // Top and bottom margins are unequal, 0.125 and 0.67 inch, so 0.795 inch of the height
            // is lost on either paper.
            EXPECT_FLOAT_EQ(context.ImageableHeight(), context.PaperHeight() - 0.125f - 0.67f) << family;
        }
    }
}

} // namespace

TEST(InkjetPensTest, PenWaitEndsOnCancelAndWhenThePensNeverCome)
{
    // Pens that are never installed: the wait ends on cancel, at its own limit, or at the
    // deadline of a bounded wait already open around it (limits do not add up).
    struct Case
    {
        // With -1 the fake never cancels, so the wait has to end through a time limit.
        int cancelAfterWaits;
        uint32_t outerLimit; // 0: no wait open around it
        int expected;
        // Upper bound on the fake clock, 5,000 ms above the limit in the uncancelled cases. With
        // an outer wait of 60,000 ms the inner one must stop by 65,000 instead of running for its
        // own default limit.
        int64_t atMost;
    } cases[] = {
        { 3, 0, trak::StatusCancelled, 60 * 1000 },
        { -1, 0, trak::StatusNoDeviceInput, int64_t(trak::BoundedWait::kDefaultLimit) + 5000 },
        { -1, 60 * 1000, trak::StatusNoDeviceInput, 65 * 1000 },
    };
    for (const Case &c : cases) {
        traktest::FakeSystemServices services;
        traktest::TestPrinterSetup setup;
        setup.installedPens = 12;
        traktest::TestPrinter printer(services, setup);
        services.cancelAfterWaits = c.cancelAfterWaits;
        // Optional, because the outer wait is opened for one case only; it then stays open until
        // the end of the iteration, around the whole call below.
        std::optional<trak::BoundedWait> outer;
        if (c.outerLimit)
            outer.emplace(services, c.outerLimit);
        int32_t pen = 12;
        bool waited = false;
        // Only pen 2 is accepted while the printer keeps reporting 12, so the wait can never
        // succeed and has to return one of the two error statuses.
        const int status = InkjetPens::WaitForPens(
            printer, pen, [](int32_t p) { return p == 2; }, [](int32_t) { return 13; }, waited);
        EXPECT_EQ(status, c.expected) << c.cancelAfterWaits << " " << c.outerLimit;
        EXPECT_TRUE(waited);
        EXPECT_LE(services.nowMilliseconds, c.atMost) << c.cancelAfterWaits << " " << c.outerLimit;
        // Ending the wait must not put the cancelled message on the display, not even in the case
        // that was cancelled.
        for (int shown : services.shownStatuses)
            EXPECT_NE(shown, trak::Printer::DisplayCancelled);
    }
}
