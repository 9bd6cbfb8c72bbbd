#include "CMYGrayMode.h"
#include "GrayMode.h"
#include "KCMYGrayMode.h"
#include "KitFixture.h"
#include "KitStatus.h"
#include "KitTables.h"
#include "Printer.h"
#include "StageFactory.h"

#include <gtest/gtest.h>

using traktest::KitFixture;
using traktest::PlainMode;
using traktest::TestPrinterSetup;

namespace {

// Stands in for the colour matcher's gray map: every entry 0x07, and it remembers the inks.
class GrayMapStandIn
{
public:
    // The factory entry is shared by the whole process, so the old builder is saved here and put
    // back by the destructor. The installed function holds this object's address, so the object
    // has to outlive each selection that may build a gray mode. Tests therefore declare it before
    // the fixture.
    GrayMapStandIn()
        : m_saved(trak::StageFactory::Installed().grayMap)
    {
        trak::StageFactory::Installed().grayMap
            = [this](trak::SystemServices &, const uint32_t *, uint32_t inks, uint32_t, uint32_t *map) {
                  std::fill(map, map + trak::KitTables::kColorMapEntries, 7u);
                  this->inks = inks;
                  return int(trak::StatusOk);
              };
    }
    ~GrayMapStandIn() { trak::StageFactory::Installed().grayMap = m_saved; }

