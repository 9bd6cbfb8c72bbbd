/*
 * Feeds scripted device IDs to RBSpruce and RBHazel and checks what they make of the status field:
 * loaded paper, display status, installed pens and sleep. Printers that run their pen check in the
 * constructor read several IDs in a row, so the order of the scripted texts is the story of the
 * test: asleep then awake, or pen missing then present. The remaining tests compare the exact
 * bytes of the cancel sequences and of one-sided and two-sided job headers with what the fake
 * services recorded.
 */
#include "RBSpruce.h"
#include "FakeSystemServices.h"
#include "InkjetPens.h"
#include "KitStatus.h"
#include "PrintContext.h"
#include "RBHazel.h"

#include <gtest/gtest.h>

using traktest::FakeSystemServices;

namespace {

const std::string kWakeUp = "\033%Puifp.power 1;udw.quit;\033%-12345X";
// The length is given because the payload holds a zero byte, where a plain C string would end. It
// is 2 bytes of reset, 6 of command prefix and the 16 payload bytes that the prefix announces, 24
// in all.
const std::string kServiceCommand("\033E\033&b16WTVR \x04\x00\x06\x01\x04\x01\x05\x01\x01\x04\x01\x64", 24);

// The status goes last with nothing added after it, so a text without its closing semicolon
// reaches the parser as an unfinished field.
std::string WithStatus(const std::string &status)
{
    return "MFG:NQ;MDL:Officewell 6100;" + status;
}

void ScriptSpruce(FakeSystemServices &services, std::initializer_list<std::string> texts)
{
    services.ScriptDeviceIDs(texts);
}

TEST(RBSpruceTest, PhotoPaperInTheStatusFieldAnswersTheTrayQueries)
{
    // PH counts only between "VSTATUS:" and the next semicolon. The first row has it there and
    // yields '9', which the queries below turn into 1 and paper 3; the other rows yield 0, hence 0
    // and -1.
    struct Case
    {
        const char *status;
        int character;
    } cases[] = {
        { "VSTATUS:$H$Q,PH,OK;", '9' },
        { "VSTATUS:$H$Q,OK;PH;", 0 }, // after the field's end
        { "VSTATUS:$H$Q,PH", 0 }, // no end to the field
        { "STATUS:PH;", 0 },
    };
    for (const Case &c : cases) {
        FakeSystemServices services;
        ScriptSpruce(services, { WithStatus(c.status) });
        trak::RBSpruce printer(services, true);
        EXPECT_EQ(printer.StatusCharacter(1), c.character) << c.status;
        const bool photo = c.character == '9';
        EXPECT_EQ(printer.StatusBitQueryA(), photo ? 1 : 0) << c.status;
        EXPECT_EQ(printer.StatusBitQueryB(1), photo ? 1 : 0) << c.status;
        EXPECT_EQ(printer.LoadedPaperSize(), photo ? 3 : -1) << c.status;
    }
}

TEST(RBSpruceTest, StatusWordsBecomeDisplayStatuses)
{
    struct Case
    {
        bool hazel;
        const char *status;
        std::optional<uint8_t> statusByte;
        int display;
    } cases[] = {
        // Paper problems are looked at first.
        { false, "VSTATUS:$H$Q,PAJM,CNCL;", {}, 19 },
        { false, "VSTATUS:$H$Q,PAPS;", {}, 19 },
        { false, "VSTATUS:$H$Q,CARS;", {}, 7 },
        { false, "VSTATUS:$H$Q,OOPA;", {}, 5 },
        { false, "VSTATUS:$H$Q,CNCL;", {}, 2 },
        { false, "VSTATUS:$H$Q,UP;", {}, 6 },
        { false, "VSTATUS:$H$Q,PAJM,UP;", {}, 19 },
        { false, "", {}, 16 },
        { false, "VSTATUS:$H$A,OK;", {}, 16 }, // the colour pen is out and the wait is cancelled
        { false, "VSTATUS:$H$Q,OK;", {}, 0 },
        { false, "VSTATUS:$H$Q,OK;", 0x00, 7 },
        { false, "VSTATUS:$H$Q,OK;", 0x28, 5 },
        { false, "VSTATUS:$H$Q,OK;", 0x20, 19 },
        { false, "VSTATUS:$H$Q,OK;", 0x08, 0 },
        { true, "VSTATUS:$H$Q,PAJM,UP;", {}, 6 }, // the cover first
        { true, "VSTATUS:$H$Q,PAPS;", {}, 19 },
        { true, "VSTATUS:$H$Q,PWDN;", {}, 3 },
        { true, "VSTATUS:$H$Q,OFFF;", {}, 3 },
        { true, "VSTATUS:$H$Q,CNCL;", {}, 0 },
        { true, "", {}, 16 },
        { true, "VSTATUS:$H$Q,OK;", 0x20, 19 },
    };
    for (const Case &c : cases) {
        FakeSystemServices services;
        services.statusByte = c.statusByte;
        ScriptSpruce(services, { WithStatus(c.status) });
        // Cancels at once, so a row with a missing pen ends instead of waiting.
        services.cancelAfterWaits = 0;
        std::unique_ptr<trak::Printer> printer;
        if (c.hazel)
            printer = std::make_unique<trak::RBHazel>(services, true);
        else
            printer = std::make_unique<trak::RBSpruce>(services, true);
        // A row without a status byte passes 0 here but is not the same as the 0x00 row: with the
        // word OK the first displays 0 and the second 7. The services' own record of whether a
        // byte exists therefore matters, not just the argument.
        EXPECT_EQ(printer->EvaluateStatus(c.statusByte.value_or(0)), c.display)
            << (c.hazel ? "hazel " : "spruce ") << c.status;
    }
}

TEST(RBSpruceTest, ASleepingPrinterIsWokenOnceAndAskedAgain)
{
    FakeSystemServices services;
    // Two sleeping answers and then an awake one; comparing all written bytes with a single
    // wake-up shows that the second sleeping answer does not trigger another.
    ScriptSpruce(services, { WithStatus("VSTATUS:$X$Q;"), WithStatus("VSTATUS:$X$Q;"), WithStatus("VSTATUS:$H$Q;") });
    trak::RBSpruce printer(services);
    EXPECT_EQ(printer.ConstructionStatus(), trak::StatusOk);
    EXPECT_EQ(printer.PenType(), 2);
    EXPECT_EQ(services.written, kWakeUp);
    EXPECT_EQ(kWakeUp.size(), 34u);
    EXPECT_EQ(services.flushes, 1);
    EXPECT_EQ(services.waits, (std::vector<uint32_t> { 2000, 2500 }));
    EXPECT_EQ(printer.PrintModeCount(), 7);

    FakeSystemServices asleep;
    ScriptSpruce(asleep, { WithStatus("VSTATUS:$X$Q;") });
    trak::RBSpruce sleeping(asleep);
    EXPECT_EQ(sleeping.ConstructionStatus(), trak::InkjetPens::kPrinterAsleep);
    // A construction that ends asleep leaves no modes behind, so callers get null even for index
    // 0.
    EXPECT_EQ(sleeping.PrintModeAt(0), nullptr);
    EXPECT_EQ(asleep.written, kWakeUp);
}

TEST(RBSpruceTest, HexPenRecordsOfTheStatusField)
{
    // ";S:00" with level 1 at offset 15; the pen field starts 19 characters in.
    const std::string levelOne = std::string("MFG:NQ;MDL:Officewell 6100;S:00") + "0000000000" + "1" + "000";
    // ";S:03" at level 0; the field starts 21 characters in, after "11" when asleep.
    const std::string levelZero = std::string("MFG:NQ;MDL:Officewell 6100;S:03") + "80000000000000";
    // The field is a count digit and then records of eight characters: 2, C0000000, C2080000. The
    // zeros in the first record mean no black pen, which puts status 12 on display until the third
    // answer brings C1100000.
    FakeSystemServices services;
    ScriptSpruce(services,
        { levelOne + "2C0000000C2080000;", levelOne + "2C0000000C2080000;", levelOne + "2C1100000C2080000;" });
    trak::RBSpruce printer(services);
    EXPECT_EQ(printer.ConstructionStatus(), trak::StatusOk);
    EXPECT_EQ(printer.PenType(), 2);
    EXPECT_EQ(services.shownStatuses, (std::vector<int> { 12, 0 })); // the black pen was missing

    FakeSystemServices sleeping;
    ScriptSpruce(sleeping,
        { levelZero + "11" + "181000000", levelZero + "11" + "181000000", levelZero + "00" + "28100000082000000" });
    trak::RBSpruce woken(sleeping);
    EXPECT_EQ(woken.ConstructionStatus(), trak::StatusOk);
    EXPECT_EQ(woken.PenType(), 2);
    EXPECT_EQ(sleeping.written, kWakeUp);
}

TEST(RBSpruceTest, CancelSequences)
{
    FakeSystemServices spruce;
    trak::RBSpruce printer(spruce);
    EXPECT_EQ(printer.SendServiceCommand(), trak::StatusOk);
    const std::string cancel3 = "\033%Puifp.multi_button_push 3;udw.quit;\033%-12345X";
    EXPECT_EQ(cancel3.size(), 46u);
    EXPECT_EQ(spruce.written, kServiceCommand + cancel3);
    EXPECT_TRUE(spruce.waits.empty());

    spruce.written.clear();
    spruce.toDeviceStatus = trak::StatusSystemError;
    // RBSpruce gives up at the first failed write, whereas RBHazel below still sends all three of
    // its sequences.
    EXPECT_EQ(printer.SendServiceCommand(), trak::StatusSystemError);
    EXPECT_EQ(spruce.written, kServiceCommand); // stops after the first sequence

    FakeSystemServices hazel;
    trak::RBHazel other(hazel);
    hazel.toDeviceStatus = trak::StatusSystemError; // each write fails; only the last counts
    EXPECT_EQ(other.SendServiceCommand(), trak::StatusSystemError);
    EXPECT_EQ(hazel.written, kWakeUp + kServiceCommand + "\033%Puifp.multi_button_push 4;udw.quit;\033%-12345X");
    EXPECT_EQ(hazel.waits, (std::vector<uint32_t> { 1000 }));
}

TEST(RBSpruceTest, TwoSidedJobsSwitchDuplexAndStartRowsAtTheTopOffset)
{
    for (const int duplex : { 0, 2 }) {
        FakeSystemServices services;
        trak::PrintContext context(services, 0, 0, 0, 0, 0, 2, 0);
        ASSERT_EQ(context.SelectDevice("RBSpruce"), trak::StatusOk);
        ASSERT_EQ(context.SetDuplexMode(duplex), 1);
        auto header = context.CurrentPrinter()->MakeHeader(context);
        ASSERT_EQ(header->SendJobHeader(), trak::StatusOk);
        const std::string &sent = services.written;
        EXPECT_EQ(sent.find("\033&l2S") != std::string::npos, duplex != 0) << duplex;
        // The newline is part of the search text because "LANGUAGE=PCL3" alone would also be found
        // in the PCL3GUI line.
        EXPECT_NE(sent.find(duplex ? "LANGUAGE=PCL3GUI\n" : "LANGUAGE=PCL3\n"), std::string::npos) << duplex;
        EXPECT_EQ(header->InitialRow(), duplex ? int32_t(context.DuplexTopOffset()) : 0);
        EXPECT_NE(sent.find("\033*g"), std::string::npos);
        EXPECT_NE(sent.find("\033*r1A\033*b2M"), std::string::npos);
    }
}

} // namespace
