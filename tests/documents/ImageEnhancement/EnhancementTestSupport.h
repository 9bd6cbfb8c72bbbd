/*
 * Builds synthetic bitmaps in one of four channel layouts, sends them through the Halvard C
 * interface and measures how far two bitmaps differ. makeBitmap fills in the description first and
 * then the pixels it describes; runEngine takes such a bitmap with a set of options and hands back
 * the status codes together with an output bitmap, which psnr can compare with another. Pixel
 * access works from the description, so that has to be set before an accessor is called.
 */
#pragma once

// Bitmaps and engine runs shared by the image-enhancement tests.

#include "documents/ImageEnhancement/Engine/Halvard.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace enhancement_test {

struct Rgb
{
    int r = 0;
    int g = 0;
    int b = 0;
};

// info has to describe pixels whenever an accessor runs: addresses come from bytesPerRow and
// bitsPerPixel, channel positions from colorFormat, and x and y are taken as being inside the
// bitmap.
struct Bitmap
{
    THVBitMapInfo info;
    std::vector<unsigned char> pixels;

    int bytesPerPixel() const { return info.bitsPerPixel / 8; }
    unsigned char *at(int x, int y)
    {
        return pixels.data() + std::size_t(y) * info.bytesPerRow + std::size_t(x) * bytesPerPixel();
    }
    const unsigned char *at(int x, int y) const
    {
        return pixels.data() + std::size_t(y) * info.bytesPerRow + std::size_t(x) * bytesPerPixel();
    }
    // Channel offsets (red, green, blue, alpha or -1) of the bitmap's colour format.
    int offset(int channel) const
    {
        // The row is the colour format, which therefore must be 0 to 3. In row 3 a pixel's bytes
        // are blue, green, red, alpha.
        static constexpr int kOffsets[4][4] = { { 2, 1, 0, -1 }, { 0, 1, 2, -1 }, { 1, 2, 3, 0 }, { 2, 1, 0, 3 } };
        return kOffsets[info.colorFormat][channel];
    }
    Rgb rgb(int x, int y) const
    {
        const unsigned char *p = at(x, y);
        return { p[offset(0)], p[offset(1)], p[offset(2)] };
    }
    // Only for formats with alpha: in the 24-bit rows offset(3) is -1, which lies before the
    // pixel.
    int alpha(int x, int y) const { return at(x, y)[offset(3)]; }
};

inline Bitmap makeBitmap(int width, int height, int32_t colorFormat, const std::function<Rgb(int, int)> &colour)
{
    Bitmap bitmap;
    bitmap.info.width = width;
    bitmap.info.height = height;
    bitmap.info.colorFormat = colorFormat;
    // Relies on the formats with alpha being numbered from kHVColorFormatARGB upward.
    bitmap.info.bitsPerPixel = colorFormat >= kHVColorFormatARGB ? 32 : 24;
    bitmap.info.bytesPerRow = uint64_t(HVBytesPerRow(width, bitmap.info.bitsPerPixel));
    bitmap.info.imageSize = bitmap.info.bytesPerRow * uint64_t(height);
    // The loops below write only the pixels of each row, so this fill is what gives any padding
    // bytes a fixed value.
    bitmap.pixels.assign(std::size_t(bitmap.info.imageSize), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb c = colour(x, y);
            unsigned char *p = bitmap.at(x, y);
            p[bitmap.offset(0)] = uint8_t(c.r);
            p[bitmap.offset(1)] = uint8_t(c.g);
            p[bitmap.offset(2)] = uint8_t(c.b);
            // Alpha varies from pixel to pixel, so a lost or shifted alpha channel shows up. Pixel
            // (3, 2) gets 21 + 26 = 47; larger sums wrap at 256.
            if (bitmap.offset(3) >= 0)
                p[bitmap.offset(3)] = uint8_t((x * 7 + y * 13) & 0xff);
        }
    }
    return bitmap;
}

