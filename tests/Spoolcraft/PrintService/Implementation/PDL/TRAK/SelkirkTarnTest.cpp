/*
 * Checks how several printer families settle their pens, modes and job header when the printer's
 * replies are scripted. The pens are read while a printer is constructed: it asks again after a
 * wait as long as a pen is missing, then leaves a status, a pen type and a list of modes to
 * inspect. The header tests go through a PrintContext instead, which selects a family and a mode,
 * and search the written bytes for command sequences.
 */
#include "SelkirkTarn.h"
#include "FakeSystemServices.h"
#include "Header.h"
#include "KitStatus.h"
#include "PrintContext.h"
#include "RBThorn.h"

#include <gtest/gtest.h>

using traktest::FakeSystemServices;

namespace {

// The length is explicit because the last three of the five data bytes are zero.
const std::string kDriverConfiguration("\033*o5W\x04\x0C\x00\x00\x00", 10);

// Services that probed the first device ID; later reads answer the others in turn.
void ScriptTarn(FakeSystemServices &services, std::initializer_list<std::string> pens)
{
    services.ScriptPenFields("Ribbonjet 610", pens);
}

// The job header of a family in the mode chosen for the pens and settings.
std::string JobHeader(const char *family, int32_t pens, int quality, int color)
{
    FakeSystemServices services;
    trak::PrintContext context(services, 0, 0, 0, 0, 0, 2, 0);
    EXPECT_EQ(context.SelectDevice(family), trak::StatusOk);
    // The pens are set before the mode is selected, because the same settings lead to different
    // headers for different pens.
    context.CurrentPrinter()->SetPens(pens);
    // Negative results are let through; only a positive one fails the check.
    EXPECT_LE(context.SelectPrintMode(quality, 0, color, 0), 0);
    auto header = context.CurrentPrinter()->MakeHeader(context);
    EXPECT_EQ(header->SendJobHeader(), trak::StatusOk);
    return services.written;
}

TEST(SelkirkTarnTest, BothPensAreTakenAtOnce)
{
    FakeSystemServices services;
    ScriptTarn(services, { "$C..$R" });
    trak::SelkirkTarn printer(services);
    EXPECT_EQ(printer.ConstructionStatus(), trak::StatusOk);
    EXPECT_EQ(printer.PenType(), 2);
    EXPECT_EQ(printer.PrintModeCount(), 8);
    EXPECT_TRUE(services.shownStatuses.empty());
    EXPECT_TRUE(services.waits.empty());
}

TEST(SelkirkTarnTest, APhotoPenWithoutItsPartnerWaitsUntilThePensChange)
{
    FakeSystemServices services;
    // The first reply goes to the services' own probe. The printer then reads the next two, shows
    // status 11 and waits after each, and accepts the fourth, which clears the display with 0.
    ScriptTarn(services, { "$M..$x", "$M..$x", "$M..$x", "$C..$R" });
    trak::SelkirkTarn printer(services);
    EXPECT_EQ(printer.ConstructionStatus(), trak::StatusOk);
    EXPECT_EQ(printer.PenType(), 2);
    EXPECT_EQ(services.shownStatuses, (std::vector<int> { 11, 11, 0 }));
    EXPECT_EQ(services.waits, (std::vector<uint32_t> { 500, 500 }));
}

TEST(SelkirkTarnTest, ACancelledOrUnreadablePenCheckLeavesNoModes)
{
    FakeSystemServices cancelled;
    ScriptTarn(cancelled, { "$M..$x" });
    // Two waits run normally and the third reports the cancel, so status 11 is shown three times
    // and never cleared.
    cancelled.cancelAfterWaits = 2;
    trak::SelkirkTarn waiting(cancelled);
    EXPECT_EQ(waiting.ConstructionStatus(), trak::StatusCancelled);
    // A failed construction must leave no mode that a caller could pick by index.
    EXPECT_EQ(waiting.PrintModeAt(0), nullptr);
    EXPECT_EQ(cancelled.shownStatuses, (std::vector<int> { 11, 11, 11 }));

    FakeSystemServices unreadable;
    ScriptTarn(unreadable, { "no pens" });
    trak::SelkirkTarn broken(unreadable);
    EXPECT_EQ(broken.ConstructionStatus(), trak::StatusNoDeviceID);
    EXPECT_EQ(broken.PrintModeAt(0), nullptr);
}

TEST(SelkirkTarnTest, NoProbeNeverReadsOrWaits)
{
    FakeSystemServices services;
    ScriptTarn(services, { "$M..$x" });
    // Counted after scripting, since the probe has already read the device ID by then.
    const int reads = services.deviceIDReads;
    trak::SelkirkTarn tarn(services, true);
    trak::RBThorn thorn(services, true);
    EXPECT_EQ(services.deviceIDReads, reads);
    EXPECT_TRUE(services.waits.empty());
    // Without a reading each family falls back on its own pen type: 2 here, 1 for the thorn.
    EXPECT_EQ(tarn.PenType(), 2);
    EXPECT_EQ(thorn.PenType(), 1);
}

TEST(SelkirkTarnTest, RillAndMoraineOfferCMYBeforeKCMY)
{
    FakeSystemServices services;
    trak::SelkirkTarn tarn(services);
    trak::SelkirkRill rill(services);
    trak::SelkirkMoraine moraine(services);
    // The same index means a different ink count in different families, so a mode index can't be
    // carried from one to another.
    EXPECT_EQ(tarn.PrintModeAt(1)->m_inkCount, 4);
    EXPECT_EQ(tarn.PrintModeAt(2)->m_inkCount, 3);
    for (const trak::Printer *printer :
        { static_cast<trak::Printer *>(&rill), static_cast<trak::Printer *>(&moraine) }) {
        EXPECT_EQ(printer->PrintModeAt(1)->m_inkCount, 3);
        EXPECT_EQ(printer->PrintModeAt(2)->m_inkCount, 4);
    }
    EXPECT_EQ(rill.PenType(), 1);
    EXPECT_EQ(moraine.PenType(), 2);

    // A Rill reports its colour pen whatever the printer says.
    ScriptTarn(services, { "$C..$R" });
    trak::SelkirkRill probed(services);
    EXPECT_EQ(probed.ConstructionStatus(), trak::StatusOk);
    // The first test shows that a Tarn takes this same reply as pen type 2.
    EXPECT_EQ(probed.PenType(), 1);
}

TEST(SelkirkTarnTest, DriverConfigurationOnlyForModesWithBlackInk)
{
    // One family with the pens given to SetPens, and whether its header should hold the
    // configuration command.
    struct Case
    {
        const char *family;
        int32_t pens;
        bool configured;
    } cases[] = {
        { "SRTarn", 1, false },
        { "SRTarn", 2, true },
        { "RBThorn", 1, false },
        { "RBThorn", 2, true },
        { "SRRill", 1, true },
        { "RBAlderPhoto", 2, true },
        { "RBAlder", 2, true },
    };
    // Tarn and RBThorn each appear with both pen types, so the pens alone decide the result there.
    for (const Case &c : cases) {
        const std::string header = JobHeader(c.family, c.pens, 0, 2);
        EXPECT_EQ(header.find(kDriverConfiguration) != std::string::npos, c.configured) << c.family << c.pens;
        // Configuration, raster data, then the raster start; 300-dpi rows need no unit.
        const size_t raster = header.find("\033*g");
        EXPECT_NE(raster, std::string::npos) << c.family;
        if (c.configured) {
            EXPECT_LT(header.find(kDriverConfiguration), raster) << c.family;
        }
        EXPECT_GT(header.find("\033*r1A"), raster) << c.family;
        EXPECT_EQ(header.find("\033&u"), std::string::npos) << c.family;
    }
}

TEST(SelkirkTarnTest, BestGrayRowsAt600DotsSetTheUnitOfMeasure)
{
    // Same family and pens as a configured case above, but quality 2 and colour 0 bring in the
    // 600-dot rows.
    const std::string header = JobHeader("SRTarn", 2, 2, 0);
    const size_t unit = header.find("\033&u600D");
    ASSERT_NE(unit, std::string::npos);
    // The unit has to come after the raster data command and before the raster start, or the rows
    // would begin without it.
    EXPECT_LT(header.find("\033*g"), unit);
    EXPECT_GT(header.find("\033*r1A"), unit);
}

} // namespace
