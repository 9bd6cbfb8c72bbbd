/*
 * Prints synthetic pages through a whole colour laser job and checks the byte stream it sends. The
 * printing tests search that stream for literal escape sequences, have a reference reader decode
 * it, or both, so that rows or dot counts can be compared with the input. The last test asks the
 * printer classes directly and prints nothing. A FamilyJob has to be ready before its mode or
 * context is used, and Print comes before the output is read.
 */
#include "CNColor.h"
#include "FamilyJob.h"
#include "Ostrum.h"
#include "PclRefDecode.h"

#include <gtest/gtest.h>

using namespace traktest;

namespace {

// The share of set bits in a 1-bit row.
double Coverage(const Bytes &row, int pixels)
{
    int set = 0;
    // Pixel 0 is the top bit of byte 0. A row shorter than pixels / 8 bytes ends the loop early,
    // but the division still uses pixels, so absent bytes count as clear.
    for (int x = 0; x < pixels && size_t(x / 8) < row.size(); ++x)
        set += (row[size_t(x / 8)] >> (7 - x % 8)) & 1;
    return double(set) / pixels;
}

} // namespace

TEST(CNColorTest, ColourPagesDecodeToTheInputRowsThroughThePalette)
{
    FamilyJob job("ColorLaser", kLetter, 0, 0, 2, 48);
    ASSERT_TRUE(job.Ready());
    EXPECT_EQ(job.context->SelectedPrinterType(), trak::CNColor::kPrinterType);
    EXPECT_EQ(job.Mode().m_baseResolutionX, 300);
    // The heights differ, 40 and 7 rows, so rows landing on the wrong page show up in the row
    // counts below.
    const RgbPage first = PatternPage(48, 40);
    const RgbPage second = PatternPage(48, 7);
    job.Print({ first, second });

    const std::string &out = job.Output();
    // The length 11 is passed because the sequence holds a zero byte, which would end a plain C
    // string: five bytes of command and six of data.
    EXPECT_NE(out.find(std::string("\033*v6W\x00\x03\x08\x08\x08\x08", 11)), std::string::npos);
    EXPECT_NE(out.find("\033*v0A\033*v0B\033*v0C\033*v7I"), std::string::npos);
    EXPECT_NE(out.find("\033*r48S\033*r1A\033*b3M"), std::string::npos);
    EXPECT_EQ(out.find("\033*b2M"), std::string::npos);
    EXPECT_EQ(Occurrences(out, "\033*v7S"), 2u); // once a page

    const DecodedPages pages = ReferenceDecodeStream(out).ByPage();
    ASSERT_EQ(pages.size(), 2u);
    int pageNumber = 1;
    for (const RgbPage *page : { &first, &second }) {
        // The decoder numbers pages from 1 and keys rows by their position, so a skipped or moved
        // row fails the count before the bytes are compared.
        const auto &rows = pages.at(pageNumber++);
        ASSERT_EQ(rows.size(), page->rows.size());
        for (size_t y = 0; y < page->rows.size(); ++y) {
            ASSERT_EQ(rows.count(int(y)), 1u) << y;
            EXPECT_EQ(rows.at(int(y)).at(0), page->rows[y]) << "row " << y;
        }
    }
}

TEST(CNColorTest, BlackAndWhiteJobSendsNoPaletteAndUsesMethod2)
{
    FamilyJob job("ColorLaser", kLetter, 0, 0, 0, 64);
    ASSERT_TRUE(job.Ready());
    EXPECT_EQ(job.Mode().m_colorMode, 0);
    RgbPage page;
    page.width = 64;
    for (int y = 0; y < 12; ++y) {
        Bytes row(64 * 3, 255);
        std::fill(row.begin(), row.begin() + 32 * 3, 0); // left half black
        page.rows.push_back(row);
    }
    job.Print({ page });
    const std::string &out = job.Output();
    EXPECT_EQ(out.find("\033*v6W"), std::string::npos);
    EXPECT_EQ(out.find("\033*b3M"), std::string::npos);
    EXPECT_NE(out.find("\033*r64S\033*r1A\033*b2M"), std::string::npos);

    const DecodedPages pages = ReferenceDecodeStream(out).ByPage();
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages.at(1).size(), 12u);
    for (const auto &[y, planes] : pages.at(1)) {
        ASSERT_EQ(planes.size(), 1u);
        const Bytes &bits = planes[0];
        // With 32 pixels, 0.95 means at least 31 dots: 30 of 32 is 0.9375.
        EXPECT_GE(Coverage(bits, 32), 0.95) << y;
        // Four bytes in is pixel 32, the start of the white half. The minimum keeps the start
        // iterator inside a row decoded shorter than that, and the absent bytes then count as
        // clear.
        EXPECT_EQ(Coverage(Bytes(bits.begin() + std::min<size_t>(4, bits.size()), bits.end()), 32), 0.0) << y;
    }
}

