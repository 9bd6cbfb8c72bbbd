/*
 * Checks the escapes common to the PCL headers: the builder functions, the strings a header
 * prepares when it is made, and the bytes its send methods write. Each printer is described by a
 * TestPrinterSetup, usually with a single mode. KitFixture joins it to a context, and Select() has
 * to succeed before MakeHeader() is called, because the header reads the current mode and printer.
 * Output collects in services.written, so a test clears it, or builds a new kit, before comparing
 * an exact string.
 */
#include "Header.h"
#include "KitFixture.h"
#include "KitStatus.h"

#include <gtest/gtest.h>

#include <locale>

using traktest::ByteString;
using traktest::KitFixture;
using traktest::OneMode;
using traktest::PlainMode;
using traktest::TestHeader;
using traktest::TestPrinterSetup;

namespace {

TEST(HeaderTest, EscapeBuilders)
{
    // An escape is the ESC byte, the prefix, the number in decimal and the closing letter. A
    // negative number keeps its sign: -3 becomes the bytes 2D 33.
    EXPECT_EQ(trak::BuildEscape("*t", 300, 'R'), "\033*t300R");
    EXPECT_EQ(trak::BuildEscape("*o", -3, 'M'), ByteString({ 0x1B, 0x2A, 0x6F, 0x2D, 0x33, 0x4D }));
    EXPECT_EQ(trak::BuildPageEscape(26, 'A'), "\033&l26A");
    EXPECT_EQ(trak::PCLPageSize(0), 2);
    EXPECT_EQ(trak::PCLPageSize(1), 26);
    EXPECT_EQ(trak::PCLPageSize(24), 122);
    EXPECT_EQ(trak::PCLPageSize(29), 121);
    // Paper codes past either end of the table, here 30 and -1, fall back to 2, the same size that
    // paper 0 gives.
    EXPECT_EQ(trak::PCLPageSize(30), 2);
    EXPECT_EQ(trak::PCLPageSize(-1), 2);
}

// Groups thousands with a dot and writes minus as a word, as no printer would read it.
class OddPunctuation : public std::numpunct<char>
{
protected:
    char do_thousands_sep() const override { return '.'; }
    // The characters of this string are group sizes, not digits: "\3" means groups of three, so a
    // stream using this locale would write -12000 as -12.000.
    std::string do_grouping() const override { return "\3"; }
};

TEST(HeaderTest, NumbersIgnoreTheProcessLocale)
{
    // The new locale owns the facet and deletes it, so the bare new needs no matching delete. The
    // call returns the previous global locale, which has to be kept for the way back.
    const std::locale saved = std::locale::global(std::locale(std::locale::classic(), new OddPunctuation));
    const std::string escape = trak::BuildEscape("*r", -12000, 'S');
    // Restored before the check, so that a failure message and the tests that follow run under the
    // usual locale.
    std::locale::global(saved);
    EXPECT_EQ(escape, "\033*r-12000S");
}

TEST(HeaderTest, PrebuiltEscapesFollowModeAndContext)
{
    struct Case
    {
        int qualityCode;
        int mediaCode;
        std::string quality;
        std::string media;
    } cases[] = {
        { 5, 0, "\033*o0M", "\033&l0M" },
        { -3, 2, ByteString({ 0x1B, 0x2A, 0x6F, 0x2D, 0x33, 0x4D }), "\033&l2M" },
        { 3, -1, "\033*o3M", "\033&l-1M" },
        { -4, 0, "\033*o0M", "\033&l0M" },
    };
    for (const Case &c : cases) {
        trak::PrintMode mode = PlainMode(0, 0, 2);
        mode.m_qualityCode = c.qualityCode;
        mode.m_mediaCode = c.mediaCode;
        KitFixture kit(OneMode(mode));
        ASSERT_EQ(kit.Select(), trak::StatusOk);
        auto header = kit.Printer().MakeHeader(*kit.context);
        // Quality codes -3 and 3 pass unchanged, while -4 and 5 are outside the range and become
        // 0. Media codes are not limited that way: -1 is sent as it is.
        EXPECT_EQ(header->QualityEscape(), c.quality);
        EXPECT_EQ(header->MediaTypeEscape(), c.media);
        EXPECT_EQ(header->PageSizeEscape(), "\033&l74A"); // paper 3
        EXPECT_EQ(header->MediaSourceEscape(), "\033&l7H");
        EXPECT_EQ(header->SimpleColorEscape(), "\033*r-4U");
    }
}

TEST(HeaderTest, MediaSourceAndPaperOutsideTheTable)
{
    TestPrinterSetup setup = OneMode(PlainMode(0, 0, 2));
    // Source 5 chosen before the printer was known; this printer has no photo tray engaged.
    KitFixture kit(setup, 0, 0, 30);
    ASSERT_EQ(kit.context->SetMediaSource(5), trak::StatusOk);
    ASSERT_EQ(kit.Select(), trak::StatusOk);
    auto header = kit.Printer().MakeHeader(*kit.context);
    // Without an engaged photo tray source 5 is replaced by 1, although the context accepted it.
    EXPECT_EQ(header->MediaSourceEscape(), "\033&l1H");
    EXPECT_EQ(header->PageSizeEscape(), "\033&l2A");

    // The same setup with the tray engaged keeps source 5. Source -1 also goes out unchanged, so
    // only the unavailable tray is replaced.
    setup.photoTrayEngaged = 1;
    KitFixture tray(setup);
    ASSERT_EQ(tray.Select(), trak::StatusOk);
    ASSERT_EQ(tray.context->SetMediaSource(5), trak::StatusOk);
    EXPECT_EQ(tray.Printer().MakeHeader(*tray.context)->MediaSourceEscape(), "\033&l5H");
    ASSERT_EQ(tray.context->SetMediaSource(-1), trak::StatusOk);
    EXPECT_EQ(tray.Printer().MakeHeader(*tray.context)->MediaSourceEscape(), "\033&l-1H");
}

TEST(HeaderTest, JobStartMarginsAndEnd)
{
    KitFixture kit(OneMode(PlainMode(0, 0, 2)));
    ASSERT_EQ(kit.Select(), trak::StatusOk);
    auto header = kit.Printer().MakeHeader(*kit.context);
    const std::string setup = "\033&l7H\033&l0M\033&l74A\033*o0M";
    // A top margin of 0.125 inch: (0.125 - 0.04) x 48 = 4.08 lines.
    const std::string margins = "\033&l0L\033&l48D\033&l4E\033&l6D\033*p0X";
    EXPECT_EQ(header->SendJobStart(), trak::StatusOk);
    EXPECT_EQ(kit.services.written, "\033%-12345X@PJL ENTER LANGUAGE=PCL3\033E\n" + setup + margins);
    // The sizes show which pieces are written together: the 9-byte exit sequence, 20 bytes up to
    // the equals sign, "PCL3", the reset, the newline, then 21 bytes of page set-up and 26 of
    // margins, each in one write.
    EXPECT_EQ(kit.services.writeSizes, (std::vector<uint32_t> { 9, 20, 4, 2, 1, 21, 26 }));

    kit.services.written.clear();
    EXPECT_EQ(header->SendJobEnd(), trak::StatusOk);
    EXPECT_EQ(header->PageEject(), trak::StatusOk);
    EXPECT_EQ(header->SetRowPosition(17), trak::StatusOk);
    EXPECT_EQ(header->SendRasterSetup(), trak::StatusOk);
    // The output follows the order of the four calls. The raster set-up gives the colour escape,
    // the resolution and a row width of 1125 pixels, which is 3.75 inches at 300 dpi.
    EXPECT_EQ(kit.services.written, "\033E\033%-12345X\f\033*p17Y\033*r-4U\033*t300R\033*r1125S");
}

TEST(HeaderTest, MarginLinesRoundAtOneHalf)
{
    struct Case
    {
        float top;
        const char *escape;
    } cases[] = { { 0.5f, "\033&l22E" }, { 0.0f, "\033&l-2E" }, { 0.6f, "\033&l27E" } };
    // The line count is (top - 0.04) x 48, rounded to the nearest whole number: 0.5 gives 22.08
    // and 22, 0 gives -1.92 and -2, 0.6 gives 26.88 and 27. Cutting off the fraction would give -1
    // and 26 for the last two.
    for (const Case &c : cases) {
        TestPrinterSetup setup = OneMode(PlainMode(0, 0, 2));
        setup.givesMargins = true;
        setup.margins[2] = c.top;
        KitFixture kit(setup);
        ASSERT_EQ(kit.Select(), trak::StatusOk);
        auto header = kit.Printer().MakeHeader(*kit.context);
        EXPECT_EQ(header->SendMarginSetup(), trak::StatusOk);
        EXPECT_NE(kit.services.written.find(c.escape), std::string::npos) << c.top;
    }
}

TEST(HeaderTest, ConfigureRasterDataListsThePlanes)
{
    trak::PrintMode cmy = PlainMode(0, 0, 2);
    cmy.m_inkCount = 3;
    // The three colour planes are listed from array index 1, so this value must show in the first
    // entry and the two bits set at index 2 in the second.
    cmy.m_resolutionX[1] = 600;
    cmy.m_bitsPerPlane[2] = 2;
    KitFixture kit(OneMode(cmy));
    ASSERT_EQ(kit.Select(), trak::StatusOk);
    EXPECT_EQ(kit.Printer().MakeHeader(*kit.context)->SendConfigureRasterData(), trak::StatusOk);
    // Two leading bytes, the second being the ink count, are followed by six for each plane: both
    // resolutions and the number of levels, two bytes each. Two bits make 4 levels. The length is
    // 2 + 3 x 6 = 20, and for one ink 2 + 6 = 8.
    const std::string planes
        = ByteString({ 2, 3, 0x02, 0x58, 0x01, 0x2C, 0, 2, 0x01, 0x2C, 0x01, 0x2C, 0, 4, 0x01, 0x2C, 0x01, 0x2C, 0, 2 });
    EXPECT_EQ(kit.services.written, "\033*g20W" + planes);

    trak::PrintMode black = PlainMode(0, 0, 0);
    black.m_inkCount = 1;
    KitFixture one(OneMode(black));
    ASSERT_EQ(one.Select(), trak::StatusOk);
    EXPECT_EQ(one.Printer().MakeHeader(*one.context)->SendConfigureRasterData(), trak::StatusOk);
    EXPECT_EQ(one.services.written, "\033*g8W" + ByteString({ 2, 1, 0x01, 0x2C, 0x01, 0x2C, 0, 2 }));
}

TEST(HeaderTest, StartRasterFollowsTheCompressionSwitch)
{
    trak::PrintMode mode = PlainMode(0, 0, 2);
    KitFixture off(OneMode(mode));
    ASSERT_EQ(off.Select(), trak::StatusOk);
    EXPECT_EQ(off.Printer().MakeHeader(*off.context)->StartRaster(), trak::StatusOk);
    EXPECT_EQ(off.services.written, "\033*r1A\033*b0M");

    // With compression on, the method escape changes from 0 to 9 and a further *b0S follows it.
    mode.m_compression = 1;
    KitFixture on(OneMode(mode));
    ASSERT_EQ(on.Select(), trak::StatusOk);
    EXPECT_EQ(on.Printer().MakeHeader(*on.context)->StartRaster(), trak::StatusOk);
    EXPECT_EQ(on.services.written, "\033*r1A\033*b9M\033*b0S");
}

// A printer that changes the media and quality it is sent.
class AdjustingPrinter : public traktest::TestPrinter
{
public:
    using traktest::TestPrinter::TestPrinter;
    // Both codes are references, so changes made here reach the escapes the header builds. The
    // narrow condition also checks the arguments: with any other value passed in, nothing changes
    // and the test fails.
    void AdjustMedia(int fullBleed, int32_t lastMediaType, int32_t &mediaCode, int32_t &qualityCode) override
    {
        if (fullBleed == 0 && lastMediaType == 2 && mediaCode == -1) {
            mediaCode = 3;
            qualityCode = 1;
        }
    }
};

TEST(HeaderTest, AdjustMediaChangesTheEscapesNotTheMode)
{
    trak::PrintMode mode = PlainMode(0, 2, 2);
    mode.m_mediaCode = -1;
    KitFixture kit(OneMode(mode));
    ASSERT_EQ(kit.Select(), trak::StatusOk);
    // Selects media type 2, the one AdjustMedia reacts to.
    ASSERT_EQ(kit.context->SelectPrintMode(0, 2, 2, 0), trak::StatusOk);
    AdjustingPrinter printer(kit.services, OneMode(mode));
    TestHeader header(printer, *kit.context);
    EXPECT_EQ(header.MediaTypeEscape(), "\033&l3M");
    EXPECT_EQ(header.QualityEscape(), "\033*o1M");
    // The adjustment must work on copies of the codes; a change to the mode itself would carry
    // over to later headers.
    EXPECT_EQ(kit.context->CurrentMode()->m_mediaCode, -1);
    // The setters rebuild the prepared strings under the same limits: 9 is out of range for
    // quality and gives 0, while media 4 is kept.
    header.SetQualityEscape(9);
    header.SetMediaTypeEscape(4);
    EXPECT_EQ(header.QualityEscape(), "\033*o0M");
    EXPECT_EQ(header.MediaTypeEscape(), "\033&l4M");
}

} // namespace
