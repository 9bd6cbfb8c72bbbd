/*
 * Feeds small hand-made rows to the row scaler and checks both the bytes and the number of rows
 * that come out. Each Process call takes one input row, and its repetitions are then taken one at
 * a time with TakeOutputRow until the colour plane gives null. How often a row repeats depends on
 * the rows before it, so the order of calls within a test matters. Letters serve as pixel values
 * so that a stretched row can be read directly.
 */
#include "FakeSystemServices.h"
#include "KitStatus.h"
#include "Scaler_Open.h"

#include <gtest/gtest.h>

using traktest::FakeSystemServices;

namespace {

std::string Rgb(std::initializer_list<char> pixels)
{
    std::string row;
    for (char pixel : pixels)
        row.append(3, pixel);
    return row;
}

// The planes only point into the string, so the string must outlive every use of the result.
trak::RowPlanes ColorRow(const std::string &row)
{
    trak::RowPlanes planes;
    planes.row[trak::RowPlanes::kColor] = reinterpret_cast<const uint8_t *>(row.data());
    planes.size[trak::RowPlanes::kColor] = uint32_t(row.size());
    return planes;
}

// Processes one row and takes every repetition; the rows handed out.
std::vector<std::string> RowsOf(trak::Scaler &scaler, const trak::RowPlanes &input)
{
    std::vector<std::string> rows;
    if (!scaler.Process(&input))
        return rows;
    while (true) {
        // The black row is taken first on each turn and dropped; a null colour row alone ends the
        // loop.
        scaler.TakeOutputRow(trak::RowPlanes::kBlack);
        const uint8_t *row = scaler.TakeOutputRow(trak::RowPlanes::kColor);
        if (!row)
            break;
        rows.emplace_back(reinterpret_cast<const char *>(row), scaler.OutputRowWidth(trak::RowPlanes::kColor));
    }
    return rows;
}

TEST(ScalerTest, TwoAndAHalfAlternatesTwoAndThree)
{
    FakeSystemServices services;
    // The ratio 5/2 is 2.5, so 4 pixels become 10.
    trak::Scaler_Open scaler(services, 4, 5, 2, true, 3);
    ASSERT_EQ(scaler.ConstructionStatus(), trak::StatusOk);
    EXPECT_EQ(scaler.OutputPixels(), 10u);
    const std::string row = Rgb({ 'a', 'b', 'c', 'd' });
    const auto first = RowsOf(scaler, ColorRow(row));
    ASSERT_EQ(first.size(), 2u);
    // The fraction carries across the row: the pixels end at 2, 5, 7 and 10, which gives widths of
    // 2, 3, 2 and 3.
    EXPECT_EQ(first[0], Rgb({ 'a', 'a', 'b', 'b', 'b', 'c', 'c', 'd', 'd', 'd' }));
    // The same carry runs down the page: after four rows 2, 5, 7 and 10 rows have been handed out.
    EXPECT_EQ(RowsOf(scaler, ColorRow(row)).size(), 3u);
    EXPECT_EQ(RowsOf(scaler, ColorRow(row)).size(), 2u);
    EXPECT_EQ(RowsOf(scaler, ColorRow(row)).size(), 3u);
}

TEST(ScalerTest, ABlankRowRestartsTheVerticalPattern)
{
    FakeSystemServices services;
    trak::Scaler_Open scaler(services, 4, 5, 2, true, 3);
    const std::string row = Rgb({ 'a', 'b', 'c', 'd' });
    EXPECT_EQ(RowsOf(scaler, ColorRow(row)).size(), 2u);
    // Flush drops the half row carried over. Without it the next row would repeat three times, as
    // in the test above.
    scaler.Flush();
    EXPECT_EQ(scaler.TakeOutputRow(trak::RowPlanes::kColor), nullptr);
    EXPECT_EQ(RowsOf(scaler, ColorRow(row)).size(), 2u);
    EXPECT_EQ(RowsOf(scaler, ColorRow(row)).size(), 3u);
}

TEST(ScalerTest, EqualNumeratorAndDenominatorCopiesOnce)
{
    FakeSystemServices services;
    trak::Scaler_Open scaler(services, 3, 600, 600, true, 3);
    const std::string row = Rgb({ 'x', 'y', 'z' });
    // The length is given because the string holds a zero byte, which would otherwise end it after
    // one byte.
    const std::string black("\x01\x00\x01", 3);
    trak::RowPlanes input = ColorRow(row);
    input.row[trak::RowPlanes::kBlack] = reinterpret_cast<const uint8_t *>(black.data());
    input.size[trak::RowPlanes::kBlack] = 3;
    ASSERT_TRUE(scaler.Process(&input));
    const uint8_t *blackOut = scaler.TakeOutputRow(trak::RowPlanes::kBlack);
    const uint8_t *colorOut = scaler.TakeOutputRow(trak::RowPlanes::kColor);
    ASSERT_NE(blackOut, nullptr);
    ASSERT_NE(colorOut, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(colorOut), 9), row);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(blackOut), 3), black);
    EXPECT_EQ(scaler.OutputRowWidth(trak::RowPlanes::kColor), 9u);
    EXPECT_EQ(scaler.OutputRowWidth(trak::RowPlanes::kBlack), 3u);
    EXPECT_EQ(scaler.TakeOutputRow(trak::RowPlanes::kColor), nullptr);
}

