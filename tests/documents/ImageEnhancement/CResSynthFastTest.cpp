/*
 * Checks the doubling step through whole engine runs: when it runs at all, and which values it
 * writes. Each source pixel becomes a 2 x 2 block, so output (x, y) is traced back to source (x /
 * 2, y / 2). Flat areas must be plain copies, while edges may blend towards neighbours. Tests that
 * would also pass on plain duplication count the changed pixels to show that blending took place.
 */
#include "EnhancementTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace enhancement_test;

TEST(CResSynthFast, RunsOnlyForLowSourceResolutions)
{
    struct Case
    {
        uint32_t render;
        uint32_t source;
        bool runs;
    };
    // Each pair sits on either side of a limit: 133 at a render resolution of 300, and 150 at both
    // 600 and 1200, so the limit does not keep growing with the render resolution.
    const Case cases[] = {
        { 300, 133, true },
        { 300, 134, false },
        { 600, 150, true },
        { 600, 151, false },
        { 1200, 150, true },
        { 1200, 151, false },
    };
    const Bitmap bitmap = makeBitmap(40, 30, kHVColorFormatRGB, [](int x, int) { return Rgb { x * 6, 80, 20 }; });
    for (const Case &test : cases) {
        const EngineRun run = runWhole(bitmap, scalingOptions(test.render, test.source));
        ASSERT_EQ(run.init, kHVSuccess);
        EXPECT_EQ(run.info, test.runs ? kHVSuccess : kHVNothingToDo) << test.render << "/" << test.source;
        if (test.runs) {
            EXPECT_EQ(run.output.info.width, 80);
            EXPECT_EQ(run.output.info.height, 60);
            // 80 pixels at 3 bytes each give 240 bytes a row, with no padding.
            EXPECT_EQ(run.output.info.bytesPerRow, 240u);
            EXPECT_EQ(run.output.info.imageSize, 240u * 60);
        }
    }
}

TEST(CResSynthFast, SmoothImageDoublesToExactBlocks)
{
    // Values within a few levels of each other show no edge anywhere.
    const Bitmap bitmap = makeBitmap(23, 17, kHVColorFormatBGR, [](int x, int y) {
        return Rgb { 100 + (x * 7 + y) % 4, 150 + (x + y * 3) % 4, 30 + (x * y) % 4 };
    });
    const EngineRun run = runWhole(bitmap, scalingOptions());
    ASSERT_EQ(run.rect, kHVSuccess);
    for (int y = 0; y < 34; ++y) {
        for (int x = 0; x < 46; ++x) {
            const Rgb p = run.output.rgb(x, y);
            const Rgb q = bitmap.rgb(x / 2, y / 2);
            ASSERT_TRUE(p.r == q.r && p.g == q.g && p.b == q.b) << x << "," << y;
        }
    }
}

TEST(CResSynthFast, SharpVerticalEdgeIsInterpolatedAcrossIt)
{
    // Black, one mid-grey column, white; the grey pixel splits into a darker and a lighter half, in
    // either direction of the edge.
    for (bool rising : { true, false }) {
        const Bitmap bitmap = makeBitmap(9, 8, kHVColorFormatRGB, [&](int x, int) {
            const int v = x < 4 ? 0 : x == 4 ? 128 : 255;
            const int value = rising ? v : 255 - v;
            return Rgb { value, value, value };
        });
        const EngineRun run = runWhole(bitmap, scalingOptions());
        ASSERT_EQ(run.rect, kHVSuccess);
        for (int y = 0; y < 16; ++y) {
            std::vector<int> row;
            // Output columns 6 to 11 are the two halves of source columns 3, 4 and 5, so the grey
            // column 4 lands in the middle pair.
            for (int x = 6; x < 12; ++x)
                row.push_back(run.output.rgb(x, y).g);
            // The falling case is not the exact mirror of the rising one, because its grey is 127
            // instead of 128. Its lighter half is 190, where 255 - 64 would give 191, so both rows
            // are written out.
            const std::vector<int> expected
                = rising ? std::vector<int> { 0, 0, 64, 192, 255, 255 } : std::vector<int> { 255, 255, 190, 63, 0, 0 };
            EXPECT_EQ(row, expected) << "row " << y << (rising ? " rising" : " falling");
        }
    }
}

