/*
 * Tests the denoise stage of the image enhancement engine on synthetic pictures. Clean scenes are
 * computed pixel by pixel and given seeded noise, then either measured by the stage alone or sent
 * through the whole engine. The measuring tests read the scenario, the wanted passes and the noise
 * records, while the engine tests compare the output with the clean scene or with the noisy input.
 * Further tests call static functions of the stage directly, down to one smoothing step on a 5 x 5
 * plane with expected values worked out by hand.
 */
#include "EnhancementTestSupport.h"

#include "documents/ImageEnhancement/Engine/CHVAlgContext.h"
#include "documents/ImageEnhancement/Engine/CHVCore.h"
#include "documents/ImageEnhancement/Engine/CHVDenoise.h"
#include "documents/ImageEnhancement/Engine/CHVImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

using namespace enhancement_test;

namespace {

// A smooth photo-like scene: a diagonal ramp with a soft disc.
Rgb scene(int x, int y, int width, int height)
{
    const double dx = x - width * 0.6;
    const double dy = y - height * 0.4;
    // The disc adds 60 at its centre and half of that where the squared distance reaches 2% of the
    // image area: for 400 x 400 that is 3200, a radius of about 57 pixels.
    const double disc = 60.0 / (1.0 + (dx * dx + dy * dy) / (width * height * 0.02));
    const double base = 50 + 150.0 * (x + y) / (width + height);
    const int v = int(std::clamp(base + disc, 0.0, 255.0));
    // Green and blue keep a fixed distance from red, so the clean scene has flat colour
    // differences and any chroma noise measured later comes from the added noise.
    return { v, std::clamp(v - 10, 0, 255), std::clamp(v + 5, 0, 255) };
}

// Adds noise to the three colour channels and leaves alpha as it was. The seed makes a picture
// repeatable: the same scene, sigma and seed give the same input in different tests.
Bitmap noisy(const Bitmap &clean, double sigma, uint32_t seed, bool sameOnEveryChannel)
{
    Bitmap result = clean;
    Gaussian gaussian(seed);
    for (int y = 0; y < clean.info.height; ++y) {
        for (int x = 0; x < clean.info.width; ++x) {
            unsigned char *p = result.at(x, y);
            // Drawn even when each channel gets its own noise, so that mode takes four values per
            // pixel from the generator instead of one. Skipping the draw would change the pictures
            // of the tests that use it.
            const double shared = gaussian.next() * sigma;
            for (int c = 0; c < 3; ++c) {
                const double n = sameOnEveryChannel ? shared : gaussian.next() * sigma;
                // Clamping makes the noise one-sided at the ends of the range: on black, each
                // negative value ends up as 0. The pure black test relies on this.
                p[result.offset(c)] = uint8_t(std::clamp(int(std::lround(p[result.offset(c)] + n)), 0, 255));
            }
        }
    }
    return result;
}

struct Analysis
{
    int scenario = 0;
    bool luminance = false;
    bool chroma = false;
};

// The denoise stage configured for the bitmap, after its analysis.
struct MeasuredStage
{
    explicit MeasuredStage(const Bitmap &bitmap)
    {
        // The context is configured before the stage is built from it; the optional is what lets
        // the stage wait until then. The options are already set here, since member initialisers
        // run before the constructor body.
        context.Configure(&options, &bitmap.info);
        stage.emplace(core, context);
        // The image is given the address of the bitmap's own pixels, not a copy made here, so the
        // bitmap has to outlive this object. The const_cast is needed because the pointer
        // parameter is not const.
        image = CHVImage::CreateView(bitmap.info, const_cast<unsigned char *>(bitmap.pixels.data()));
        scenario = stage->DetermineScenario(image.get());
    }

    // Members are destroyed in reverse order, so the stage goes before the context and the core it
    // was built from. Keep it declared after them.
    CHVCore core;
    CHVAlgContext context;
    const THVInitData options = denoiseOptions();
    std::optional<CHVDenoise> stage;
    std::unique_ptr<CHVImage> image;
    int scenario = 0;
};

// Copies the answers out, because the stage that gives them ends with this function.
Analysis analyse(const Bitmap &bitmap)
{
    const MeasuredStage measured(bitmap);
    Analysis analysis;
    analysis.scenario = measured.scenario;
    analysis.luminance = measured.stage->IsLuminanceDenoiseWanted();
    analysis.chroma = measured.stage->IsChromaDenoiseWanted();
    return analysis;
}

} // namespace