// Options as the raster path sets them up: 300 dpi, quality 0, everything but denoise off.
inline THVInitData denoiseOptions()
{
    THVInitData options;
    options.renderResolution = 300;
    options.sourceResolution = 300;
    options.printQuality = 0;
    options.ace = options.lace = options.freSharpening = options.freSmoothing = kHVOff;
    options.resSynth = kHVOff;
    options.denoise = kHVOn;
    options.completeImage = false;
    return options;
}

inline THVInitData scalingOptions(uint32_t render = 300, uint32_t source = 72)
{
    // Starts from the denoise set and swaps the two switches, so that resSynth is the only
    // enhancement left on.
    THVInitData options = denoiseOptions();
    options.denoise = kHVOff;
    options.resSynth = kHVOn;
    options.renderResolution = render;
    options.sourceResolution = source;
    return options;
}

// rect also stays 0 when the enhancing call is skipped, so look at init and info before relying on
// it.
struct EngineRun
{
    int init = 0;
    int info = 0;
    int rect = 0;
    Bitmap output;
};

// Creates an engine, runs rect of the bitmap through it and deletes it again.
inline EngineRun runEngine(const Bitmap &input, const THVInitData &options, THVRect rect)
{
    EngineRun run;
    __NQHalvard *engine = HalvardCreate();
    run.init = HalvardInit(engine, input.pixels.data(), &input.info, &options);
    uint64_t memory = 0;
    // Asked even after a failed init, so a test can see both codes. It also fills output.info,
    // whose imageSize sizes the buffer below.
    run.info = HalvardGetEnhancedRectInfo(engine, &rect, &input.info, &memory, &run.output.info);
    if (run.init >= 0 && run.info >= 0) {
        run.output.pixels.assign(std::size_t(run.output.info.imageSize), 0);
        THVBitMapInfo delivered;
        run.rect = HalvardGetEnhancedRect(engine, &rect, &run.output.info, run.output.pixels.data(), &delivered);
        // Only a success replaces the predicted description; after any other code output.info
        // still fits the buffer allocated from it.
        if (run.rect == kHVSuccess)
            run.output.info = delivered;
    }
    // Reached after failures too, so the engine is released and then deleted on each path.
    HalvardRelease(engine);
    HalvardDelete(engine);
    return run;
}

inline EngineRun runWhole(const Bitmap &input, const THVInitData &options)
{
    return runEngine(input, options, THVRect { 0, 0, input.info.width, input.info.height });
}

// Standard normal numbers from a fixed seed (Box-Muller, so every library gives the same series).
class Gaussian
{
public:
    explicit Gaussian(uint32_t seed)
        : m_random(seed)
    { }
    double next()
    {
        // Adding 1 keeps u1 above 0, where the logarithm would be infinite, and the divisor 2^32 +
        // 1 keeps it below 1. u1 must be drawn before u2, or the series changes.
        const double u1 = (double(m_random()) + 1.0) / 4294967297.0;
        const double u2 = double(m_random()) / 4294967296.0;
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
    }

private:
    std::mt19937 m_random;
};

// Peak signal-to-noise ratio in dB over the colour channels.
inline double psnr(const Bitmap &a, const Bitmap &b)
{
    // The size of a sets the loop, so b must be at least as large; the two may differ in colour
    // format, as rgb resolves the channels.
    double squares = 0;
    std::size_t count = 0;
    for (int y = 0; y < a.info.height; ++y) {
        for (int x = 0; x < a.info.width; ++x) {
            const Rgb p = a.rgb(x, y);
            const Rgb q = b.rgb(x, y);
            squares
                += double(p.r - q.r) * (p.r - q.r) + double(p.g - q.g) * (p.g - q.g) + double(p.b - q.b) * (p.b - q.b);
            count += 3;
        }
    }
    const double mse = squares / double(count);
    // Equal bitmaps would divide by zero, hence the infinity. A difference of 1 in every channel
    // gives an mse of 1 and about 48.1 dB.
    return mse == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / mse);
}

} // namespace enhancement_test
