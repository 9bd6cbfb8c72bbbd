#include "EnhancementTestSupport.h"

#include "documents/ImageEnhancement/Engine/CHVImage.h"
#include "documents/ImageEnhancement/Engine/CHVImageStats.h"
#include "documents/ImageEnhancement/Engine/CRgbImage.h"

#include <gtest/gtest.h>

using namespace enhancement_test;

namespace {

// Each pixel's red byte names its column, green its row.
Bitmap coordinates(int width, int height, int32_t format = kHVColorFormatRGB)
{
    return makeBitmap(width, height, format, [](int x, int y) { return Rgb { x, y, 77 }; });
}

std::unique_ptr<CHVImage> viewOf(Bitmap &bitmap)
{
    return CHVImage::CreateView(bitmap.info, bitmap.pixels.data());
}

Rgb rgbAt(const CHVImage &image, int x, int y)
{
    const CRgbImage view(image);
    const unsigned char *p = image.Pixel(x, y);
    return { p[view.RedOffset()], p[view.GreenOffset()], p[view.BlueOffset()] };
}

} // namespace

TEST(CHVImage, RegionCopyDoublesOrPicksNearestPixels)
{
    Bitmap source = coordinates(10, 6);
    auto from = viewOf(source);

    // Twice the size: every source pixel becomes a 2 x 2 block.
    Bitmap doubled = coordinates(6, 4);
    auto to = viewOf(doubled);
    ASSERT_EQ(CHVImage::CopyRegion(*from, THVRect { 2, 1, 5, 3 }, *to, THVRect { 0, 0, 6, 4 }), kHVSuccess);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            const Rgb p = rgbAt(*to, x, y);
            EXPECT_EQ(p.r, 2 + x / 2);
            EXPECT_EQ(p.g, 1 + y / 2);
        }
    }

    // 10 columns to 15: nearest neighbour sampled at pixel centres.
    Bitmap wide = coordinates(15, 6);
    auto wideView = viewOf(wide);
    ASSERT_EQ(CHVImage::CopyRegion(*from, THVRect { 0, 0, 10, 6 }, *wideView, THVRect { 0, 0, 15, 6 }), kHVSuccess);
    const int expectedColumns[] = { 0, 1, 1, 2, 3 };
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(rgbAt(*wideView, x, 0).r, expectedColumns[x]) << x;
    EXPECT_EQ(rgbAt(*wideView, 14, 5).r, 9);

    // Empty or outlying rectangles and mismatched pixel sizes are refused.
    Bitmap other = coordinates(10, 6, kHVColorFormatARGB);
    auto otherView = viewOf(other);
    EXPECT_EQ(CHVImage::CopyRegion(*from, THVRect { 0, 0, 0, 6 }, *to, THVRect { 0, 0, 6, 4 }), kHVBadArgument);
    EXPECT_EQ(CHVImage::CopyRegion(*from, THVRect { 0, 0, 11, 6 }, *wideView, THVRect { 0, 0, 11, 6 }), kHVBadArgument);
    EXPECT_EQ(CHVImage::CopyRegion(*from, THVRect { 0, 0, 4, 4 }, *otherView, THVRect { 0, 0, 4, 4 }), kHVBadArgument);
}