    // Stays 0 until the builder runs, then holds the ink count it was asked for: 4 for a KCMY gray
    // mode, 3 for a CMY one.
    uint32_t inks = 0;

private:
    trak::StageFactory::GrayMapBuilder m_saved;
};

// Normal, draft and best-photo colour modes; a gray colour map but no gray mode.
TestPrinterSetup ColourOnly()
{
    TestPrinterSetup setup;
    // A mode's index is its place in this order, so normal is 0, draft 1 and best photo 2. A gray
    // mode built later gets index 3.
    setup.Add(PlainMode(0, 0, 2)).Add(PlainMode(1, 0, 2)).Add(PlainMode(2, 2, 2));
    setup.grayColorMap = trak::KitTables::GrayMap();
    return setup;
}

// One request and its expected outcome. The status tells whether the request was met exactly, and
// chosen is the index of the mode that must be current afterwards.
struct Selection
{
    int quality, media, color, text;
    int status;
    int chosen;
};

// The rows run on one context, so each starts from the mode the row before it left. The assertion
// on the current mode ends only this helper; the calling test goes on.
void ExpectSelections(KitFixture &kit, std::initializer_list<Selection> selections)
{
    for (const Selection &s : selections) {
        SCOPED_TRACE(testing::Message() << "q" << s.quality << " m" << s.media << " c" << s.color << " t" << s.text);
        EXPECT_EQ(kit.context->SelectPrintMode(s.quality, s.media, s.color, s.text), s.status);
        ASSERT_NE(kit.context->CurrentMode(), nullptr);
        EXPECT_EQ(kit.context->CurrentPrintMode(), s.chosen);
    }
}

TEST(PrintContextModeSelectionTest, QualityAndMediaFallbacks)
{
    KitFixture kit(ColourOnly());
    ASSERT_EQ(kit.Select(), trak::StatusOk);
    EXPECT_EQ(kit.context->LastRequestedMedia(), 0);
    ExpectSelections(kit,
        {
            { 0, 0, 2, 0, trak::StatusOk, 0 },
            { 1, 0, 2, 0, trak::StatusOk, 1 },
            { 2, 2, 2, 0, trak::StatusOk, 2 },
            // No quality 3: back to normal, reported as different.
            { 3, 0, 2, 0, trak::WarnModeDiffers, 0 },
            // Best exists only for photo paper: plain paper keeps its own modes, narrowed to normal.
            { 2, 0, 2, 0, trak::WarnModeDiffers, 0 },
            // No mode takes this media: the quality-narrowed mode stays.
            { 1, 7, 2, 0, trak::WarnModeDiffers, 1 },
        });
    // The request is remembered as it was made, although no mode takes media 7.
    EXPECT_EQ(kit.context->LastRequestedMedia(), 7);
}

TEST(PrintContextModeSelectionTest, FirstModeQualityWhenNeitherRequestNorNormalExists)
{
    TestPrinterSetup setup;
    // Quality 3 is missing and so is normal, quality 0, so the first mode's quality 4 is used and
    // index 0 wins. Quality 2 is matched exactly by index 1.
    setup.Add(PlainMode(4, 0, 2)).Add(PlainMode(2, 0, 2));
    KitFixture kit(setup);
    EXPECT_EQ(kit.Select(), trak::WarnModeDiffers);
    ExpectSelections(kit, { { 3, 0, 2, 0, trak::WarnModeDiffers, 0 }, { 2, 0, 2, 0, trak::StatusOk, 1 } });
}

TEST(PrintContextModeSelectionTest, MediaCodeMinusOneAcceptsAnyRequest)
{
    trak::PrintMode automatic = PlainMode(5, 2, 2);
    // This code also silences a quality difference: asking for quality 3 on media 6 gets the mode
    // of quality 5 and media 2 with a plain OK.
    automatic.m_mediaCode = -1;
    TestPrinterSetup setup;
    setup.Add(automatic);
    KitFixture kit(setup);
    ASSERT_EQ(kit.Select(), trak::StatusOk);
    ExpectSelections(kit, { { 3, 6, 2, 0, trak::StatusOk, 0 }, { 0, 0, 2, 0, trak::StatusOk, 0 } });
    // A different colour is still reported.
    ExpectSelections(kit, { { 0, 0, 1, 0, trak::WarnModeDiffers, 0 } });
}

TEST(PrintContextModeSelectionTest, GrayModeIsBuiltFromTheGrayColourMap)
{
    GrayMapStandIn grayMap;
    KitFixture kit(ColourOnly());
    ASSERT_EQ(kit.Select(), trak::StatusOk);
    // Taken after the printer is selected, so the counts below show only what the gray mode adds.
    const size_t blocks = kit.services.liveBlocks;

    EXPECT_EQ(kit.context->SelectPrintMode(0, 0, 1, 0), trak::StatusOk);
    const trak::PrintMode *gray = kit.context->CurrentMode();
    ASSERT_NE(dynamic_cast<const trak::KCMYGrayMode *>(gray), nullptr);
    EXPECT_EQ(grayMap.inks, 4u);
    EXPECT_EQ(gray->m_colorMode, 1);
    // The three modes of the setup hold indices 0 to 2, so the built one comes next.
    EXPECT_EQ(gray->m_index, 3);
    EXPECT_EQ(gray->m_colorMaps[0][0], 7u);
    EXPECT_EQ(gray->m_quality, 0);
    // One more block is live while the gray mode exists.
    EXPECT_EQ(kit.services.liveBlocks, blocks + 1);

    // The next selection deletes it and gives its map back.
    EXPECT_EQ(kit.context->SelectPrintMode(0, 0, 2, 0), trak::StatusOk);
    EXPECT_EQ(kit.context->CurrentPrintMode(), 0);
    EXPECT_EQ(kit.services.liveBlocks, blocks);

    // Kept until the context goes.
    EXPECT_EQ(kit.context->SelectPrintMode(0, 0, 1, 0), trak::StatusOk);
    kit.context.reset();
    EXPECT_EQ(kit.services.liveBlocks, 0u);
}

TEST(PrintContextModeSelectionTest, GrayModeTakesAfterTheSecondMode)
{
    GrayMapStandIn grayMap;
    TestPrinterSetup setup;
    trak::PrintMode second = PlainMode(1, 0, 2, 600);
    // Only the second mode sets this value explicitly, so finding it in the gray mode below shows
    // which mode was copied.
    second.m_compression = 1;
    setup.Add(PlainMode(0, 0, 2, 600)).Add(second);
    setup.grayColorMap = trak::KitTables::GrayMap();
    // Set on the setup and not on either mode, yet it has to reach the built gray mode.
    setup.duplexCapable = 1;
    KitFixture kit(setup);
    ASSERT_EQ(kit.Select(), trak::StatusOk);
    // Not 300 dpi: the gray mode is a draft mode that lets the printer choose its quality.
    EXPECT_EQ(kit.context->SelectPrintMode(1, 0, 1, 0), trak::StatusOk);
    const trak::PrintMode *gray = kit.context->CurrentMode();
    EXPECT_EQ(gray->m_quality, 1);
    EXPECT_EQ(gray->m_qualityCode, -1);
    EXPECT_EQ(gray->m_compression, 1);
    EXPECT_EQ(gray->m_duplexCapable, 1);
}

TEST(PrintContextModeSelectionTest, WithoutAGrayMapBuilderGrayscaleFails)
{
    KitFixture kit(ColourOnly());
    ASSERT_EQ(kit.Select(), trak::StatusOk);
    const auto saved = trak::StageFactory::Installed().grayMap;
    trak::StageFactory::Installed().grayMap = nullptr;
    const size_t blocks = kit.services.liveBlocks;
    EXPECT_EQ(kit.context->SelectPrintMode(0, 0, 1, 0), trak::StatusSystemError);
    // The failed attempt must leave no block behind.
    EXPECT_EQ(kit.services.liveBlocks, blocks);
    trak::StageFactory::Installed().grayMap = saved;
}

TEST(PrintContextModeSelectionTest, WithoutAGrayMapGrayscaleFallsBackToColour)
{
    TestPrinterSetup setup = ColourOnly();
    setup.grayColorMap = nullptr;
    KitFixture kit(setup);
    ASSERT_EQ(kit.Select(), trak::StatusOk);
    // Without a gray colour map no gray mode is attempted, so this is a warning with the colour
    // mode, unlike the error when the map exists but its builder does not.
    ExpectSelections(kit, { { 0, 0, 1, 0, trak::WarnModeDiffers, 0 } });
}

TEST(PrintContextModeSelectionTest, ColourPenAloneMakesBlackAndWhiteAsGray)
{
    GrayMapStandIn grayMap;
    TestPrinterSetup setup;
    trak::PrintMode colour = PlainMode(0, 0, 2);
    // Marks the mode as usable with pen 1, the only pen this printer reports.
    colour.m_compatiblePens[1] = 1;
    setup.Add(colour);
    setup.grayColorMap = trak::KitTables::GrayMap();
    setup.defaultPen = 1;
    KitFixture kit(setup);
    ASSERT_EQ(kit.Select(), trak::StatusOk);
    EXPECT_EQ(kit.Printer().PenType(), 1);
    // Black and white is looked for among the grayscale modes: a CMY gray is built.
    EXPECT_EQ(kit.context->SelectPrintMode(0, 0, 0, 0), trak::WarnModeDiffers);
    const trak::PrintMode *gray = kit.context->CurrentMode();
    ASSERT_NE(dynamic_cast<const trak::CMYGrayMode *>(gray), nullptr);
    EXPECT_EQ(grayMap.inks, 3u);
    EXPECT_EQ(gray->m_inkCount, 3);
    EXPECT_EQ(gray->m_fontCapable, 0);
}

TEST(PrintContextModeSelectionTest, ColourPenAlonePicksAnExistingCMYGrayMode)
{
    TestPrinterSetup setup;
    trak::PrintMode colour = PlainMode(0, 0, 2);
    colour.m_compatiblePens[1] = 1;
    setup.Add(colour).AddMode<trak::CMYGrayMode>(trak::KitTables::GrayMap());
    setup.defaultPen = 1;
    KitFixture kit(setup);
    ASSERT_EQ(kit.Select(), trak::StatusOk);
    ExpectSelections(kit, { { 0, 0, 0, 0, trak::WarnModeDiffers, 1 } });
}

TEST(PrintContextModeSelectionTest, BlackPenPrintsBlackAndWhiteOnly)
{
    TestPrinterSetup setup;
    setup.Add(PlainMode(0, 0, 2)).AddMode<trak::GrayMode>(trak::KitTables::GrayMap());
    setup.defaultPen = 0;
    KitFixture kit(setup);
    // The default mode (colour asked) comes out black and white, which is no difference for it.
    EXPECT_EQ(kit.Select(), trak::StatusOk);
    EXPECT_EQ(kit.context->CurrentPrintMode(), 1);
    // The same outcome as the default selection, but an explicit request for colour is reported as
    // different.
    ExpectSelections(kit, { { 0, 0, 2, 0, trak::WarnModeDiffers, 1 } });
}

TEST(PrintContextModeSelectionTest, NoColourModeFallsBackToBlackAndWhite)
{
    TestPrinterSetup setup;
    setup.AddMode<trak::GrayMode>(trak::KitTables::GrayMap());
    KitFixture kit(setup);
    // Selecting the device accepts the gray mode in place of colour, while the explicit colour
    // request below fails with an error.
    EXPECT_EQ(kit.context->SelectDevice(kit.model), trak::StatusOk);
    EXPECT_EQ(kit.context->CurrentPrintMode(), 0);
    EXPECT_EQ(kit.context->SelectPrintMode(0, 0, 2, 0), trak::StatusSystemError);
}

TEST(PrintContextModeSelectionTest, DeviceTextPrefersFontCapableModes)
{
    TestPrinterSetup setup;
    trak::PrintMode noFont = PlainMode(0, 0, 2);
    noFont.m_fontCapable = 0;
    // The two modes differ only in font capability. Asking for device text skips to index 1;
    // without that wish the first match, index 0, is kept.
    setup.Add(noFont).Add(PlainMode(0, 0, 2));
    KitFixture kit(setup);
    ASSERT_EQ(kit.Select(), trak::StatusOk);
    ExpectSelections(kit, { { 0, 0, 2, 1, trak::StatusOk, 1 }, { 0, 0, 2, 0, trak::StatusOk, 0 } });

    TestPrinterSetup none;
    none.Add(noFont);
    KitFixture without(none);
    ASSERT_EQ(without.Select(), trak::StatusOk);
    ExpectSelections(without, { { 0, 0, 2, 1, trak::WarnModeDiffers, 0 } });
}

TEST(PrintContextModeSelectionTest, CurrentModeSettingsReadTheChosenMode)
{
    KitFixture kit(ColourOnly());
    ASSERT_EQ(kit.Select(), trak::StatusOk);
    ASSERT_EQ(kit.context->SelectPrintMode(2, 2, 2, 0), trak::StatusOk);
    // Starting at -1 shows that each of the four values is really written.
    int quality = -1, media = -1, color = -1, text = -1;
    EXPECT_EQ(kit.context->CurrentModeSettings(quality, media, color, text), trak::StatusOk);
    EXPECT_EQ(quality, 2);
    EXPECT_EQ(media, 2);
    EXPECT_EQ(color, 2);
    // Device text was requested as 0, yet 1 comes back: the value describes the chosen mode, not
    // the request.
    EXPECT_EQ(text, 1);
}

} // namespace