TEST(CNColorTest, BlackAndWhiteGrayRampCoverageFollowsLightness)
{
    // Five gray patches of 16 rows (two dither periods) across 64 pixels, in the normal and the
    // draft black-and-white modes, read back by the reference reader: the share of dots set is
    // about 1 - lightness.
    const double lightness[] = { 0.1, 0.25, 0.5, 0.75, 0.9 };
    for (int quality : { 0, 1 }) {
        SCOPED_TRACE(quality);
        FamilyJob job("ColorLaser", kLetter, quality, 0, 0, 64);
        ASSERT_TRUE(job.Ready());
        ASSERT_EQ(job.Mode().m_colorMode, 0);
        RgbPage page;
        page.width = 64;
        for (double l : lightness)
            for (int y = 0; y < 16; ++y)
                page.rows.push_back(Bytes(64 * 3, uint8_t(std::lround(255 * l))));
        job.Print({ page });
        const DecodedPages pages = ReferenceDecodeStream(job.Output()).ByPage();
        ASSERT_EQ(pages.size(), 1u);
        int dots[5] = {};
        for (const auto &[y, planes] : pages.begin()->second) {
            // These bounds keep y / 16 within the five counters.
            ASSERT_GE(y, 0);
            ASSERT_LT(y, 80);
            for (uint8_t byte : planes.at(0))
                dots[y / 16] += __builtin_popcount(byte);
        }
        // A patch is 16 x 64 = 1024 pixels. For lightness 0.25 about 768 dots are expected, and
        // 0.03 allows roughly 30 either way.
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(dots[i] / 1024.0, 1.0 - lightness[i], 0.03) << lightness[i];
    }
}

TEST(CNColorTest, RasterRestartsEvery1200RowsOnlyAt600Dpi)
{
    struct Case
    {
        int quality;
        int resolution;
        int rows;
        size_t restarts;
    };
    // 2500 rows pass 1200 and 2400, hence two restarts at 600 dpi; 1199 rows stop just short of
    // the first.
    for (const Case c : { Case { 2, 600, 2500, 2 }, Case { 0, 300, 2500, 0 }, Case { 2, 600, 1199, 0 } }) {
        SCOPED_TRACE(c.resolution);
        FamilyJob job("ColorLaser", kLetter, c.quality, 0, 2, 16);
        ASSERT_TRUE(job.Ready());
        ASSERT_EQ(job.Mode().m_baseResolutionY, c.resolution);
        RgbPage page = PatternPage(16, c.rows);
        job.Print({ page });
        const std::string &out = job.Output();
        EXPECT_EQ(Occurrences(out, "\033*rC\033*r1A\033*b3M"), c.restarts);
        if (c.restarts) {
            // The restart follows row 1200 and the seed row is reset ahead of it.
            const size_t restart = out.find("\033*rC\033*r1A\033*b3M");
            // The reset is five bytes long, so its start plus 5 must be the start of the restart,
            // with nothing between them.
            EXPECT_EQ(out.rfind("\033*b0Y", restart) + 5, restart);
        }
        const DecodedPages pages = ReferenceDecodeStream(out).ByPage();
        ASSERT_EQ(pages.size(), 1u);
        ASSERT_EQ(pages.at(1).size(), size_t(c.rows));
        for (int y = 0; y < c.rows; ++y)
            ASSERT_EQ(pages.at(1).at(y).at(0), page.rows[size_t(y)]) << "row " << y;
    }
}

TEST(CNColorTest, FamilyAnswers)
{
    // Declared first so that it outlives both printers, which are built on it.
    FakeSystemServices services;
    trak::CNColor color(services);
    trak::Ostrum ostrum(services);
    EXPECT_EQ(color.PrintModeCount(), 6);
    EXPECT_EQ(color.PenType(), 2);
    EXPECT_EQ(color.PageOrder(), 0);
    EXPECT_EQ(ostrum.PageOrder(), -1);
    EXPECT_EQ(ostrum.PrintModeCount(), 6);
    EXPECT_EQ(color.LongEdgeAutorotation(), 1);
    float l = 0, r = 0, t = 0, b = 0;
    EXPECT_EQ(ostrum.PrinterMargins(1, l, r, t, b), 1);
    EXPECT_FLOAT_EQ(l, 0.25f);
    EXPECT_FLOAT_EQ(b, 0.2f);
    // Mode table: resolution, colour matching, quality, media, colour mode, quality code.
    const int expected[6][6] = { { 600, 1, 0, 0, 0, 0 }, { 300, 0, 0, 0, 2, 0 }, { 600, 0, 2, 2, 2, 1 },
        { 150, 0, 1, 0, 2, -1 }, { 300, 1, 1, 0, 0, -1 }, { 600, 0, 2, 0, 2, 1 } };
    for (int i = 0; i < 6; ++i) {
        const trak::PrintMode &m = *color.PrintModeAt(i);
        // The order has to match the columns of the expected table, as std::equal compares by
        // position alone.
        const int actual[6]
            = { m.m_baseResolutionY, m.m_colorMatching, m.m_quality, m.m_mediaType, m.m_colorMode, m.m_qualityCode };
        EXPECT_TRUE(std::equal(actual, actual + 6, expected[i])) << "mode " << i;
        EXPECT_EQ(m.m_duplexCapable, 1);
    }
}
