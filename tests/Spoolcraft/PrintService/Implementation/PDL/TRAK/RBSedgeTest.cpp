/*
 * Runs two printer classes, RBSedge and RBFern, on fake system services that play back scripted
 * pen fields and record waits, shown statuses and written bytes. One test asks a PrintContext for
 * modes and checks what the request ends up with, one builds printers directly to watch the pen
 * check made during construction, and one searches the bytes of a job header for raster commands.
 * Pen answers have to be scripted before the printer is built, because its constructor already
 * uses them.
 */
#include "RBSedge.h"
#include "FakeSystemServices.h"
#include "KitStatus.h"
#include "PrintContext.h"
#include "RBFern.h"

#include <gtest/gtest.h>

using traktest::FakeSystemServices;

namespace {

void ScriptSedge(FakeSystemServices &services, std::initializer_list<const char *> pens)
{
    services.ScriptPenFields("Deskwell 200", { pens.begin(), pens.end() });
}

TEST(RBSedgeTest, SedgeOffersTwoModesAndFernAllFive)
{
    struct Case
    {
        const char *family;
        int32_t pens;
        int quality;
        int color;
        int expectedQuality;
        int dpiX;
    } cases[] = {
        { "RBSedge", 1, 0, 2, 0, 300 },
        { "RBSedge", 0, 1, 0, 0, 300 }, // no draft mode on offer
        { "RBSedge", 0, 2, 0, 0, 300 },
        { "RBSedge", 1, 1, 2, 0, 300 },
        { "RBFern", 0, 1, 0, 1, 300 },
        { "RBFern", 1, 1, 2, 1, 300 },
        { "RBFern", 0, 2, 0, 2, 600 },
    };
    for (const Case &c : cases) {
        FakeSystemServices services;
        trak::PrintContext context(services, 0, 0, 0, 0, 0, 2, 0);
        ASSERT_EQ(context.SelectDevice(c.family), trak::StatusOk);
        // Wrapping the name in std::string compares the text; two const char pointers would
        // compare addresses.
        EXPECT_EQ(context.CurrentPrinter()->PrintModeCount(), c.family == std::string("RBSedge") ? 2 : 5);
        context.CurrentPrinter()->SetPens(c.pens);
        // Quality 2 in gray ends in RBSedge's quality 0 mode at 300 dpi, while RBFern has a
        // quality 2 mode at 600 dpi.
        context.SelectPrintMode(c.quality, 0, c.color, 0);
        ASSERT_NE(context.CurrentMode(), nullptr);
        const std::string where = std::string(c.family) + " pens " + std::to_string(c.pens) + " quality "
            + std::to_string(c.quality) + " colour " + std::to_string(c.color);
        EXPECT_EQ(context.CurrentMode()->m_quality, c.expectedQuality) << where;
        EXPECT_EQ(context.DotsPerInchX(), uint32_t(c.dpiX)) << where;
    }
}

TEST(RBSedgeTest, PenCheckWaitsForOnePenThenLetsItSettle)
{
    FakeSystemServices services;
    ScriptSedge(services, { "$Q", "$Q", "$C" });
    trak::RBSedge printer(services);
    EXPECT_EQ(printer.ConstructionStatus(), trak::StatusOk);
    EXPECT_EQ(printer.PenType(), 0);
    EXPECT_EQ(services.shownStatuses, (std::vector<int> { 10, 0 }));
    EXPECT_EQ(services.waits, (std::vector<uint32_t> { 500, 1000 }));

    FakeSystemServices settled;
    ScriptSedge(settled, { "$R" });
    trak::RBFern fern(settled);
    EXPECT_EQ(fern.PenType(), 1);
    EXPECT_TRUE(settled.waits.empty());

    FakeSystemServices cancelled;
    ScriptSedge(cancelled, { "$Q", "$Q", "$C" });
    // The first wait passes and the second, the 1000 ms settling wait in the same script above, is
    // cancelled, so a cancel counts even after a pen has been found.
    cancelled.waitAnswers = { 0, 1 };
    EXPECT_EQ(trak::RBSedge(cancelled).ConstructionStatus(), trak::StatusCancelled);
}

TEST(RBSedgeTest, JobHeaders)
{
    struct Case
    {
        const char *family;
        int32_t pens; // 0: the gray mode, 1: the CMY mode
        int inks; // forced on the chosen mode; 0 keeps it
        int rowsY;
        bool configured; // raster configuration, else the simple raster set-up
        bool unit;
    } cases[] = {
        { "RBSedge", 1, 0, 300, true, false },
        { "RBSedge", 0, 0, 300, false, false },
        { "RBSedge", 0, 4, 600, false, false },
        { "RBFern", 0, 4, 300, false, false },
        { "RBFern", 0, 4, 600, true, true },
        { "RBFern", 1, 0, 300, true, false },
    };
    for (const Case &c : cases) {
        FakeSystemServices services;
        trak::PrintContext context(services, 0, 0, 0, 0, 0, 2, 0);
        ASSERT_EQ(context.SelectDevice(c.family), trak::StatusOk);
        context.CurrentPrinter()->SetPens(c.pens);
        // Zero and negative results are accepted; a positive one stops the test.
        ASSERT_LE(context.SelectPrintMode(0, 0, c.pens == 0 ? 0 : 2, 0), 0);
        trak::PrintMode &mode = *context.CurrentMode();
        if (c.inks)
            mode.m_inkCount = c.inks;
        // The mode is changed in place before the header is made, so the job is sent with the
        // forced values.
        mode.m_resolutionY[0] = c.rowsY;
        auto header = context.CurrentPrinter()->MakeHeader(context);
        ASSERT_EQ(header->SendJobHeader(), trak::StatusOk);
        const std::string &sent = services.written;
        const std::string where
            = std::string(c.family) + " pens " + std::to_string(c.pens) + " y " + std::to_string(c.rowsY);
        // Each row expects exactly one of the two raster set-ups. With four inks RBFern goes from
        // the simple one at 300 rows to the configured one plus a unit command at 600, while
        // RBSedge stays simple at 600.
        EXPECT_EQ(sent.find("\033*g") != std::string::npos, c.configured) << where;
        EXPECT_EQ(sent.find("\033*t300R") != std::string::npos, !c.configured) << where;
        EXPECT_EQ(sent.find("\033&u600D") != std::string::npos, c.unit) << where;
        EXPECT_EQ(sent.find("\033*o5W"), std::string::npos) << where;
        EXPECT_NE(sent.find("\033*r1A"), std::string::npos) << where;
    }
}

} // namespace
