/*
 * Checks the packing of four-byte pixels into three-byte ones, and the size rules of the slice
 * that holds packed rows. A slice keeps its full store while its effective height changes, so one
 * allocation can serve bands of different heights.
 */
#include "TRAKRasterSlice.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(TRAKRasterSliceTest, PackerDropsTheFirstByteOfEveryPixelInBlocksAndTails)
{
    // Runs around the 16-pixel step: a tail alone, exactly one block, a block and a tail.
    for (const std::size_t count :
        { std::size_t(0), std::size_t(1), std::size_t(16), std::size_t(17), std::size_t(35) }) {
        std::vector<uint8_t> source(count * 4);
        // The longest source has 140 bytes, and steps of 7 modulo 256 do not repeat within that
        // length, so a byte taken from a wrong position is noticed.
        for (std::size_t i = 0; i < source.size(); ++i)
            source[i] = uint8_t(i * 7 + 3);
        // One guard byte after the packed pixels must stay untouched.
        std::vector<uint8_t> packed(count * 3 + 1, 0xAB);
        PackXRGBPixelsToRGB(packed.data(), source.data(), count);
        for (std::size_t p = 0; p < count; ++p) {
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(packed[p * 3 + c], source[p * 4 + 1 + c]) << "count " << count << " pixel " << p;
        }
        EXPECT_EQ(packed.back(), 0xAB) << count;
    }
}

TEST(TRAKRasterSliceTest, InvalidSizesAreRefusedAndBandsShrinkWithoutTouchingTheStore)
{
    // The pairs are height and bytes per row; none of them has room for one three-byte pixel.
    const QList<QPair<quint64, quint64>> invalid { { 0, 3 }, { 3, 0 }, { 1, 2 }, { 2, 1 } };
    for (const auto &[height, bytesPerRow] : invalid) {
        platform::ErrorPtr error;
        EXPECT_FALSE(TRAKRasterSlice::sliceWithHeight(height, bytesPerRow, &error)) << height << "x" << bytesPerRow;
        ASSERT_TRUE(error);
        EXPECT_EQ(error->localizedDescription(), "Invalid parameters");
    }

    auto slice = TRAKRasterSlice::sliceWithHeight(128, 30);
    ASSERT_TRUE(slice);
    // A row of 30 bytes holds 10 pixels.
    EXPECT_EQ(slice->pixelsNumber(), 128u * 10);
    slice->setEffectiveHeight(44);
    EXPECT_EQ(slice->height(), 44u);
    EXPECT_EQ(slice->bytesPerRow(), 30u);
    EXPECT_EQ(slice->pixelsNumber(), 44u * 10);
    // Shrinking to 44 rows leaves all 3840 bytes of the store in place.
    EXPECT_EQ(slice->mutableData().size(), 128 * 30);
    // Never more rows than the store holds.
    slice->setEffectiveHeight(500);
    EXPECT_EQ(slice->height(), 128u);
    EXPECT_TRUE(slice->debugDescription().contains("storageLength = 3840"));
}

} // namespace
