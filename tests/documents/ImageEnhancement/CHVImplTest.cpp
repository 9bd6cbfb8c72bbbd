/*
 * Drives the engine through the Halvard functions and through CHVImpl directly, checking which
 * calls it refuses, which steps it puts in its pipeline, and what pixels and log text it produces.
 * The order of use is an init, then HalvardGetEnhancedRectInfo to learn the output size, then
 * HalvardGetEnhancedRect into a buffer of that size. A streamed engine also takes its pixels
 * through PreScan between the init and the first rectangle. Pixel results are mostly checked by
 * comparing two routes to the same picture rather than against stored images, so these tests show
 * that the routes agree, not that the picture is right.
 */
#include "EnhancementTestSupport.h"

#include "documents/ImageEnhancement/Engine/CHVImpl.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace enhancement_test;

namespace {

// Red and green ramps are cut by a disc of radius about 12 around (25, 20), so there are sharp
// edges in many directions. The ramps wrap as well: outside the disc red falls from 252 in column
// 28 to 5 in column 29, and in images taller than 37 rows green falls from 252 to 3.
Bitmap pattern(int width, int height, int32_t format = kHVColorFormatRGB)
{
    return makeBitmap(width, height, format, [](int x, int y) {
        const bool disc = (x - 25) * (x - 25) + (y - 20) * (y - 20) < 150;
        return Rgb { disc ? 220 : (x * 9) % 256, (y * 7) % 256, disc ? 30 : 140 };
    });
}

// Compares colour only, so a difference in alpha goes unnoticed. The two origins are separate so
// that a part can be held against its place in a larger picture; callers must keep both rectangles
// inside their bitmaps.
bool sameRegion(const Bitmap &a, int ax, int ay, const Bitmap &b, int bx, int by, int width, int height)
{
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb p = a.rgb(ax + x, ay + y);
            const Rgb q = b.rgb(bx + x, by + y);
            if (p.r != q.r || p.g != q.g || p.b != q.b)
                return false;
        }
    }
    return true;
}

// Points the engine's configuration keys and log at test values for the life of the object.
class ScopedEngineLog
{
public:
    explicit ScopedEngineLog(const char *logging)
    {
        // The value is stored before the source is installed, so a lookup can't see the text of an
        // earlier object.
        s_logging = logging;
        // The lambda captures nothing, so it can reach the value only through a static member. Two
        // of these objects alive at once would therefore share one logging value. Keys other than
        // "Logging" read as empty.
        m_previousSource = HalvardSetConfigurationSource(
            [](const char *key) { return std::string(key) == "Logging" ? s_logging : std::string(); });
        m_previousStream = HalvardSetLogStream(&m_stream);
    }
    // Members are destroyed after this body has run, so m_stream still exists while the engine is
    // pointed back at its previous stream. Without this step the engine would keep a pointer to a
    // dead stream.
    ~ScopedEngineLog()
    {
        HalvardSetConfigurationSource(m_previousSource);
        HalvardSetLogStream(m_previousStream);
    }
    std::string text() const { return m_stream.str(); }

private:
    // Shared by all objects of the class because the configuration lambda has no object to read
    // from.
    static inline std::string s_logging;
    std::ostringstream m_stream;
    HalvardConfigurationSource m_previousSource = nullptr;
    std::ostream *m_previousStream = nullptr;
};

} // namespace

