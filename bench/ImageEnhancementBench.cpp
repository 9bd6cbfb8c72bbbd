// Throughput of the image-enhancement engine, single thread: denoising and 2x resolution synthesis of
// a 12-megapixel photo, and denoising of one 128-row band of a 600 dpi page as the raster path
// renders it.
#include "documents/ImageEnhancement/Engine/Halvard.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

struct Photo
{
    THVBitMapInfo info;
    std::vector<unsigned char> pixels;
};

// A photo-like scene: smooth shading, a hard-edged disc and squares, fine texture and sensor noise
// (mostly in luminance, some in colour).
Photo makePhoto(int width, int height)
{
    Photo photo;
    photo.info.width = width;
    photo.info.height = height;
    photo.info.bitsPerPixel = 24;
    photo.info.colorFormat = kHVColorFormatRGB;
    photo.info.bytesPerRow = uint64_t(HVBytesPerRow(width, 24));
    photo.info.imageSize = photo.info.bytesPerRow * uint64_t(height);
    photo.pixels.resize(photo.info.imageSize);
    std::mt19937 random(42);
    std::normal_distribution<double> noise(0.0, 4.0);
    for (int y = 0; y < height; ++y) {
        unsigned char *row = photo.pixels.data() + std::size_t(y) * photo.info.bytesPerRow;
        for (int x = 0; x < width; ++x) {
            double colour[3] = { 40 + 150.0 * x / width, 60 + 120.0 * y / height,
                90 + 40 * std::sin(x * 0.01) * std::cos(y * 0.013) };
            const double dx = x - width * 0.65;
            const double dy = y - height * 0.43;
            if (dx * dx + dy * dy < width * width * 0.03) {
                colour[0] = 210;
                colour[1] = 70;
                colour[2] = 50;
            }
            if ((x / 40 + y / 40) % 7 == 0 && x < width * 3 / 8 && y > height * 3 / 5)
                colour[0] = colour[1] = colour[2] = 235;
            const double shared = noise(random);
            for (int c = 0; c < 3; ++c)
                row[3 * x + c] = uint8_t(std::clamp(colour[c] + shared + noise(random) * 0.5, 0.0, 255.0));
        }
    }
    return photo;
}

const Photo &photo()
{
    static const Photo photo = makePhoto(4000, 3000);
    return photo;
}

// A letter-size page at 600 dpi is 5100 pixels wide.
const Photo &band()
{
    static const Photo band = makePhoto(5100, 128);
    return band;
}

THVInitData options(bool denoise, bool scaling)
{
    THVInitData data;
    data.renderResolution = 300;
    data.sourceResolution = scaling ? 72 : 300;
    data.printQuality = 0;
    data.ace = data.lace = data.freSharpening = data.freSmoothing = kHVOff;
    data.denoise = denoise ? kHVOn : kHVOff;
    data.resSynth = scaling ? kHVOn : kHVOff;
    data.completeImage = false;
    return data;
}

// One whole-image run as the raster path makes it: set up (noise analysis included), plan, enhance,
// release.
void enhance(benchmark::State &state, const Photo &input, bool denoise, bool scaling)
{
    const THVInitData settings = options(denoise, scaling);
    // The caller's output buffer exists before the engine runs: room for twice the size, touched once.
    std::vector<unsigned char> output(
        std::size_t(HVBytesPerRow(2 * input.info.width, input.info.bitsPerPixel)) * std::size_t(2 * input.info.height));
    for (auto _ : state) {
        __NQHalvard *engine = HalvardCreate();
        if (HalvardInit(engine, input.pixels.data(), &input.info, &settings) != kHVSuccess) {
            state.SkipWithError("the engine declined the image");
            break;
        }
        THVRect rect { 0, 0, input.info.width, input.info.height };
        THVBitMapInfo planned;
        uint64_t memory = 0;
        if (HalvardGetEnhancedRectInfo(engine, &rect, &input.info, &memory, &planned) != kHVSuccess) {
            state.SkipWithError("no stage left to run");
            break;
        }
        if (planned.imageSize > output.size()) {
            state.SkipWithError("the result is larger than planned");
            break;
        }
        THVBitMapInfo delivered;
        if (HalvardGetEnhancedRect(engine, &rect, &planned, output.data(), &delivered) != kHVSuccess) {
            state.SkipWithError("enhancement failed");
            break;
        }
        benchmark::DoNotOptimize(output.data());
        HalvardRelease(engine);
        HalvardDelete(engine);
    }
    const double megapixels = double(input.info.width) * double(input.info.height) / 1e6;
    state.counters["input_megapixels_per_second"]
        = benchmark::Counter(megapixels, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Denoise12MP(benchmark::State &state)
{
    enhance(state, photo(), true, false);
}

void BM_ResolutionSynthesis2x12MP(benchmark::State &state)
{
    enhance(state, photo(), false, true);
}

void BM_DenoiseBand600dpi(benchmark::State &state)
{
    enhance(state, band(), true, false);
}

} // namespace

BENCHMARK(BM_Denoise12MP)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResolutionSynthesis2x12MP)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DenoiseBand600dpi)->Unit(benchmark::kMillisecond)->UseRealTime();