TEST(CHVDenoise, FlatAndNarrowImagesRemoveTheStage)
{
    const Bitmap grey = makeBitmap(300, 200, kHVColorFormatRGB, [](int, int) { return Rgb { 128, 128, 128 }; });
    // The pattern varies strongly from pixel to pixel, so the missing scenario cannot be put down
    // to flatness as with the grey image; the width of 32 is what differs.
    const Bitmap narrow = makeBitmap(32, 500, kHVColorFormatRGB, [](int x, int y) {
        return Rgb { (x * 37 + y * 11) % 256, (x * 5 + y * 29) % 256, (x * y) % 256 };
    });
    for (const Bitmap *bitmap : { &grey, &narrow }) {
        const Analysis analysis = analyse(*bitmap);
        EXPECT_EQ(analysis.scenario, 0);
        EXPECT_FALSE(analysis.luminance);
        EXPECT_FALSE(analysis.chroma);
        // With its only stage removed the engine has nothing to do.
        EXPECT_EQ(runWhole(*bitmap, denoiseOptions()).info, kHVNothingToDo);
    }

    // A flat image measures no noise in any bin: every level is dropped.
    MeasuredStage measured(grey);
    CHVDenoise &stage = *measured.stage;
    const CHVDenoise::TNoiseRecord &record = stage.Record(CHVDenoise::kLuminance);
    // Three bins follow from the smaller side of 200 pixels. Grey 128 lies in the middle bin,
    // which is why the bins at index 1 and index 0 report different statuses below.
    ASSERT_EQ(record.bins, 3);
    for (int bin = 0; bin < record.bins; ++bin)
        EXPECT_EQ(record.level[std::size_t(bin)], 0.0) << bin;
    EXPECT_EQ(record.status[1], 3); // the grey bin: blocks without any deviation
    EXPECT_EQ(record.status[0], 2); // no blocks at all
    EXPECT_EQ(stage.Switch(), kHVOff);
}

TEST(CHVDenoise, LuminanceNoiseIsFoundAndRemoved)
{
    const int width = 400;
    const int height = 400;
    const Bitmap clean
        = makeBitmap(width, height, kHVColorFormatRGB, [&](int x, int y) { return scene(x, y, width, height); });
    const Bitmap input = noisy(clean, 5.0, 7, true);

    const Analysis analysis = analyse(input);
    EXPECT_EQ(analysis.scenario, 1);
    EXPECT_TRUE(analysis.luminance);
    EXPECT_FALSE(analysis.chroma); // the same noise on every channel leaves the colour differences clean

    const EngineRun run = runWhole(input, denoiseOptions());
    // These three stop the test on a failed run, so that no quality figure is computed from an
    // output that was not produced.
    ASSERT_EQ(run.init, kHVSuccess);
    ASSERT_EQ(run.info, kHVSuccess);
    ASSERT_EQ(run.rect, kHVSuccess);
    const double before = psnr(input, clean);
    const double after = psnr(run.output, clean);
    // A gain of 1 dB means that the mean squared error falls to about 79% of what it was.
    EXPECT_GT(after, before + 1.0) << before << " dB before, " << after << " dB after";
}

TEST(CHVDenoise, ColourNoiseTurnsChromaDenoiseOn)
{
    const int width = 400;
    const int height = 300;
    const Bitmap clean
        = makeBitmap(width, height, kHVColorFormatBGR, [&](int x, int y) { return scene(x, y, width, height); });
    // Independent noise on each channel does not cancel in the colour differences: with sigma 7 on
    // two channels, their difference has a sigma of about 9.9.
    const Bitmap input = noisy(clean, 7.0, 11, false);
    const Analysis analysis = analyse(input);
    EXPECT_TRUE(analysis.chroma);
    const EngineRun run = runWhole(input, denoiseOptions());
    ASSERT_EQ(run.rect, kHVSuccess);
    EXPECT_GT(psnr(run.output, clean), psnr(input, clean));
}