TEST(CHVImpl, RefusesBadArgumentsAndFormats)
{
    const Bitmap bitmap = pattern(40, 30);
    __NQHalvard *engine = HalvardCreate();
    ASSERT_NE(engine, nullptr);
    // One engine and one set of options serve the whole test, so each case changes a single thing
    // and leaves the rest valid.
    THVInitData options = denoiseOptions();

    for (uint64_t size : { 55u, 57u }) {
        options.structSize = size;
        EXPECT_EQ(HalvardInit(engine, bitmap.pixels.data(), &bitmap.info, &options), kHVBadArgument) << size;
    }
    // The correct size has to be back before the next cases, or they would be refused for their
    // structure size and prove nothing about formats.
    options.structSize = sizeof(THVInitData);

    struct Format
    {
        int32_t bitsPerPixel;
        int32_t colorFormat;
        int result;
    };
    // Depth and colour format have to agree: 24 bits with ARGB or 32 bits with RGB is refused. The
    // last pair shows that an engine which refused earlier calls still accepts a good one; the RGB
    // pixels may be read as BGR there, since both take three bytes.
    for (const Format &format : { Format { 32, kHVColorFormatRGB, kHVBadArgument },
             Format { 24, kHVColorFormatARGB, kHVBadArgument }, Format { 32, kHVColorFormatUnset, kHVBadArgument },
             Format { 16, kHVColorFormatBGR, kHVBadArgument }, Format { 24, kHVColorFormatBGR, kHVSuccess } }) {
        THVBitMapInfo info = bitmap.info;
        info.bitsPerPixel = format.bitsPerPixel;
        info.colorFormat = format.colorFormat;
        EXPECT_EQ(HalvardInit(engine, bitmap.pixels.data(), &info, &options), format.result)
            << format.bitsPerPixel << "/" << format.colorFormat;
    }

    // Rows the description cannot hold.
    THVBitMapInfo narrowRows = bitmap.info;
    // A row of 40 pixels at 3 bytes each needs 120 bytes, so 100 is too short.
    narrowRows.bytesPerRow = 100;
    EXPECT_EQ(HalvardInit(engine, bitmap.pixels.data(), &narrowRows, &options), kHVBadArgument);
    EXPECT_EQ(HalvardInit(engine, nullptr, &bitmap.info, &options), kHVBadArgument);
    EXPECT_EQ(HalvardInit(engine, bitmap.pixels.data(), nullptr, &options), kHVBadArgument);
    EXPECT_EQ(HalvardInit(engine, bitmap.pixels.data(), &bitmap.info, nullptr), kHVBadArgument);

    THVRect rect { 0, 0, 10, 10 };
    THVBitMapInfo out;
    uint64_t memory = 0;
    // A 10 x 10 rectangle at 3 bytes a pixel needs 300 bytes even before scaling. This buffer is
    // enough only because the call that receives it has a null engine and must return before
    // writing.
    unsigned char buffer[16];
    EXPECT_EQ(HalvardInit(nullptr, bitmap.pixels.data(), &bitmap.info, &options), kHVBadArgument);
    EXPECT_EQ(HalvardGetEnhancedRectInfo(nullptr, &rect, &bitmap.info, &memory, &out), kHVBadArgument);
    EXPECT_EQ(HalvardGetEnhancedRect(nullptr, &rect, &bitmap.info, buffer, &out), kHVBadArgument);
    EXPECT_EQ(HalvardRelease(nullptr), kHVBadArgument);
    EXPECT_EQ(HalvardDelete(nullptr), kHVBadArgument);
    EXPECT_EQ(HalvardGetEnhancedRectInfo(engine, nullptr, &bitmap.info, &memory, &out), kHVBadArgument);
    EXPECT_EQ(HalvardGetEnhancedRect(engine, &rect, &bitmap.info, nullptr, &out), kHVBadArgument);
    EXPECT_EQ(HalvardDelete(engine), kHVSuccess);
}

TEST(CHVImpl, PrintQualityDecidesAutomaticDenoise)
{
    struct Case
    {
        int32_t quality;
        int32_t denoise;
        // Whether the pipeline list holds the denoise step after the init.
        bool built;
    };
    // With kHVOn the print quality decides: 0, 3 and 4 build the step, while 1, 2 and 5 leave it
    // out. The pair { 1, 1 } builds it at a quality where kHVOn does not, and kHVOff drops it at a
    // quality where kHVOn builds it.
    const Case cases[] = {
        { 0, kHVOn, true },
        { 3, kHVOn, true },
        { 4, kHVOn, true },
        { 1, kHVOn, false },
        { 2, kHVOn, false },
        { 5, kHVOn, false },
        { 6, kHVOn, true }, // out of range: read as 0
        { -1, kHVOn, true },
        { 1, 1, true }, // any other switch value forces it
        { 0, kHVOff, false },
    };
    for (const Case &test : cases) {
        // A new engine for each case keeps a step built by one case out of the next count.
        CHVImpl engine;
        THVInitData options = denoiseOptions();
        options.printQuality = test.quality;
        options.denoise = test.denoise;
        // The pipeline is chosen from the options alone, so a null image description is accepted
        // here and no pixels are needed.
        ASSERT_EQ(engine.InitStream(nullptr, &options), kHVSuccess);
        EXPECT_EQ(engine.Context().list.Count(), test.built ? 1u : 0u) << test.quality << "/" << test.denoise;
        // The engine keeps the corrected quality, not the one passed in: 6 and -1 are both stored
        // as 0.
        EXPECT_EQ(engine.Context().options.printQuality, test.quality >= 0 && test.quality <= 5 ? test.quality : 0);
    }
}