TEST(CResSynthFast, OutputsStayBetweenTheirBoundingPixels)
{
    // Sharp shapes in several directions; every output value lies between the centre pixel and its
    // vertical and horizontal neighbours on the output pixel's side.
    const Bitmap bitmap = makeBitmap(48, 40, kHVColorFormatRGB, [](int x, int y) {
        const bool disc = (x - 20) * (x - 20) + (y - 18) * (y - 18) < 120;
        const bool stripe = (x + 2 * y) % 13 < 4;
        return Rgb { disc ? 230 : 20 + 3 * x, stripe ? 200 : 40 + 2 * y, disc != stripe ? 250 : 10 };
    });
    const EngineRun run = runWhole(bitmap, scalingOptions());
    ASSERT_EQ(run.rect, kHVSuccess);
    int interpolated = 0;
    auto clampX = [&](int x) { return std::clamp(x, 0, bitmap.info.width - 1); };
    auto clampY = [&](int y) { return std::clamp(y, 0, bitmap.info.height - 1); };
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 96; ++x) {
            const int sx = x / 2;
            const int sy = y / 2;
            // An even output column leans to the left neighbour and an odd one to the right:
            // column 7 belongs to source 3 and looks at 4. At the border the clamp makes the pixel
            // its own neighbour.
            const int nx = clampX(sx + (x % 2 ? 1 : -1));
            const int ny = clampY(sy + (y % 2 ? 1 : -1));
            // Channels are checked separately, each against the same channel of its neighbours,
            // since their edges lie in different places.
            for (int channel = 0; channel < 3; ++channel) {
                const int value = run.output.at(x, y)[run.output.offset(channel)];
                const int c = bitmap.at(sx, sy)[bitmap.offset(channel)];
                const int h = bitmap.at(nx, sy)[bitmap.offset(channel)];
                const int v = bitmap.at(sx, ny)[bitmap.offset(channel)];
                ASSERT_GE(value, std::min({ c, h, v })) << x << "," << y;
                ASSERT_LE(value, std::max({ c, h, v })) << x << "," << y;
                interpolated += value != c;
            }
        }
    }
    // Plain duplication would satisfy the bounds above, so enough values must differ from their
    // centre pixel.
    EXPECT_GT(interpolated, 100);
}

TEST(CResSynthFast, AlphaIsOnlyDuplicated)
{
    for (int32_t format : { kHVColorFormatARGB, kHVColorFormatBGRA }) {
        // Stripes with a soft edge column on either side.
        const Bitmap bitmap = makeBitmap(30, 20, format, [](int x, int) {
            // The columns with 125 sit between 10 and 240, which gives each stripe a rising and a
            // falling edge to blend.
            static constexpr int kStripe[10] = { 10, 10, 10, 10, 125, 240, 240, 240, 240, 125 };
            const int v = kStripe[x % 10];
            return Rgb { v, v, 255 - v };
        });
        const EngineRun run = runWhole(bitmap, scalingOptions());
        ASSERT_EQ(run.rect, kHVSuccess);
        EXPECT_EQ(run.output.info.colorFormat, format);
        int interpolated = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 60; ++x) {
                ASSERT_EQ(run.output.alpha(x, y), bitmap.alpha(x / 2, y / 2)) << x << "," << y;
                // Only red is counted. Some of it has to change, or the alpha check would pass
                // merely because nothing was blended.
                interpolated += run.output.rgb(x, y).r != bitmap.rgb(x / 2, y / 2).r;
            }
        }
        EXPECT_GT(interpolated, 0) << format;
    }
}
