/*
 * Compares the PCL bytes of a job header with expected strings, for colour, gray, CD, two-sided,
 * custom-size and full-bleed jobs. A test builds a kit from a family name and print settings, then
 * either examines the string JobHeader() returns or clears services.written and calls the header's
 * own methods. The settings live in the context and the printer, so a second JobHeader() on the
 * same kit shows what persists from one header to the next.
 */
#include "HeaderRBCorrie.h"
#include "HeaderRBGenericVIP.h"
#include "KitFixture.h"
#include "RBGenericVIP.h"
#include "VIPKit.h"

#include <gtest/gtest.h>

using traktest::ByteString;
using traktest::VIPKit;
using traktest::kPhoto4x6;

namespace {

constexpr int kCustom = 17;

TEST(HeaderRBCorrieTest, WholeJobHeaderOfAColourMode)
{
    VIPKit kit("RBSpruceVIP", kPhoto4x6, 0, 0, 2);
    ASSERT_EQ(kit.ModeName(), "RBCorrieMode");
    const uint32_t width = kit.context->OutputWidth();
    ASSERT_GT(width, 0u);
    // The number before a W counts the data bytes after it: six for *v6W, twenty for *g20W.
    // Resolutions go high byte first, so 0x01, 0x2C is 1 x 256 + 44 = 300. ByteString carries the
    // zero bytes, at which a plain C string would end.
    const std::string expected = std::string("\033E\033%-12345X@PJL ENTER LANGUAGE=PCL3GUI\n")
        + "\033&l7H\033&l-1M\033&l74A\033*o0M" // page set-up: automatic source, printer's media
        + ByteString({ 0x1B, '*', 'v', '6', 'W', 2, 3, 3, 8, 8, 8 })
        + ByteString({ 0x1B, '*', 'g', '2', '0', 'W', 6, 0x1F, 0, 2, 0x01, 0x2C, 0x01, 0x2C, 9, 0, 1, 1, 0x01, 0x2C, 0x01,
            0x2C, 10, 1, 0x20, 1 })
        + "\033&u300D\033*r" + std::to_string(width) + "S\033&l-2H\033*r1A";
    // Equality over the whole string fixes the order of the escapes and catches an extra one,
    // which a search with find would miss.
    EXPECT_EQ(kit.JobHeader(), expected);
    // The VIP families print from the duplex top offset (26 rows at 300 dpi).
    EXPECT_EQ(kit.header->InitialRow(), 26);
}

TEST(HeaderRBCorrieTest, ConfigureRasterDataFollowsTheModeResolution)
{
    VIPKit kit("GenericVIP", kPhoto4x6, 5, 0, 2); // automatic quality: the 600 dpi mode
    ASSERT_EQ(kit.ModeName(), "VIPAutoPQMode");
    const std::string header = kit.JobHeader();
    // 0x02, 0x58 is 2 x 256 + 88 = 600. It must replace 300 in all four resolution fields of the
    // command, and in the &u escape checked below.
    EXPECT_NE(header.find(ByteString({ 0x1B, 0x2A, 0x67, 0x32, 0x30, 0x57, 0x06, 0x1F, 0x00, 0x02, 0x02, 0x58, 0x02, 0x58,
                  0x09, 0x00, 0x01, 0x01, 0x02, 0x58, 0x02, 0x58, 0x0A, 0x01, 0x20, 0x01 })),
        std::string::npos);
    EXPECT_NE(header.find("\033&u600D"), std::string::npos);
}

TEST(HeaderRBCorrieTest, RasterWidthIsTheContextOutputWidth)
{
    VIPKit kit("GenericVIP", kPhoto4x6, 0, 0, 2, 100);
    ASSERT_EQ(kit.context->OutputWidth(), 100u);
    const std::string header = kit.JobHeader();
    // The closing S belongs to the search: without it a width of 1000 would match as well.
    EXPECT_NE(header.find("\033*r100S"), std::string::npos) << header;
}

TEST(HeaderRBCorrieTest, BlackOnlyAndGrayModesTellThePrinter)
{
    // The two commands differ in their last byte only, 2 for black only and 1 for composite gray,
    // so the search has to reach that far to tell them apart.
    const std::string blackOnly = ByteString({ 0x1B, '*', 'o', '5', 'W', 0x0B, 1, 0, 0, 2 });
    const std::string composite = ByteString({ 0x1B, '*', 'o', '5', 'W', 0x0B, 1, 0, 0, 1 });
    struct Case
    {
        int quality, color;
        const char *mode;
        bool black, gray;
    } cases[] = {
        { 1, 0, "GrayModeRBCorrie", true, false },
        { 0, 0, "RBCorrieKGrayMode", true, false },
        { 0, 1, "RBCorrieCMYGrayMode", false, true },
        { 0, 2, "RBCorrieMode", false, false },
    };
    for (const Case &c : cases) {
        VIPKit kit("RBSpruceVIP", kPhoto4x6, c.quality, 0, c.color);
        ASSERT_EQ(kit.ModeName(), c.mode);
        const std::string header = kit.JobHeader();
        // Both searches run for each mode, so a mode that sends the wrong command, or both, fails.
        // The colour mode must send neither.
        EXPECT_EQ(header.find(blackOnly) != std::string::npos, c.black) << c.mode;
        EXPECT_EQ(header.find(composite) != std::string::npos, c.gray) << c.mode;
    }
}

TEST(HeaderRBCorrieTest, CDMediaMovesTheJobToTheCDTray)
{
    VIPKit kit("GenericVIP", kPhoto4x6, 2, 7, 2);
    ASSERT_EQ(kit.ModeName(), "VIPCDDVDMode");
    const std::string header = kit.JobHeader();
    // The test never asks for source 14. Choosing CD media has to bring it, and it must show in
    // the context as well as in the &l14H escape.
    EXPECT_EQ(kit.context->CurrentMediaSource(), 14);
    EXPECT_NE(header.find("\033&l14H\033&l7M\033&l74A\033*o1M"), std::string::npos);
    // The CD tray command ends the job start, before the image configuration.
    const size_t tray = header.find(ByteString({ 0x1B, '*', 'o', '5', 'W', 0x0D, 3, 0, 4, 0x0C }));
    ASSERT_NE(tray, std::string::npos);
    EXPECT_LT(tray, header.find("\033*v6W"));
    // The source stays for the job's next header too.
    EXPECT_NE(kit.JobHeader().find("\033&l14H"), std::string::npos);
}

TEST(HeaderRBCorrieTest, TwoSidedPrintingAndThePrinterSetting)
{
    const std::string setting
        = ByteString({ 0x1B, '&', 'b', '1', '6', 'W', 'T', 'V', 'R', ' ', 4, 0, 6, 1, 4, 1, 4, 1, 6, 8, 1, 0x2A });
    {
        // A printer setting without two-sided printing must leave no trace in the header.
        VIPKit kit("RBSpruceVIP");
        EXPECT_EQ(kit.Printer().SetPrinterSetting(2, 0x12A), trak::StatusOk); // the low byte is kept
        const std::string header = kit.JobHeader();
        EXPECT_EQ(header.find("\033&l2S"), std::string::npos);
        EXPECT_EQ(header.find("\033&b16W"), std::string::npos);
    }
    {
        VIPKit kit("RBSpruceVIP");
        ASSERT_EQ(kit.context->SetDuplexMode(2), 1);
        // Two-sided printing without a setting gives the &l2S escape alone; the 16-byte command
        // needs both.
        const std::string plain = kit.JobHeader();
        EXPECT_NE(plain.find("\033&l2S"), std::string::npos);
        EXPECT_EQ(plain.find("\033&b16W"), std::string::npos);
        kit.Printer().SetPrinterSetting(2, 0x12A);
        // The setting arrives after the first header and must appear in the next one. The joined
        // string pins its place between the duplex escape and the image configuration; 0x12A ends
        // it as 0x2A.
        EXPECT_NE(kit.JobHeader().find("\033&l2S" + setting + "\033*v6W"), std::string::npos);
    }
}

TEST(HeaderRBCorrieTest, CustomPaperAndFullBleedSizes)
{
    VIPKit kit("GenericVIP", kCustom);
    const std::string header = kit.JobHeader();
    // The cast drops a fraction of a pixel, and the size is then split high byte first: 4 inches
    // would be 1200 pixels, sent as 4 and 176.
    const auto width = uint32_t(kit.context->PaperWidth() * 300);
    const auto height = uint32_t(kit.context->PaperHeight() * 300);
    EXPECT_NE(header.find(ByteString({ 0x1B, '*', 'o', '5', 'W', 0x0E, 5, 0, int(width >> 8), int(width & 0xFF), 0x1B, '*',
                  'o', '5', 'W', 0x0E, 6, 0, int(height >> 8), int(height & 0xFF) })),
        std::string::npos);

    // 4 x 6 full bleed: the fourth overspray (0.03 in) is 9 rows, the third (0.05 in) 15 columns.
    VIPKit bleed("GenericVIP");
    // The paper is chosen after the kit is built, so the header has to take the overspray from the
    // context as it stands when the header is sent.
    ASSERT_EQ(bleed.context->ChoosePaper(kPhoto4x6, 1), trak::StatusOk);
    ASSERT_TRUE(bleed.context->IsFullBleed());
    EXPECT_NE(bleed.JobHeader().find(ByteString({ 0x1B, '*', 'o', '5', 'W', 0x0E, 2, 0, 0, 9, 0x1B, '*', 'o', '5', 'W', 0x0E,
                  1, 0, 0, 15, 0x1B, '&', 'l', '-', '2', 'H' })),
        std::string::npos);
}

TEST(HeaderRBCorrieTest, PrinterWithoutTopOffsetGetsPlainStartAndMargins)
{
    traktest::TestPrinterSetup setup;
    setup.Add(traktest::PlainMode(0, 0, 2));
    traktest::KitFixture kit(setup);
    ASSERT_EQ(kit.Select(), trak::StatusOk);
    // Constructed directly on the plain test printer, so the same header class is seen without the
    // top offset of the VIP families.
    trak::HeaderRBCorrie header(kit.Printer(), *kit.context);
    kit.services.written.clear();
    EXPECT_EQ(header.SendJobStart(), trak::StatusOk);
    // The newline is needed in the search, since "PCL3" alone would also match PCL3GUI.
    EXPECT_NE(kit.services.written.find("ENTER LANGUAGE=PCL3\n"), std::string::npos);
    EXPECT_NE(kit.services.written.find("\033&l0L\033&l48D"), std::string::npos);
    EXPECT_EQ(header.InitialRow(), 0);
}

TEST(HeaderRBCorrieTest, GenericRowPositionOncePerPage)
{
    VIPKit kit("GenericVIP");
    kit.JobHeader();
    kit.services.written.clear();
    // Row 0 is sent each time it is asked for and does not count as the page's position. Row 12
    // does, so 13 writes nothing. The page eject below clears that state, which lets 40 through
    // and holds back 41.
    for (int row : { 0, 0, 12, 13 })
        EXPECT_EQ(kit.header->SetRowPosition(row), trak::StatusOk);
    EXPECT_EQ(kit.services.written, "\033*p0Y\033*p0Y\033*p12Y");
    kit.services.written.clear();
    EXPECT_EQ(kit.header->PageEject(), trak::StatusOk);
    EXPECT_EQ(kit.header->SetRowPosition(40), trak::StatusOk);
    EXPECT_EQ(kit.header->SetRowPosition(41), trak::StatusOk);
    EXPECT_EQ(kit.services.written, "\f\033*p40Y");
}

TEST(HeaderRBCorrieTest, FailingWritesStopTheHeader)
{
    VIPKit kit("GenericVIP");
    auto header = kit.Printer().MakeHeader(*kit.context);
    kit.services.written.clear();
    // Set after the header is made, so the failure meets the header's own writes. The fake still
    // records bytes it reports as failed, which shows how far sending went.
    kit.services.toDeviceStatus = trak::StatusSystemError;
    EXPECT_EQ(header->SendJobHeader(), trak::StatusSystemError);
    // The job start's status is not looked at, the image configuration's is.
    EXPECT_NE(kit.services.written.find("\033*v6W"), std::string::npos);
    EXPECT_EQ(kit.services.written.find("\033*g20W"), std::string::npos);
}

} // namespace
