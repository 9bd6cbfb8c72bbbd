#include "Job.h"
#include "KitStatus.h"
#include "PclRefDecode.h"
#include "RBGenericVIP.h"
#include "VIPKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>
#include <vector>

using traktest::VIPKit;
using traktest::kPhoto4x6;

namespace {

using traktest::DecodedPlanes;
using traktest::ReferenceDecodeStream;
using Row = std::vector<uint8_t>;

// A page of RGB rows with noise, runs and flat areas, some rows blank and some with black dots.
struct Page
{
    Page(uint32_t width, int height)
        : width(width)
    {
        uint32_t seed = 12345;
        auto next = [&] { return seed = seed * 1103515245u + 12345u, uint8_t(seed >> 16); };
        for (int y = 0; y < height; ++y) {
            Row rgb(width * 3, 0xFF);
            Row black;
            switch (y % 6) {
            case 0:
                for (auto &b : rgb)
                    b = next();
                break;
            case 1: // runs against the previous row
                for (uint32_t x = 0; x < width; ++x)
                    rgb[3 * x] = rgb[3 * x + 1] = uint8_t(x / 37 * 40);
                break;
            case 2: // blank
                rgb.clear();
                break;
            case 3: // white with black dots
                black.assign((width + 7) / 8, 0);
                for (uint32_t x = 0; x < width; x += 3)
                    black[x / 8] |= uint8_t(0x80 >> (x % 8));
                break;
            case 4: // near the previous colours: small deltas
                for (uint32_t x = 0; x < width; ++x) {
                    rgb[3 * x] = uint8_t(200 + x % 9);
                    rgb[3 * x + 1] = uint8_t(100 - x % 7);
                    rgb[3 * x + 2] = uint8_t(50 + x % 11);
                }
                break;
            default: // colour and black together
                for (auto &b : rgb)
                    b = uint8_t(next() | 0x80);
                black.assign((width + 7) / 8, 0);
                black[0] = 0xF0;
                // The last byte's pixels up to the row's end.
                black[black.size() - 1] = uint8_t(0xFF00 >> (width % 8 == 0 ? 8 : width % 8));
                break;
            }
            rows.push_back(rgb);
            blacks.push_back(black);
        }
    }

    int Push(trak::Job &job) const
    {
        for (size_t y = 0; y < rows.size(); ++y) {
            const uint8_t *black = blacks[y].empty() ? nullptr : blacks[y].data();
            const uint8_t *rgb = rows[y].empty() ? nullptr : rows[y].data();
            if (const int status = job.PushRasterRow(black, rgb); status > 0)
                return status;
        }
        return job.ClosePage();
    }

    // What the printer makes of a row: blue keeps 7 bits; a blank row is white.
    Row ExpectedRGB(size_t y) const
    {
        Row rgb = rows[y].empty() ? Row(width * 3, 0xFF) : rows[y];
        for (size_t x = 0; x < width; ++x)
            rgb[3 * x + 2] &= 0xFE;
        return rgb;
    }
    Row ExpectedBlack(size_t y) const { return blacks[y].empty() ? Row((width + 7) / 8, 0) : blacks[y]; }

