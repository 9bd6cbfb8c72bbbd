/*
 * Checks the state a print context keeps around its printer: paper geometry, full bleed, duplex,
 * row widths, media source and the ways a printer gets selected. Most tests describe a printer in
 * a setup, let the fixture register it, select it and then change one setting and read the derived
 * values back. Geometry comes from the paper, the printer's margins and the mode's resolution, so
 * a change to any of them has to show in the pixel widths. The last tests build a context directly
 * on fake services that were probed beforehand, because the constructor itself looks at the probed
 * device.
 */
#include "DefaultSystemServices.h"
#include "KitFixture.h"
#include "KitStatus.h"
#include "Printer.h"
#include "PrinterFamilies.h"

#include <gtest/gtest.h>

using traktest::FakeSystemServices;
using traktest::KitFixture;
using traktest::OneMode;
using traktest::PlainMode;
using traktest::TestPrinterSetup;
using traktest::TestProxy;

namespace {

TestPrinterSetup Colour300()
{
    return OneMode(PlainMode(0, 0, 2));
}

TEST(PrintContextTest, NewContextHasNoPrinterAndNoGeometry)
{
    trak::DefaultSystemServices services;
    // The fourth argument is the paper, which is kept even though no printer is there to give it a
    // size.
    trak::PrintContext context(services, 0, 0, 3, 0, 0, 2, 0);
    EXPECT_EQ(context.ConstructionStatus(), trak::StatusOk);
    EXPECT_FALSE(context.HasPrinter());
    EXPECT_EQ(context.SelectedPaper(), 3);
    // The media source a context starts with, and the one it keeps when a bad source is refused.
    EXPECT_EQ(context.CurrentMediaSource(), 7);
    EXPECT_EQ(context.SelectedPrinterType(), -1);
    EXPECT_EQ(context.PaperWidth(), 0.0f);
    EXPECT_EQ(context.PaperHeight(), 0.0f);
    EXPECT_EQ(context.ImageableWidth(), 0.0f);
    EXPECT_EQ(context.ImageableHeight(), 0.0f);
    EXPECT_EQ(context.ImageableTop(), 0.0f);
    EXPECT_EQ(context.ImageableLeft(), 0.0f);
    EXPECT_EQ(context.DuplexTopOffset(), 0u);
    EXPECT_EQ(context.DotsPerInchX(), 0u);
    EXPECT_EQ(context.ChoosePaper(1, 0), trak::StatusNoPrinter);
    EXPECT_EQ(context.SelectPrintMode(0, 0, 2, 0), trak::StatusNoPrinter);
    EXPECT_EQ(context.PrinterPageOrder(), -1);
    // Without a printer this returns 0 for refused, whereas the pen question below is answered
    // with 1.
    EXPECT_EQ(context.SetDuplexMode(1), 0);
    EXPECT_EQ(context.PensCompatible(0), 1);
    int quality = 0, media = 0, color = 0, text = 0;
    // Not the no-printer status that paper and mode selection give: reading the settings back
    // reports a system error.
    EXPECT_EQ(context.CurrentModeSettings(quality, media, color, text), trak::StatusSystemError);
}

TEST(PrintContextTest, GeometryPerPaper)
{
    // Left is half of what the width loses: on paper 0, (8.5 - 8.0) / 2 = 0.25. The height loses
    // the top and bottom margins: 11.0 - 0.125 - 0.5 = 10.375. Pixels are the imageable width at
    // 300 dpi: 8.0 * 300 = 2400, and 3.25 * 300 = 975 for paper 29.
    struct Case
    {
        int paper;
        float width, height, imageableWidth, imageableHeight, top, left;
        uint32_t pixels;
    } cases[] = {
        { 0, 8.5f, 11.0f, 8.0f, 10.375f, 0.125f, 0.25f, 2400 },
        { 1, 8.27f, 11.69f, 8.0f, 11.065f, 0.125f, 0.135f, 2400 },
        { 3, 4.0f, 6.0f, 3.75f, 5.75f, 0.125f, 0.125f, 1125 },
        { 26, 5.0f, 5.0f, 5.0f, 5.0f, 0.0f, 0.0f, 1500 },
        { 29, 3.5f, 5.0f, 3.25f, 4.75f, 0.125f, 0.125f, 975 },
    };
    KitFixture kit(Colour300());
    ASSERT_EQ(kit.Select(), trak::StatusOk);
    for (const Case &c : cases) {
        ASSERT_EQ(kit.context->ChoosePaper(c.paper, 0), trak::StatusOk) << c.paper;
        EXPECT_EQ(kit.context->SelectedPaper(), c.paper);
        EXPECT_FLOAT_EQ(kit.context->PaperWidth(), c.width) << c.paper;
        EXPECT_FLOAT_EQ(kit.context->PaperHeight(), c.height) << c.paper;
        EXPECT_FLOAT_EQ(kit.context->ImageableWidth(), c.imageableWidth) << c.paper;
        EXPECT_FLOAT_EQ(kit.context->ImageableHeight(), c.imageableHeight) << c.paper;
        EXPECT_FLOAT_EQ(kit.context->ImageableTop(), c.top) << c.paper;
        EXPECT_NEAR(kit.context->ImageableLeft(), c.left, 1e-5) << c.paper;
        EXPECT_EQ(kit.context->PageWidthPixels(), c.pixels) << c.paper;
        // The fixture passes no row widths here, so input and output both follow the page.
        EXPECT_EQ(kit.context->InputWidth(), c.pixels);
        EXPECT_EQ(kit.context->OutputWidth(), c.pixels);
    }
    // Numbers just outside the paper range are refused and leave the last good paper, 29 from the
    // loop, in place.
    EXPECT_EQ(kit.context->ChoosePaper(30, 0), trak::StatusSystemError);
    EXPECT_EQ(kit.context->ChoosePaper(-1, 0), trak::StatusSystemError);
    EXPECT_EQ(kit.context->SelectedPaper(), 29);
}

TEST(PrintContextTest, PrinterMarginsReplaceTheTable)
{
    TestPrinterSetup setup = Colour300();
    setup.givesMargins = true;
    // The last value is the bottom margin: the height becomes 11.0 - 0.125 - 0.6 = 10.275, and the
    // width 8.5 - 0.125 - 0.125 = 8.25.
    float margins[4] = { 0.125f, 0.125f, 0.125f, 0.6f };
    std::copy(margins, margins + 4, setup.margins);
    KitFixture kit(setup);
    ASSERT_EQ(kit.Select(), trak::StatusOk);
    ASSERT_EQ(kit.context->ChoosePaper(0, 0), trak::StatusOk);
    EXPECT_FLOAT_EQ(kit.context->ImageableWidth(), 8.25f);
    EXPECT_FLOAT_EQ(kit.context->ImageableHeight(), 10.275f);
    EXPECT_FLOAT_EQ(kit.context->ImageableLeft(), 0.125f);
    EXPECT_FLOAT_EQ(kit.context->ImageableTop(), 0.125f);
}

TEST(PrintContextTest, FullBleedByPrinterKind)
{
    struct Case
    {
        int kind;
        int status;
        // Whether full bleed is in force afterwards. A warning does not mean it was refused: only
        // kind 0 turns it down and keeps the normal margins.
        bool on;
    } cases[] = {
        { 0, trak::WarnNoFullBleed, false },
        { 1, trak::WarnFullBleedThreeSides, true },
        { 2, trak::WarnFullBleedKind2, true },
        { 3, trak::WarnFullBleedThreeSides, true },
        { 4, trak::StatusOk, true },
        { 5, trak::WarnFullBleedKind5, true },
        { 6, trak::StatusOk, true },
    };
    for (const Case &c : cases) {
        TestPrinterSetup setup = Colour300();
        setup.borderlessKind = c.kind;
        setup.oversprayX = 0.12f;
        setup.oversprayY = 0.06f;
        KitFixture kit(setup);
        ASSERT_EQ(kit.Select(), trak::StatusOk);
        EXPECT_EQ(kit.context->ChoosePaper(3, 1), c.status) << c.kind;
        EXPECT_EQ(kit.context->IsFullBleed(), c.on ? 1 : 0) << c.kind;
        if (!c.on) {
            EXPECT_FLOAT_EQ(kit.context->ImageableWidth(), 3.75f);
            continue;
        }
        // Overspray is added to the 4 by 6 inch sheet, giving 4.12 by 6.06, so the image runs past
        // the paper's edges.
        EXPECT_FLOAT_EQ(kit.context->PaperWidth(), 4.12f);
        EXPECT_FLOAT_EQ(kit.context->PaperHeight(), 6.06f);
        EXPECT_FLOAT_EQ(kit.context->ImageableWidth(), 4.12f);
        // Kinds 1 to 3 lose half an inch of the nominal 6.0 inch length, leaving 5.5. From kind 4
        // on, the whole oversprayed length can be printed.
        EXPECT_FLOAT_EQ(kit.context->ImageableHeight(), c.kind >= 4 ? 6.06f : 5.5f) << c.kind;
        EXPECT_EQ(kit.context->ImageableTop(), 0.0f);
        EXPECT_EQ(kit.context->ImageableLeft(), 0.0f);
        // The row width follows the full-bleed geometry at once.
        EXPECT_EQ(kit.context->PageWidthPixels(), 1236u) << c.kind;
    }
}

TEST(PrintContextTest, DuplexMakesTheMarginsEqual)
{
    trak::PrintMode mode = PlainMode(0, 0, 2);
    // Duplex is accepted only if the current mode allows it, so the flag is set before the fixture
    // takes the mode.
    mode.m_duplexCapable = 1;
    KitFixture kit(OneMode(mode));
    ASSERT_EQ(kit.Select(), trak::StatusOk);
    ASSERT_EQ(kit.context->ChoosePaper(0, 0), trak::StatusOk);
    EXPECT_EQ(kit.context->DuplexTopOffset(), 26u);
    EXPECT_EQ(kit.context->SetDuplexMode(2), 1);
    EXPECT_EQ(kit.context->GetDuplexMode(), 2);
    // Turning duplex on also takes device fonts away from the current mode.
    EXPECT_EQ(kit.context->CurrentMode()->m_fontCapable, 0);
    // Top 0.125, bottom 0.5: both become 0.5.
    EXPECT_FLOAT_EQ(kit.context->ImageableHeight(), 10.0f);
    // The equal top margin of 0.5 inch at 300 dpi gives 150 rows.
    EXPECT_EQ(kit.context->DuplexTopOffset(), 150u);
    // An unknown duplex mode is refused with 0, and the earlier choice of 2 stays.
    EXPECT_EQ(kit.context->SetDuplexMode(3), 0);
    EXPECT_EQ(kit.context->GetDuplexMode(), 2);
}

TEST(PrintContextTest, DuplexNeedsACapableMode)
{
    KitFixture kit(Colour300());
    ASSERT_EQ(kit.Select(), trak::StatusOk);
    EXPECT_EQ(kit.context->IsDuplexCapable(), 0);
    EXPECT_EQ(kit.context->SetDuplexMode(2), 0);
    EXPECT_EQ(kit.context->GetDuplexMode(), 0);
    // A refused duplex request must not touch the mode's font capability, which an accepted one
    // clears.
    EXPECT_EQ(kit.context->CurrentMode()->m_fontCapable, 1);
}

TEST(PrintContextTest, RowWidthsSnapToWholeMultiples)
{
    // An output width slightly above a whole multiple of the input is cut down to it: 1203 = 2 *
    // 600 + 3 becomes 1200. A remainder of 30 is too large to drop, and 1195 is never rounded up.
    // The output may be neither wider than the page's 2250 pixels nor narrower than the input, and
    // it needs an input width beside it. The two widths after a failing status are placeholders
    // that are not compared.
    struct Case
    {
        uint32_t input, output;
        int status;
        uint32_t inputAfter, outputAfter;
    } cases[] = {
        { 600, 1203, trak::StatusOk, 600, 1200 }, // remainder 3 < 24
        { 600, 1230, trak::StatusOk, 600, 1230 }, // remainder 30
        { 600, 1195, trak::StatusOk, 600, 1195 }, // just under a multiple
        { 600, 0, trak::StatusOk, 600, 2250 }, // automatic output follows the page
        { 600, 3000, trak::StatusOutputTooWide, 0, 0 },
        { 600, 500, trak::StatusInputTooWide, 0, 0 },
        { 0, 1200, trak::StatusNoInputWidth, 0, 0 },
    };
    for (const Case &c : cases) {
        // The widths are checked while the printer is being selected, so each case needs a context
        // of its own. The page is 3.75 inches wide at 600 dpi, which makes 2250 pixels.
        KitFixture kit(OneMode(PlainMode(0, 0, 2, 600)), c.input, c.output);
        EXPECT_EQ(kit.Select(), c.status) << c.output;
        if (c.status != trak::StatusOk)
            continue;
        EXPECT_EQ(kit.context->PageWidthPixels(), 2250u);
        EXPECT_EQ(kit.context->InputWidth(), c.inputAfter);
        EXPECT_EQ(kit.context->OutputWidth(), c.outputAfter) << c.output;
    }
}

TEST(PrintContextTest, PaperLimitOfThePrinter)
{
    TestPrinterSetup setup = Colour300();
    // The printer reports 4 by 6 inch paper, number 3, as loaded, while the fixture asks for paper
    // 0.
    setup.loadedPaper = 3;
    KitFixture kit(setup, 0, 0, 0);
    // Selecting the device replaces the paper silently; only the explicit choice below answers
    // with a warning.
    ASSERT_EQ(kit.Select(), trak::StatusOk);
    EXPECT_EQ(kit.context->SelectedPaper(), 3);
    EXPECT_EQ(kit.context->ChoosePaper(1, 0), trak::WarnPaperReplaced);
    EXPECT_EQ(kit.context->SelectedPaper(), 3);
    // Paper 29 is 3.5 by 5 inches, which fits within the loaded size, so it is accepted as asked.
    EXPECT_EQ(kit.context->ChoosePaper(29, 0), trak::StatusOk);
    // The replacement warning wins over a full-bleed answer.
    EXPECT_EQ(kit.context->ChoosePaper(0, 1), trak::WarnPaperReplaced);
}

TEST(PrintContextTest, MediaSourcesAreThoseTheHeaderWrites)
{
    TestPrinterSetup setup = Colour300();
    KitFixture kit(setup);
    // The source can be set before a printer is selected. A refused one must leave the starting
    // value of 7.
    for (int source : { 51, -2, 0, 8, 13, 15 }) {
        EXPECT_EQ(kit.context->SetMediaSource(source), trak::WarnBadMediaSource) << source;
        EXPECT_EQ(kit.context->CurrentMediaSource(), 7);
    }
    for (int source : { -1, 1, 2, 3, 4, 5, 6, 7, 14 }) {
        EXPECT_EQ(kit.context->SetMediaSource(source), trak::StatusOk) << source;
        EXPECT_EQ(kit.context->CurrentMediaSource(), source);
    }
    ASSERT_EQ(kit.Select(), trak::StatusOk);
    // With a printer selected, the source is still accepted with OK but reads back as 7, so the
    // status alone does not tell which source is in force.
    EXPECT_EQ(kit.context->SetMediaSource(5), trak::StatusOk);
    EXPECT_EQ(kit.context->CurrentMediaSource(), 7); // no photo tray engaged
}

TEST(PrintContextTest, SelectDeviceByNameDeviceIDAndFormats)
{
    KitFixture kit(Colour300());
    // An unknown name is an error and leaves the context without a printer.
    EXPECT_EQ(kit.context->SelectDevice("Orvio Unknown"), trak::StatusUnsupportedDevice);
    EXPECT_FALSE(kit.context->HasPrinter());
    ASSERT_EQ(kit.Select(), trak::StatusOk);
    EXPECT_TRUE(kit.context->HasPrinter());
    EXPECT_EQ(kit.context->SelectedPrinterType(), 39);
    EXPECT_EQ(kit.services.ModelName(), "TestKitFamily");
    EXPECT_EQ(kit.context->CurrentPrintMode(), 0);
    EXPECT_STREQ(trak::PrintContext::FamilyNameForType(39), "PCLm");

    // Constructing the proxy makes the family known to device selection, so it has to exist before
    // the call that should find it.
    TestProxy postscript("PostScript", { "postscript" }, 24, Colour300());
    // The list is searched beyond its first entry: nothing registered here takes the PDF type, and
    // the second type leads to the PostScript family.
    EXPECT_EQ(kit.context->SelectDeviceFromPDLTypes({ "application/pdf", "application/postscript" }), trak::StatusOk);
    EXPECT_EQ(kit.context->SelectedPrinterType(), 24);
    EXPECT_EQ(kit.services.ModelName(), "PostScript");

    TestProxy pclm("PCLm", { "Orvio Jet 5" }, 39, Colour300());
    EXPECT_EQ(kit.context->SelectDeviceFromDeviceID("MFG:NQ;MDL:Orvio Jet 5;CMD:PCLM;"), trak::StatusOk);
    EXPECT_EQ(kit.services.ModelName(), "PCLm");
    // The last field of a device ID counts even without its closing semicolon.
    EXPECT_EQ(kit.context->SelectDeviceFromDeviceID("MFG:NQ;MDL:Orvio Jet 5;CMD:PCLM"), trak::StatusOk);
    // No model can be read from this text. The failure also drops the printer selected just
    // before, and the type goes back to -1.
    EXPECT_EQ(kit.context->SelectDeviceFromDeviceID("\x01\x02MFG"), trak::StatusUnsupportedDevice);
    EXPECT_FALSE(kit.context->HasPrinter());
    EXPECT_EQ(kit.context->SelectedPrinterType(), -1);
}

TEST(PrintContextTest, FailedPrinterConstructionLeavesNoPrinter)
{
    TestPrinterSetup setup = Colour300();
    // The printer reports this status from its construction. Selection has to pass it on unchanged
    // and must not keep the half-made printer.
    setup.constructionStatus = trak::StatusOutOfMemory;
    KitFixture kit(setup);
    EXPECT_EQ(kit.Select(), trak::StatusOutOfMemory);
    EXPECT_FALSE(kit.context->HasPrinter());
}

TEST(PrintContextTest, ProbedPrinterIsSelectedAtCreation)
{
    FakeSystemServices services;
    // Found by its model; created through the family-table name of its type. The kit's own
    // family of that name is registered first, so the test family, registered later, is met first.
    trak::PrinterFamilies::EnsureRegistered();
    TestProxy proxy("MOProSorrel", { "Orvio Probed 2" }, 21, Colour300());
    services.deviceIDs = { FakeSystemServices::WithLengthBytes("MFG:NQ;MDL:Orvio Probed 2;CMD:PCL3GUI;") };
    // The probe has to run before the context is constructed, since the constructor selects the
    // printer from what the probe found.
    services.RunProbe();
    trak::PrintContext context(services, 0, 0, 0, 0, 0, 2, 0);
    EXPECT_EQ(context.ConstructionStatus(), trak::StatusOk);
    ASSERT_TRUE(context.HasPrinter());
    EXPECT_EQ(context.SelectedPrinterType(), 21);
    // Paper 0 has 8.0 imageable inches, so 2400 pixels show that geometry was worked out during
    // construction too.
    EXPECT_EQ(context.PageWidthPixels(), 2400u);
}

TEST(PrintContextTest, UnknownProbedPrinterWaitsForTheUser)
{
    FakeSystemServices services;
    services.deviceIDs = { FakeSystemServices::WithLengthBytes("MFG:NQ;MDL:Orvio Stranger;") };
    services.RunProbe();
    // Forgets the waits of the probe, so that only those made by the constructor are counted.
    services.waits.clear();
    services.cancelAfterWaits = 3;
    trak::PrintContext context(services, 0, 0, 0, 0, 0, 2, 0);
    EXPECT_EQ(context.ConstructionStatus(), trak::StatusUnsupportedDevice);
    EXPECT_FALSE(context.HasPrinter());
    EXPECT_EQ(services.shownStatuses, (std::vector<int> { 15 }));
    // The constructor shows its status once and then polls in steps of 500 ms. With the fake set
    // to cancel after 3 waits, a fourth is still recorded before the constructor gives up.
    EXPECT_EQ(services.waits, (std::vector<uint32_t> { 500, 500, 500, 500 }));
}

} // namespace

TEST(PrintContextTest, UnknownProbedPrinterStopsWaitingInTheEnd)
{
    FakeSystemServices services;
    services.deviceIDs = { FakeSystemServices::WithLengthBytes("MFG:NQ;MDL:Orvio Stranger;") };
    services.RunProbe();
    services.waits.clear();
    // Only the time limit can end this wait, so the constructor must return by itself.
    trak::PrintContext context(services, 0, 0, 0, 0, 0, 2, 0); // nobody cancels
    EXPECT_EQ(context.ConstructionStatus(), trak::StatusUnsupportedDevice);
    // At most the bound on the services' clock, and the wait did happen.
    EXPECT_FALSE(services.waits.empty());
    // Checked on the fake clock and again by the number of 500 ms steps, so neither a late stop
    // nor extra waits would go unnoticed.
    EXPECT_LE(services.nowMilliseconds, int64_t(trak::BoundedWait::kDefaultLimit));
    EXPECT_LE(services.waits.size() * 500, size_t(trak::BoundedWait::kDefaultLimit));
}
