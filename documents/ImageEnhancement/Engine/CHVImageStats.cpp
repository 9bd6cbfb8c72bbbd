/*
 * Counts an image's pixels into per-channel histograms, either sampled or in full with stretched
 * values. Reset derives the sampling step from the image size, and ComputeHistograms walks the
 * image with it. Counting adds to what the blocks hold, so a fresh count needs a Reset first,
 * while clearing computed alone lets another image add to the same histograms.
 */
#include "documents/ImageEnhancement/Engine/CHVImageStats.h"

#include "documents/ImageEnhancement/Engine/CHVImage.h"
#include "documents/ImageEnhancement/Engine/CRgbFastLumImage.h"
#include "documents/ImageEnhancement/Engine/CRgbLumImage.h"

#include <algorithm>
#include <cstring>

// blocks has no initialiser of its own, so Reset must clear it before anything counts.
CHVImageStats::CHVImageStats()
{
    Reset();
}

void CHVImageStats::Reset(const THVBitMapInfo *info)
{
    std::memset(blocks, 0, sizeof blocks);
    pixelCount = 0;
    downsampleable = false;
    resSynthScenario = 0;
    resSynthDecided = false;
    treatAsGrayscale = false;
    computed = false;
    error = false;
    if (info) {
        width = info->width;
        height = info->height;
        const int smaller = std::min(width, height);
        // Keeps about 500 or more samples along the smaller side: 1500 pixels give step 3, and
        // anything below 1000 gives step 1.
        step = smaller >= 500 ? smaller / 500 : 1;
    } else {
        width = -1;
        height = -1;
        step = 1;
    }
}

int CHVImageStats::ComputeHistograms(const CHVImage &image)
{
    if (error)
        return kHVBadArgument;
    if (computed)
        return kHVSuccess;
    computed = true;
    CRgbLumImage view(image);
    if (!view.Plane())
        return kHVNoMemory;
    const int sampleStep = std::max(step, 1);
    // Height 1000 and step 3 start at row 1. As y grows by whole steps, y % sampleStep stays the
    // same, so the columns of the sampled rows start at 1 too.
    const int firstRow = sampleStep >= 2 ? view.Height() % sampleStep : 0;
    for (int y = firstRow; y < view.Height(); y += sampleStep) {
        const int firstColumn = sampleStep >= 2 ? y % sampleStep : 0;
        const float *luminance = view.Plane() + std::size_t(y) * std::size_t(view.Width());
        for (int x = firstColumn; x < view.Width(); x += sampleStep) {
            const unsigned char *pixel = view.Pixel(x, y);
            const int red = pixel[view.RedOffset()];
            const int green = pixel[view.GreenOffset()];
            const int blue = pixel[view.BlueOffset()];
            ++blocks[kRed].histogram[red];
            ++blocks[kGreen].histogram[green];
            ++blocks[kBlue].histogram[blue];
            // Rounded to the nearest level; the cap keeps the index inside the 256 entries.
            ++blocks[kLuminance].histogram[std::min(255, int(luminance[x] + 0.5f))];
            ++blocks[kSpread].histogram[std::max({ red, green, blue }) - std::min({ red, green, blue })];
            ++pixelCount;
        }
    }
    return kHVSuccess;
}

int CHVImageStatsW9::ComputeHistogramsW9(const CHVImage &image)
{
    if (error)
        return kHVBadArgument;
    CRgbFastLumImage view(image);
    if (!view.HasPlane())
        return kHVNoMemory;
    // Spreads 32 to 255 over 0 to 255 with integer division and sends darker values to 0: 33
    // becomes 1, 144 becomes 112 * 255 / 223 = 128, and 255 stays 255.
    auto stretch = [](int value) { return value <= 32 ? 0 : ((value - 32) * 255) / 223; };
    for (int y = 0; y < view.Height(); ++y) {
        for (int x = 0; x < view.Width(); ++x) {
            const unsigned char *pixel = view.Pixel(x, y);
            ++blocks[kRed].histogram[stretch(pixel[view.RedOffset()])];
            ++blocks[kGreen].histogram[stretch(pixel[view.GreenOffset()])];
            ++blocks[kBlue].histogram[stretch(pixel[view.BlueOffset()])];
            ++blocks[kLuminance].histogram[std::min(255, int(view.At(x, y)))];
        }
    }
    pixelCount += uint64_t(view.Width()) * uint64_t(view.Height());
    return kHVSuccess;
}