TEST(CHVImpl, RectanglesAreCheckedAgainstTheImage)
{
    const Bitmap bitmap = pattern(40, 30);
    __NQHalvard *engine = HalvardCreate();
    const THVInitData options = scalingOptions();
    ASSERT_EQ(HalvardInit(engine, bitmap.pixels.data(), &bitmap.info, &options), kHVSuccess);
    // The largest accepted case is the whole image, doubled to 80 x 60 at 3 bytes a pixel, which
    // is 14400 bytes. The buffer has 64 bytes more.
    std::vector<unsigned char> buffer(40 * 30 * 3 * 4 + 64);

    struct Case
    {
        THVRect rect;
        int result;
    };
    // Right and bottom are exclusive: with a width of 40, a right of 40 is accepted and 41 is
    // refused. The last case is the single pixel in the bottom-right corner.
    const Case cases[] = {
        { { 5, 5, 5, 10 }, kHVBadArgument }, // right equal to left
        { { 5, 10, 9, 10 }, kHVBadArgument }, // no rows
        { { -1, 0, 10, 10 }, kHVBadArgument },
        { { 30, 20, 41, 30 }, kHVBadArgument }, // reaches past the right edge
        { { 0, 25, 40, 31 }, kHVBadArgument }, // reaches past the bottom
        { { 50, 40, 60, 50 }, kHVBadArgument }, // wholly outside
        { { 0, 0, 40, 30 }, kHVSuccess },
        { { 39, 29, 40, 30 }, kHVSuccess },
    };
    for (const Case &test : cases) {
        THVRect rect = test.rect;
        THVBitMapInfo planned;
        uint64_t memory = 0;
        // Planning and delivery must give the same answer for each rectangle, so that a caller who
        // was given a plan is not refused later.
        EXPECT_EQ(HalvardGetEnhancedRectInfo(engine, &rect, &bitmap.info, &memory, &planned), test.result)
            << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;
        THVBitMapInfo desired = bitmap.info;
        desired.width = rect.right - rect.left;
        desired.height = rect.bottom - rect.top;
        THVBitMapInfo delivered;
        EXPECT_EQ(HalvardGetEnhancedRect(engine, &rect, &desired, buffer.data(), &delivered), test.result)
            << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;
    }
    HalvardDelete(engine);
}

TEST(CHVImpl, PartsOfTheImageMatchTheWholeResult)
{
    // Each rectangle gets real context where the image has it and replicated edges where it does not,
    // so its result is the matching part of the whole image's result.
    const Bitmap bitmap = pattern(50, 40, kHVColorFormatBGRA);
    const EngineRun whole = runWhole(bitmap, scalingOptions());
    ASSERT_EQ(whole.rect, kHVSuccess);
    // The rectangles touch the top-left corner, no border, and the bottom-right corner. The inner
    // corners of the first and last, near (20, 15) and (30, 25), lie within the disc, so their
    // cuts cross its outline, where wrong context would show.
    for (const THVRect &rect : { THVRect { 0, 0, 20, 15 }, THVRect { 13, 9, 37, 31 }, THVRect { 30, 25, 50, 40 } }) {
        const EngineRun part = runEngine(bitmap, scalingOptions(), rect);
        ASSERT_EQ(part.rect, kHVSuccess);
        ASSERT_EQ(part.output.info.width, 2 * (rect.right - rect.left));
        ASSERT_EQ(part.output.info.height, 2 * (rect.bottom - rect.top));
        // Output coordinates are twice the source ones: the rectangle starting at (13, 9) gives 48
        // x 44 pixels, compared from (26, 18) of the whole result.
        EXPECT_TRUE(sameRegion(part.output, 0, 0, whole.output, 2 * rect.left, 2 * rect.top, part.output.info.width,
            part.output.info.height))
            << rect.left << "," << rect.top;
    }
}