TEST(CHVDenoise, LuminancePassLeavesNoPureBlack)
{
    const int width = 320;
    const int height = 240;
    // A noisy scene with a black square: the noise clips to pure black there.
    const Bitmap clean = makeBitmap(width, height, kHVColorFormatBGRA, [&](int x, int y) {
        if (x >= 100 && x < 180 && y >= 60 && y < 140)
            return Rgb {};
        return scene(x, y, width, height);
    });
    const Bitmap input = noisy(clean, 5.0, 3, true);
    int blackBefore = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb p = input.rgb(x, y);
            blackBefore += p.r == 0 && p.g == 0 && p.b == 0;
        }
    }
    // Makes sure the input really poses the problem. The square has 80 x 80 = 6400 pixels, and
    // about half of them should clip to black, so 100 is a wide margin.
    ASSERT_GT(blackBefore, 100);

    const EngineRun run = runWhole(input, denoiseOptions());
    ASSERT_EQ(run.rect, kHVSuccess);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb p = run.output.rgb(x, y);
            ASSERT_FALSE(p.r == 0 && p.g == 0 && p.b == 0) << x << "," << y;
            ASSERT_EQ(run.output.alpha(x, y), input.alpha(x, y)) << x << "," << y;
        }
    }
}

TEST(CHVDenoise, ShortRectanglesAreLeftAlone)
{
    const int width = 400;
    const int height = 400;
    const Bitmap clean
        = makeBitmap(width, height, kHVColorFormatRGB, [&](int x, int y) { return scene(x, y, width, height); });
    // This is the same input as in LuminanceNoiseIsFoundAndRemoved, where only luminance denoising
    // is wanted. That is why 63 rows stay unchanged although LevelsFor still gives one chroma
    // level at that height.
    const Bitmap input = noisy(clean, 5.0, 7, true);

    struct Case
    {
        int rows;
        bool changed;
    };
    // 32 rows or fewer: nothing is done; 33 to 63 rows give no pyramid level for luminance.
    for (const Case &test : { Case { 32, false }, Case { 63, false }, Case { 80, true } }) {
        // The bottom edge is exclusive, so the rectangle holds exactly test.rows rows. The output
        // starts at the rectangle, which is why its row y is compared with input row 100 + y.
        const EngineRun run = runEngine(input, denoiseOptions(), THVRect { 0, 100, width, 100 + test.rows });
        ASSERT_EQ(run.rect, kHVSuccess) << test.rows;
        bool changed = false;
        for (int y = 0; y < test.rows && !changed; ++y) {
            for (int x = 0; x < width && !changed; ++x) {
                const Rgb p = run.output.rgb(x, y);
                const Rgb q = input.rgb(x, 100 + y);
                changed = p.r != q.r || p.g != q.g || p.b != q.b;
            }
        }
        EXPECT_EQ(changed, test.changed) << test.rows;
    }
}

TEST(CHVDenoise, PyramidLevelsFollowThePlaneSize)
{
    struct Case
    {
        int width;
        int height;
        int levelCount;
        int chromaLevels;
        int lumaLevels;
        bool smallImage;
    };
    // Neighbouring sizes straddle the limits: a height of 600 gives three levels and 599 gives
    // two, while smallImage changes between widths 1199 and 1200. In these rows chroma has at most
    // three levels, and luminance has one fewer than chroma but not less than zero.
    const Case cases[] = {
        { 500, 63, 1, 1, 0, true },
        { 20, 20, 1, 1, 0, true },
        { 15, 400, 0, 0, 0, true },
        { 64, 64, 2, 2, 1, true },
        { 1199, 600, 3, 3, 2, true },
        { 1200, 599, 2, 2, 1, false },
        { 1501, 1501, 4, 3, 2, false },
    };
    for (const Case &test : cases) {
        const CHVDenoise::TLevels levels = CHVDenoise::LevelsFor(test.width, test.height);
        EXPECT_EQ(levels.levelCount, test.levelCount) << test.width << "x" << test.height;
        EXPECT_EQ(levels.chromaLevels, test.chromaLevels) << test.width << "x" << test.height;
        EXPECT_EQ(levels.lumaLevels, test.lumaLevels) << test.width << "x" << test.height;
        EXPECT_EQ(levels.smallImage, test.smallImage) << test.width << "x" << test.height;
    }
}

