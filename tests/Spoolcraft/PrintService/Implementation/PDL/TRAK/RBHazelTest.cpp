/*
 * Tests two related inkjet families, RBHazel and RBClover: the job header they send, their default
 * modes and their pen checks. Header tests select the device and a print mode through a
 * PrintContext before asking the printer for its header, since language and starting row depend on
 * the mode. Pen tests build the printer directly on scripted services, because the check runs
 * during construction.
 */
#include "RBHazel.h"
#include "FakeSystemServices.h"
#include "KitStatus.h"
#include "PrintContext.h"
#include "RBClover.h"

#include <gtest/gtest.h>

using traktest::FakeSystemServices;

namespace {

void ScriptHazel(FakeSystemServices &services, std::initializer_list<const char *> pens)
{
    services.ScriptPenFields("Deskwell 1400", { pens.begin(), pens.end() });
}

TEST(RBHazelTest, TextlessModesSwitchToTheGuiLanguageAndStartAtTheTopOffset)
{
    struct Case
    {
        int quality;
        int32_t fontCapable;
        const char *language;
    } cases[] = {
        { 0, 0, "PCL3GUI" }, // RBMyrtleMode1
        { 1, 1, "PCL3" }, // RBMyrtleMode3
    };
    for (const Case &c : cases) {
        FakeSystemServices services;
        trak::PrintContext context(services, 0, 0, 1, 0, 0, 2, 0);
        ASSERT_EQ(context.SelectDevice("RBHazel"), trak::StatusOk);
        // Zero or less counts as success here; only a positive status stops the test.
        ASSERT_LE(context.SelectPrintMode(c.quality, 0, 2, 0), 0);
        ASSERT_EQ(context.CurrentMode()->m_fontCapable, c.fontCapable);
        auto header = context.CurrentPrinter()->MakeHeader(context);
        ASSERT_EQ(header->SendJobHeader(), trak::StatusOk);
        const std::string &sent = services.written;
        const std::string start = std::string("\033E\033%-12345X@PJL ENTER LANGUAGE=") + c.language + "\n";
        // Position 0 is required: nothing may go out before the reset and the language switch.
        EXPECT_EQ(sent.find(start), 0u) << c.language;
        const std::string unit = "\033&l-2H\033&u" + std::to_string(context.DotsPerInchY()) + "D";
        EXPECT_NE(sent.find(unit), std::string::npos) << c.language;
        const bool margins = sent.find("\033&l48D") != std::string::npos;
        EXPECT_EQ(margins, c.fontCapable != 0) << c.language;
        // A mode without fonts gets no margin command, so its header starts the rows at the top
        // offset instead; a mode with fonts starts at row 0. The check for more than 0 below keeps
        // two zero values from passing as equal.
        EXPECT_EQ(header->InitialRow(), c.fontCapable ? 0 : int32_t(context.DuplexTopOffset())) << c.language;
        if (!c.fontCapable) {
            EXPECT_GT(header->InitialRow(), 0);
        }
        EXPECT_NE(sent.find("\033*r1A\033*b2M"), std::string::npos) << c.language;
        EXPECT_EQ(sent.find("\033&l2S"), std::string::npos);
    }
}

TEST(RBHazelTest, CloverPrintsWithItsColourPenAlone)
{
    FakeSystemServices services;
    trak::PrintContext context(services, 0, 0, 0, 0, 0, 2, 0);
    ASSERT_EQ(context.SelectDevice("RBClover"), trak::StatusOk);
    const trak::Printer &clover = *context.CurrentPrinter();
    EXPECT_EQ(clover.PenType(), 1);
    EXPECT_EQ(clover.PrintModeCount(), 8);
    // With the colour pen alone, the default is the mode at index 5, which uses three inks.
    EXPECT_EQ(context.CurrentMode(), clover.PrintModeAt(5));
    EXPECT_EQ(context.CurrentMode()->m_inkCount, 3);
    EXPECT_EQ(context.CurrentMode()->m_bitsPerPlane[1], 2);
}

TEST(RBHazelTest, PenChecksOfHazelAndClover)
{
    struct Case
    {
        bool clover;
        std::initializer_list<const char *> pens;
        int32_t pen;
        std::vector<int> shown;
    } cases[] = {
        { false, { "$H$Q", "$H$Q" }, 2, {} },
        { false, { "$H$A", "$H$A", "$Q$Q", "$H$Q" }, 2, { 11, 12, 0 } },
        { false, { "$Q$A", "$Q$A", "$H$Q" }, 2, { 13, 0 } },
        { true, { "$H$Q", "$H$Q" }, 2, {} },
        { true, { "$Q$Q", "$Q$Q" }, 1, { 0 } },
        { true, { "$Q$A", "$Q$A", "$Q$A", "$H$M" }, 0, { 13, 13, 0 } },
    };
    // The first two pen fields lead to one message at most, and later ones to one each. Hazel
    // given "$H$A" twice, "$Q$Q" and "$H$Q" shows 11, then 12, then 0 as the pens become right.
    // "$Q$Q" is a fault to Hazel, but Clover accepts it as pen 1.
    for (const Case &c : cases) {
        FakeSystemServices services;
        ScriptHazel(services, c.pens);
        std::unique_ptr<trak::Printer> printer;
        if (c.clover)
            printer = std::make_unique<trak::RBClover>(services);
        else
            printer = std::make_unique<trak::RBHazel>(services);
        // Names the case by its last pen field, the one that ended the check.
        const std::string where = std::string(c.clover ? "clover " : "hazel ") + *std::rbegin(c.pens);
        EXPECT_EQ(printer->ConstructionStatus(), trak::StatusOk) << where;
        EXPECT_EQ(printer->PenType(), c.pen) << where;
        EXPECT_EQ(services.shownStatuses, c.shown) << where;
        EXPECT_EQ(printer->PrintModeCount(), c.clover ? 8 : 5) << where;
    }
}

} // namespace