    uint32_t width;
    std::vector<Row> rows;
    std::vector<Row> blacks;
};

bool AllZero(const Row &row)
{
    return std::all_of(row.begin(), row.end(), [](uint8_t b) { return b == 0; });
}

TEST(VIPStreamTest, GenericRowsAndDotPlaneReadBackExactly)
{
    // Fast photo: the one mode without the row filter, so the rows reach the printer unchanged.
    VIPKit kit("GenericVIP", kPhoto4x6, 4, 2, 2);
    ASSERT_EQ(kit.ModeName(), "VIPFastPhotoMode");
    const uint32_t width = kit.context->OutputWidth();
    const Page page(width, 36);
    {
        trak::Job job(*kit.context);
        ASSERT_EQ(job.ConstructionStatus(), trak::StatusOk);
        ASSERT_EQ(page.Push(job), trak::StatusOk);
        ASSERT_EQ(page.Push(job), trak::StatusOk); // a second page
    }
    const DecodedPlanes decoded = ReferenceDecodeStream(kit.services.written).ByPlane();
    const int top = 26; // the first row goes to the duplex top offset
    for (int pageNumber = 1; pageNumber <= 2; ++pageNumber) {
        for (size_t y = 0; y < page.rows.size(); ++y) {
            SCOPED_TRACE(testing::Message() << "page " << pageNumber << " row " << y);
            const int row = top + int(y);
            ASSERT_EQ(decoded.count({ pageNumber, row, 1 }), 1u);
            EXPECT_EQ(decoded.at({ pageNumber, row, 1 }), page.ExpectedRGB(y));
            const Row &black = decoded.at({ pageNumber, row, 0 });
            if (page.blacks[y].empty()) {
                EXPECT_TRUE(black.empty() || AllZero(black));
            } else {
                EXPECT_EQ(black, page.ExpectedBlack(y));
            }
        }
    }
}

TEST(VIPStreamTest, BlackAndWhiteSendsNeutralRows)
{
    // Black and white: only a black-only printer gets its RGB rows as grays; a colour printer's
    // one-ink mode keeps the page's colours.
    struct Case
    {
        const char *family;
        bool neutral;
    } cases[] = { { "RBBlackOnly", true }, { "GenericVIP", false } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.family);
        VIPKit kit(c.family, kPhoto4x6, 0, 0, 0);
        ASSERT_NE(kit.context->CurrentMode(), nullptr);
        ASSERT_EQ(kit.context->CurrentMode()->m_inkCount, 1);
        const Page page(kit.context->OutputWidth(), 12);
        {
            trak::Job job(*kit.context);
            ASSERT_EQ(job.ConstructionStatus(), trak::StatusOk);
            ASSERT_EQ(page.Push(job), trak::StatusOk);
        }
        int inked = 0, coloured = 0;
        for (const auto &[key, rgb] : ReferenceDecodeStream(kit.services.written).ByPlane()) {
            if (std::get<2>(key) != 1)
                continue;
            for (size_t x = 0; x + 2 < rgb.size(); x += 3) {
                // The row filter and the 7-bit blue may move a channel by a step or two.
                coloured += std::abs(int(rgb[x + 1]) - int(rgb[x])) > 2 || std::abs(int(rgb[x + 2]) - int(rgb[x])) > 2;
                inked += rgb[x] < 0xF0;
            }
        }
        EXPECT_GT(inked, 100);
        if (c.neutral)
            EXPECT_EQ(coloured, 0);
        else
            EXPECT_GT(coloured, 100);
    }
}

TEST(VIPStreamTest, SkippedRowsArePositionedOnTheBaseFamily)
{
    VIPKit kit("RBSpruceVIP", kPhoto4x6, 0, 0, 2);
    ASSERT_EQ(kit.ModeName(), "RBCorrieMode");
    // The row stream itself is under test here, not the smoothing filter.
    kit.context->CurrentMode()->m_rowFilter = 0;
    const uint32_t width = kit.context->OutputWidth();
    const Page page(width, 30);
    {
        trak::Job job(*kit.context);
        ASSERT_EQ(job.ConstructionStatus(), trak::StatusOk);
        ASSERT_EQ(page.Push(job), trak::StatusOk);
    }
    // Blank rows are not sent: each later row names its position.
    EXPECT_EQ(kit.services.written.find("\033*b0V\033*b0W"), std::string::npos);
    const DecodedPlanes decoded = ReferenceDecodeStream(kit.services.written).ByPlane();
    for (size_t y = 0; y < page.rows.size(); ++y) {
        SCOPED_TRACE(y);
        const int row = 26 + int(y);
        if (page.rows[y].empty() && page.blacks[y].empty()) {
            EXPECT_EQ(decoded.count({ 1, row, 1 }), 0u);
            continue;
        }
        ASSERT_EQ(decoded.count({ 1, row, 1 }), 1u);
        EXPECT_EQ(decoded.at({ 1, row, 1 }), page.ExpectedRGB(y));
        if (!page.blacks[y].empty()) {
            EXPECT_EQ(decoded.at({ 1, row, 0 }), page.ExpectedBlack(y));
        }
    }
}

} // namespace