TEST(CHVImpl, DenoiseRunsInPlaceBeforeSynthesis)
{
    // A noisy picture, denoised and then doubled in one run, equals denoising it and doubling the
    // result in two runs, away from the border (whose context the one run takes from the input).
    const int width = 200;
    const int height = 160;
    // The generator moves on with each pixel, so the noisy bitmap is made once and shared; making
    // it again from the same generator would give other noise.
    Gaussian gaussian(5);
    const Bitmap bitmap = makeBitmap(width, height, kHVColorFormatRGB, [&](int x, int y) {
        // The ramp runs from 60 to 212 before noise, which leaves at least 43 levels to either
        // limit and keeps clamping rare.
        const int v = std::clamp(int(60 + x / 2 + y / 3 + gaussian.next() * 5), 0, 255);
        return Rgb { v, v, v };
    });
    THVInitData both = scalingOptions();
    both.denoise = kHVOn;

    const EngineRun combined = runWhole(bitmap, both);
    ASSERT_EQ(combined.info, kHVSuccess);
    ASSERT_EQ(combined.rect, kHVSuccess);
    EXPECT_EQ(combined.output.info.width, 2 * width);
    EXPECT_EQ(combined.output.info.height, 2 * height);

    const EngineRun denoised = runWhole(bitmap, denoiseOptions());
    ASSERT_EQ(denoised.rect, kHVSuccess);
    // Without this check a denoise step that did nothing would pass the comparison below.
    EXPECT_LT(psnr(denoised.output, bitmap), 60.0); // denoising did change the picture
    const EngineRun doubled = runWhole(denoised.output, scalingOptions());
    ASSERT_EQ(doubled.rect, kHVSuccess);
    // Two output pixels are skipped on each side, which is one source pixel, leaving 396 x 316 to
    // compare.
    EXPECT_TRUE(sameRegion(combined.output, 2, 2, doubled.output, 2, 2, 2 * width - 4, 2 * height - 4));
}

TEST(CHVImpl, EmptyPipelineStillCopiesTheRectangle)
{
    const Bitmap bitmap = pattern(40, 30);
    // With this value the run writes its messages but no timer lines, as the checks at the end
    // confirm.
    ScopedEngineLog log("010");
    {
        THVInitData options = denoiseOptions();
        options.denoise = kHVOff;
        __NQHalvard *engine = HalvardCreate();
        ASSERT_EQ(HalvardInit(engine, bitmap.pixels.data(), &bitmap.info, &options), kHVSuccess);
        THVRect rect { 4, 3, 24, 13 };
        THVBitMapInfo planned;
        uint64_t memory = 0;
        // kHVNothingToDo is not a failure here: the plan is still filled in at the rectangle's own
        // size, and the copy below takes its buffer size from it.
        EXPECT_EQ(HalvardGetEnhancedRectInfo(engine, &rect, &bitmap.info, &memory, &planned), kHVNothingToDo);
        EXPECT_EQ(planned.width, 20);
        EXPECT_EQ(planned.height, 10);
        EXPECT_EQ(planned.bytesPerRow, 60u);

        Bitmap copy;
        copy.info = planned;
        copy.pixels.assign(std::size_t(planned.imageSize), 0);
        THVBitMapInfo delivered;
        ASSERT_EQ(HalvardGetEnhancedRect(engine, &rect, &planned, copy.pixels.data(), &delivered), kHVSuccess);
        EXPECT_TRUE(sameRegion(copy, 0, 0, bitmap, 4, 3, 20, 10));
        HalvardDelete(engine);
    }
    const std::string text = log.text();
    EXPECT_NE(text.find("Halvard Process Log (Version: A.06.04.011)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Init: Complete BitmapInfo [W x H x D] = { 40x30xRGB24 }\n"), std::string::npos) << text;
    EXPECT_NE(text.find("GetEnhancedRect: Passthrough.\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Timer "), std::string::npos) << text;
    const std::string rule = std::string(53, '-').append(1, '\n');
    EXPECT_NE(text.find(rule), std::string::npos) << text;
}

TEST(CHVImpl, TimerSwitchGivesOnlyTheTimerReport)
{
    const Bitmap bitmap = pattern(40, 30);
    ScopedEngineLog log("001");
    const EngineRun run = runWhole(bitmap, scalingOptions());
    ASSERT_EQ(run.rect, kHVSuccess);
    const std::string text = log.text();
    EXPECT_EQ(text.find("Init:"), std::string::npos) << text;
    // Durations change from run to run, so only the text on either side of the number is matched.
    EXPECT_NE(text.find("Timer PreProcessTimer: "), std::string::npos) << text;
    EXPECT_NE(text.find("Timer GetEnhancedRect: "), std::string::npos) << text;
    EXPECT_NE(text.find("Timer ResSynthFastTimer: "), std::string::npos) << text;
    // The line of 53 dashes must directly follow a timer line, which ties it to the timer report.
    EXPECT_NE(text.find(" microseconds.\n" + std::string(53, '-') + "\n"), std::string::npos) << text;
}