TEST(CHVDenoise, BrightnessBinsFollowTheSmallerSide)
{
    struct Case
    {
        int side;
        int bins;
        int luminanceSpacing;
        int chromaSpacing;
    };
    // The pair 2000 and 1999 differs only in the chroma spacing, which drops from 4 to 2 while the
    // bins and the luminance spacing stay.
    for (const Case &test :
        { Case { 2000, 5, 2, 4 }, Case { 1999, 5, 2, 2 }, Case { 400, 4, 1, 2 }, Case { 103, 2, 1, 2 } }) {
        const Bitmap bitmap = makeBitmap(test.side, test.side, kHVColorFormatRGB, [](int, int) {
            return Rgb { 90, 90, 90 };
        });
        MeasuredStage measured(bitmap);
        const CHVDenoise &stage = *measured.stage;
        EXPECT_EQ(stage.Record(CHVDenoise::kLuminance).bins, test.bins) << test.side;
        EXPECT_EQ(stage.Record(CHVDenoise::kLuminance).spacing, test.luminanceSpacing) << test.side;
        EXPECT_EQ(stage.Record(CHVDenoise::kCr).spacing, test.chromaSpacing) << test.side;
    }
}

// Level 0 falls back to the median only for images at least 1800 pixels both ways.
TEST(CHVDenoise, MedianFallbackNeedsEighteenHundredPixelsBothWays)
{
    // Sizes with a side of 4000 show that a long side cannot make up for one that is a single
    // pixel short.
    const struct
    {
        int width;
        int height;
        bool median;
    } cases[] = { { 1900, 1700, false }, { 2000, 1800, true }, { 1800, 1800, true }, { 1799, 4000, false },
        { 4000, 1799, false } };
    for (const auto &test : cases)
        EXPECT_EQ(CHVDenoise::MedianAtLevelZero(test.width, test.height), test.median)
            << test.width << "x" << test.height;
}

// One 3 x 3 step on a 5 x 5 luminance level, worked out by hand: a sample moves by the rounded
// mean of the accepted second differences, halved; with none accepted, also at four times the
// threshold, it is kept or takes the median; at the floor nothing moves.
TEST(CHVDenoise, OneSmoothingStepOfTheFourPairRule)
{
    CHVDenoise::TPlane in;
    in.width = 5;
    in.height = 5;
    in.samples = { 100, 100, 100, 100, 100, //
        100, 104, 98, 100, 100, //
        100, 97, 130, 101, 100, //
        100, 100, 103, 99, 100, //
        100, 100, 100, 100, 100 };
    // The expected values fit a threshold compared with the square of a second difference. Take
    // the 104 at (1,1): its pairs give -10, -11, 22 and -8. At 300 the square of 22, 484, is
    // refused; the others average -9.67, half of which rounds to -5, giving 99. At 1000 all four
    // count, the mean is -1.75, and the sample moves by -1 to 103.
    const struct
    {
        // The spike of 130 has second differences of -62, -59, -57 and -60, with squares from 3249
        // to 3844. Only the threshold of 1000 reaches them, at four times its value: the mean of
        // -59.5, halved and rounded, is -30, which gives 100.
        int threshold;
        // For the spike, the nine samples sort to 97, 98, 99, 100, 100, 101, 103, 104, 130, so the
        // median is 100.
        bool median;
        std::vector<uint8_t> inner; // the 3 x 3 interior after the step
    } cases[] = {
        { 4, false, { 104, 98, 100, 97, 130, 101, 100, 103, 99 } }, // at the floor
        { 40, false, { 99, 100, 100, 99, 130, 100, 100, 101, 101 } }, // the spike matches no pair
        { 40, true, { 99, 100, 100, 99, 100, 100, 100, 101, 101 } }, // ... and takes the median
        { 300, false, { 99, 100, 100, 101, 130, 100, 100, 99, 101 } },
        { 1000, false, { 103, 100, 104, 101, 100, 104, 104, 103, 101 } }, // the spike at four times
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(testing::Message() << "threshold " << test.threshold << (test.median ? " with median" : ""));
        std::array<int, 256> thresholds {};
        // With the same value in all 256 entries, the result cannot depend on which entry a sample
        // uses.
        thresholds.fill(test.threshold);
        CHVDenoise::TPlane out;
        CHVDenoise::SmoothLuminanceLevel(in, out, thresholds, false, test.median);
        // Has to hold before the loops, which read all 25 samples of the output.
        ASSERT_EQ(out.samples.size(), in.samples.size());
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 5; ++x) {
                // The inner table is stored row by row without the border, so the spike at (2,2)
                // is found at index 1 * 3 + 1 = 4.
                const bool inner = x > 0 && x < 4 && y > 0 && y < 4;
                // The flat border keeps its value: its row ends' vertical pairs are flat.
                const int expected = inner ? test.inner[std::size_t((y - 1) * 3 + x - 1)] : 100;
                EXPECT_EQ(out.at(x, y), expected) << x << "," << y;
            }
        }
    }
}
