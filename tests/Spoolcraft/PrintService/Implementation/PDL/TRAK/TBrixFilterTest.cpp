/*
 * Checks a colour filter that gathers rows in groups of four and merges areas of similar colour
 * into blocks, leaving other pixels as they were. Rows go in through Process, which returns true
 * once a group is complete; the rows are then taken one by one until null, and Flush releases a
 * group that is still short. The tests compare whole images, single blocks and the black rows that
 * travel along.
 */
#include "TBrixFilter.h"
#include "KitStatus.h"
#include "StageFactory.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using Row = std::vector<uint8_t>;

// Runs rows through the filter and collects the rows it hands out, flushing at the end.
std::vector<Row> Filter(trak::TBrixFilter &filter, const std::vector<Row> &rows)
{
    std::vector<Row> out;
    // Each row is copied as it is taken, since the pointer leads into memory of the filter and not
    // of the test.
    auto drain = [&] {
        while (const uint8_t *row = filter.TakeOutputRow(trak::RowPlanes::kColor))
            out.emplace_back(row, row + filter.OutputRowWidth(trak::RowPlanes::kColor));
    };
    for (const Row &row : rows) {
        trak::RowPlanes input;
        input.row[0] = row.data();
        input.size[0] = uint32_t(row.size());
        // False means the group is still filling, so there is nothing to take yet.
        if (filter.Process(&input))
            drain();
    }
    filter.Flush();
    drain();
    return out;
}

// Three bytes a pixel with blue first, the order the filter is told to expect.
Row Flat(size_t width, uint8_t b, uint8_t g, uint8_t r)
{
    Row row;
    for (size_t x = 0; x < width; ++x)
        row.insert(row.end(), { b, g, r });
    return row;
}

// The fixed seed gives the same rows on each run. Values start at 120, so a spread of 9 gives 120
// to 128 and a spread of 2 gives 120 or 121.
std::vector<Row> Noise(size_t width, size_t rows, int spread)
{
    std::mt19937 random { 7 };
    std::vector<Row> out;
    for (size_t y = 0; y < rows; ++y) {
        Row row;
        for (size_t x = 0; x < width * 3; ++x)
            row.push_back(uint8_t(120 + int(random() % uint32_t(spread))));
        out.push_back(row);
    }
    return out;
}

} // namespace

TEST(TBrixFilterTest, LowThresholdsAndWhitePassRowsThrough)
{
    // 11 rows make two full groups and three rows that only Flush brings out; 21 columns are no
    // multiple of a block width either.
    const std::vector<Row> noisy = Noise(21, 11, 9);
    for (int32_t threshold : { -3, 0, 2 }) {
        trak::TBrixFilter filter(21, trak::TBrixFilter::eBGRPixelData, threshold, 3);
        ASSERT_EQ(filter.ConstructionStatus(), trak::StatusOk);
        EXPECT_EQ(Filter(filter, noisy), noisy) << threshold;
    }
    // White (blue's low bit aside) never merges, even with the near-white pixels beside it.
    std::vector<Row> white(9, Flat(16, 0xFF, 0xFF, 0xFF));
    // This row differs from white in blue's lowest bit alone and shares a group with three white
    // rows, so any merging would show.
    white[3] = Flat(16, 0xFE, 0xFF, 0xFF);
    trak::TBrixFilter filter(16, trak::TBrixFilter::eBGRPixelData, 60, 3);
    EXPECT_EQ(Filter(filter, white), white);
}

TEST(TBrixFilterTest, FlatAreasBecomeBlocksAfterTheStartColumn)
{
    constexpr size_t kWidth = 40;
    // One threshold on each side of 47, where the block width changes from 4 to 8.
    for (int32_t threshold : { 30, 60 }) {
        // A flat area with the faintest noise: every group averages into exact blocks.
        std::vector<Row> rows = Noise(kWidth, 8, 2);
        trak::TBrixFilter filter(int32_t(kWidth), trak::TBrixFilter::eBGRPixelData, threshold, 3);
        const std::vector<Row> out = Filter(filter, rows);
        ASSERT_EQ(out.size(), rows.size());
        const size_t blockWidth = threshold > 47 ? 8 : 4;
        // The first group starts at column 0, the second at 5; blocks line up from there.
        for (size_t group = 0; group < 2; ++group) {
            const size_t start = group == 0 ? 0 : 5;
            // Only whole blocks are checked. In the second group with width 8 they start at 5, 13,
            // 21 and 29, and the last three columns are left out.
            for (size_t x = start; x + blockWidth <= kWidth; x += blockWidth) {
                for (size_t y = 4 * group; y < 4 * group + 4; ++y)
                    for (size_t k = 0; k < blockWidth; ++k)
                        for (size_t c = 0; c < 3; ++c)
                            EXPECT_EQ(out[y][3 * (x + k) + c], out[4 * group][3 * x + c])
                                << "threshold " << threshold << " row " << y << " column " << x + k;
                EXPECT_EQ(out[4 * group][3 * x] & 1, 0); // blue's low bit is cleared
            }
        }
        // Columns before the start column of the second group are left alone.
        for (size_t y = 4; y < 8; ++y)
            for (size_t b = 0; b < 15; ++b)
                EXPECT_EQ(out[y][b], rows[y][b]);
    }
}

TEST(TBrixFilterTest, RowsComeOutInGroupsWithTheirBlackRows)
{
    trak::TBrixFilter filter(4, trak::TBrixFilter::eBGRPixelData, 10, 3);
    const Row colour = Flat(4, 10, 20, 30);
    const Row black = { 1, 2, 3 };
    trak::RowPlanes input;
    input.row[0] = colour.data();
    input.size[0] = 12;
    input.row[1] = black.data();
    input.size[1] = 3;
    // Three rows are held back without output, and the fourth completes the group.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(filter.Process(&input));
        EXPECT_EQ(filter.TakeOutputRow(0), nullptr);
    }
    ASSERT_TRUE(filter.Process(&input));
    for (int i = 0; i < 4; ++i) {
        // Black is taken before colour in each turn. Its row keeps its own 3 bytes, independent of
        // the 12 of the colour row.
        const uint8_t *k = filter.TakeOutputRow(1);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(Row(k, k + 3), black);
        ASSERT_NE(filter.TakeOutputRow(0), nullptr);
        EXPECT_EQ(filter.OutputRowWidth(0), 12u);
        EXPECT_EQ(filter.OutputRowWidth(1), 3u);
    }
    EXPECT_EQ(filter.TakeOutputRow(0), nullptr);
    // A null row completes nothing, and so gives no output.
    EXPECT_FALSE(filter.Process(nullptr));

    // Refused shapes, and the kit's factory builds the filter.
    EXPECT_NE(trak::TBrixFilter(0, trak::TBrixFilter::eBGRPixelData, 10, 3).ConstructionStatus(), trak::StatusOk);
    // Refused for its byte order alone: width, threshold and pixel size are the same as in the
    // filter above.
    EXPECT_NE(trak::TBrixFilter(4, trak::TBrixFilter::eRGBPixelData, 10, 3).ConstructionStatus(), trak::StatusOk);
    EXPECT_NE(trak::TBrixFilter(4, trak::TBrixFilter::eBGRPixelData, 10, 2).ConstructionStatus(), trak::StatusOk);
    // The factory takes no pixel order, just width, threshold and bytes per pixel.
    auto made = trak::StageFactory::MakeRowFilter(4, 10, 3);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ConstructionStatus(), trak::StatusOk);
}