TEST(CHVImpl, ReleaseAllowsANewInit)
{
    const Bitmap bitmap = pattern(40, 30);
    // The class is used directly because the test looks at WorkingImage, which shows whether the
    // engine still holds an image.
    CHVImpl engine;
    const THVInitData options = scalingOptions();
    ASSERT_EQ(engine.Init(bitmap.pixels.data(), &bitmap.info, &options), kHVSuccess);
    ASSERT_NE(engine.WorkingImage(), nullptr);
    EXPECT_EQ(engine.Release(), kHVSuccess);
    EXPECT_EQ(engine.WorkingImage(), nullptr);
    THVRect rect { 0, 0, 10, 10 };
    THVBitMapInfo out;
    unsigned char buffer[1024];
    // Released means unusable until the next Init: the same rectangle is refused here and accepted
    // for planning further down.
    EXPECT_EQ(engine.GetEnhancedRect(&rect, &bitmap.info, buffer, &out), kHVBadArgument);
    ASSERT_EQ(engine.Init(bitmap.pixels.data(), &bitmap.info, &options), kHVSuccess);
    THVBitMapInfo planned;
    uint64_t memory = 0;
    EXPECT_EQ(engine.GetEnhancedRectInfo(&rect, &bitmap.info, &memory, &planned), kHVSuccess);
    EXPECT_EQ(planned.width, 20);
    EXPECT_GT(memory, 0u);
}

TEST(CHVImpl, TilesFillAStreamedImage)
{
    // The image arrives in two tiles, the second cut at the image's edge.
    const Bitmap bitmap = pattern(40, 30);
    const Bitmap upper = makeBitmap(40, 20, kHVColorFormatRGB, [&](int x, int y) { return bitmap.rgb(x, y); });
    // Only the first 10 rows of this tile fall inside the 30-row image. The other 10 are pure red,
    // so a row copied to the wrong place would show up in the comparison.
    const Bitmap lower = makeBitmap(40, 20, kHVColorFormatRGB, [&](int x, int y) {
        return y < 10 ? bitmap.rgb(x, 20 + y) : Rgb { 255, 0, 0 };
    });
    CHVImpl engine;
    const THVInitData options = scalingOptions();
    // The engine gets the image's description without pixels; the PreScan calls below supply them.
    ASSERT_EQ(engine.InitStream(&bitmap.info, &options), kHVSuccess);
    const THVRect top { 0, 0, 40, 20 };
    const THVRect bottom { 0, 20, 40, 40 };
    EXPECT_EQ(engine.PreScan(upper.pixels.data(), &upper.info, &top), kHVSuccess);
    EXPECT_EQ(engine.PreScan(lower.pixels.data(), &lower.info, &bottom), kHVSuccess);

    THVRect rect { 0, 0, 40, 30 };
    Bitmap streamed;
    uint64_t memory = 0;
    // This call fills streamed.info, so it has to come before the pixel buffer is sized from
    // imageSize.
    ASSERT_EQ(engine.GetEnhancedRectInfo(&rect, &bitmap.info, &memory, &streamed.info), kHVSuccess);
    streamed.pixels.assign(std::size_t(streamed.info.imageSize), 0);
    THVBitMapInfo delivered;
    ASSERT_EQ(engine.GetEnhancedRect(&rect, &streamed.info, streamed.pixels.data(), &delivered), kHVSuccess);
    // Once pruned, no more tiles are taken.
    EXPECT_EQ(engine.PreScan(upper.pixels.data(), &upper.info, &top), kHVBadArgument);

    const EngineRun whole = runWhole(bitmap, options);
    ASSERT_EQ(whole.rect, kHVSuccess);
    // Both tiles together must give the same 80 x 60 picture as an engine that received all pixels
    // at once.
    EXPECT_TRUE(sameRegion(streamed, 0, 0, whole.output, 0, 0, 80, 60));
}