TEST(ScalerTest, AboveThirtyTwoIsRefused)
{
    FakeSystemServices services;
    trak::Scaler_Open scaler(services, 10, 33, 1, true, 3);
    EXPECT_EQ(scaler.ConstructionStatus(), trak::StatusScaleTooLarge);
    // A refused scaler must not hold on to memory.
    EXPECT_EQ(services.liveBlocks, 0u);
    trak::Scaler_Open largest(services, 10, 32, 1, true, 3);
    EXPECT_EQ(largest.ConstructionStatus(), trak::StatusOk);

    services.failAllocationSizes = { 2 * 21 }; // two repetitions of 21 (20 pixels + 1)
    // A failed allocation has to show up in ConstructionStatus, the same way as a refused ratio.
    trak::Scaler_Open starved(services, 10, 2, 1, false, 1);
    EXPECT_EQ(starved.ConstructionStatus(), trak::StatusOutOfMemory);
}

TEST(ScalerTest, PlanesAndBlackRowsScaleEachPlane)
{
    FakeSystemServices services;
    // Four ink planes of 3 pixels, doubled.
    trak::Scaler_Open scaler(services, 3, 2, 1, false, 4);
    // The four planes lie end to end, 3 bytes each. The change of case within each plane shows
    // whether a pixel leaks into its neighbour.
    const std::string planes = "KKkCCcMMmYYy";
    const std::string black("\x01\x00\x01", 3);
    trak::RowPlanes input = ColorRow(planes);
    input.row[trak::RowPlanes::kBlack] = reinterpret_cast<const uint8_t *>(black.data());
    input.size[trak::RowPlanes::kBlack] = 3;
    ASSERT_TRUE(scaler.Process(&input));
    // 4 planes of 3 pixels, doubled, make 24 bytes.
    EXPECT_EQ(scaler.MaxOutputRowWidth(trak::RowPlanes::kColor), 24u);
    EXPECT_EQ(scaler.OutputRowWidth(trak::RowPlanes::kBlack), 6u);
    const uint8_t *blackOut = scaler.TakeOutputRow(trak::RowPlanes::kBlack);
    const uint8_t *colorOut = scaler.TakeOutputRow(trak::RowPlanes::kColor);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(colorOut), 24), "KKKKkkCCCCccMMMMmmYYYYyy");
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(blackOut), 6), std::string("\x01\x01\x00\x00\x01\x01", 6));
    // A ratio of 2 gives two repetitions; the one above was the first, so the next call after this
    // finds nothing.
    EXPECT_NE(scaler.TakeOutputRow(trak::RowPlanes::kColor), nullptr);
    EXPECT_EQ(scaler.TakeOutputRow(trak::RowPlanes::kColor), nullptr);
}

TEST(ScalerTest, AShortRowIsFilledWithItsLastPixel)
{
    FakeSystemServices services;
    trak::Scaler_Open scaler(services, 4, 2, 1, true, 3);
    const std::string row = Rgb({ 'a', 'b' }); // half the announced width
    const auto rows = RowsOf(scaler, ColorRow(row));
    ASSERT_EQ(rows.size(), 2u);
    // The two missing pixels are filled with b before or while scaling, so b takes its own 2
    // places and 4 more.
    EXPECT_EQ(rows[0], Rgb({ 'a', 'a', 'b', 'b', 'b', 'b', 'b', 'b' }));
}

} // namespace