TEST(CHVImage, ContextComesFromTheImageOrFromItsEdges)
{
    Bitmap source = coordinates(20, 12);
    auto working = viewOf(source);

    // At the top-left corner the missing context repeats the rectangle's first row and column.
    auto corner = CHVImage::CreateWithContext(*working, THVRect { 0, 0, 5, 4 }, 1);
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->Width(), 7);
    EXPECT_EQ(corner->Height(), 6);
    EXPECT_EQ(corner->MarginLeft(), 1);
    for (int x = 1; x < 6; ++x)
        EXPECT_EQ(rgbAt(*corner, x, 0).r, x - 1);
    for (int y = 0; y < 6; ++y) {
        EXPECT_EQ(rgbAt(*corner, 0, y).r, 0);
        EXPECT_EQ(rgbAt(*corner, 0, y).g, std::max(y - 1, 0)); // the row below is real
    }
    // Inside the image the context is real.
    EXPECT_EQ(rgbAt(*corner, 6, 5).r, 5);
    EXPECT_EQ(rgbAt(*corner, 6, 5).g, 4);

    auto middle = CHVImage::CreateWithContext(*working, THVRect { 5, 3, 15, 9 }, 2);
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(rgbAt(*middle, 0, 0).r, 3);
    EXPECT_EQ(rgbAt(*middle, 0, 0).g, 1);

    // A rectangle reaching past the image has nothing to copy there: refused, never read.
    EXPECT_EQ(CHVImage::CreateWithContext(*working, THVRect { 15, 8, 21, 12 }, 1), nullptr);
    EXPECT_EQ(CHVImage::CreateWithContext(*working, THVRect { 0, 10, 5, 13 }, 1), nullptr);
    EXPECT_EQ(CHVImage::CreateWithContext(*working, THVRect { 25, 0, 30, 5 }, 1), nullptr);
}

TEST(CHVImage, PassthroughShrinksWhatReachesPastTheImage)
{
    Bitmap source = coordinates(10, 10);
    auto working = viewOf(source);
    Bitmap output = makeBitmap(8, 8, kHVColorFormatRGB, [](int, int) { return Rgb { 200, 200, 200 }; });
    auto outputView = viewOf(output);
    // Half of the rectangle lies below the image: the source stops at its last row and fills the top
    // half of the destination.
    ASSERT_EQ(CHVImage::CopyPassthrough(*working, THVRect { 2, 6, 10, 14 }, *outputView), kHVSuccess);
    EXPECT_EQ(rgbAt(*outputView, 0, 0).g, 6);
    EXPECT_EQ(rgbAt(*outputView, 0, 3).g, 9);
    EXPECT_EQ(rgbAt(*outputView, 0, 4).g, 200);
    EXPECT_EQ(CHVImage::CopyPassthrough(*working, THVRect { 2, 10, 10, 14 }, *outputView), kHVBadArgument);
}

TEST(CHVImage, ViewsComputeMissingRowStrides)
{
    THVBitMapInfo info;
    info.width = 5;
    info.height = 2;
    info.bitsPerPixel = 24;
    info.colorFormat = kHVColorFormatBGR;
    unsigned char pixels[32] = {};
    const CRgbImage view(info, pixels);
    EXPECT_EQ(view.BytesPerRow(), 16);
    EXPECT_EQ(view.RedOffset(), 2);
    EXPECT_EQ(view.BlueOffset(), 0);
    auto image = CHVImage::CreateView(info, pixels);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->BytesPerRow(), 16);
}

TEST(CHVImageStats, SamplingStepFollowsTheSmallerSide)
{
    struct Case
    {
        int width;
        int height;
        int step;
        uint64_t pixels;
    };
    for (const Case &test : { Case { 1000, 600, 1, 600000 }, Case { 1600, 1200, 2, 480000 } }) {
        Bitmap bitmap = makeBitmap(test.width, test.height, kHVColorFormatRGB, [](int x, int) {
            return Rgb { x % 2 ? 200 : 10, 0, 0 };
        });
        auto image = viewOf(bitmap);
        CHVImageStats stats;
        stats.Reset(&bitmap.info);
        EXPECT_EQ(stats.step, test.step);
        ASSERT_EQ(stats.ComputeHistograms(*image), kHVSuccess);
        EXPECT_EQ(stats.pixelCount, test.pixels);
        // Rows start at 0 and columns at the row's offset in the step: with step 2 only even columns.
        const uint32_t dark = stats.blocks[CHVImageStats::kRed].histogram[10];
        EXPECT_EQ(dark, test.step == 1 ? test.pixels / 2 : test.pixels);
        EXPECT_EQ(stats.ComputeHistograms(*image), kHVSuccess); // counted once
        EXPECT_EQ(stats.pixelCount, test.pixels);
    }
}
