#pragma once

#include "documents/ImageEnhancement/Engine/HalvardTypes.h"

#include <cstdint>

class CHVImage;

// One channel's statistics: a histogram, a second table and summary values. Only the histogram is
// ever filled; the rest is kept cleared for stages that may want it.
struct THVStatsBlock
{
    uint32_t histogram[256];
    uint32_t table[256];
    double summary[8];
};

// Per-image statistics and the engine's per-image flags, kept for one initialisation.
class CHVImageStats
{
public:
    enum Channel { kRed = 0, kGreen, kBlue, kLuminance, kSpread, kChannelCount };

    CHVImageStats();
    virtual ~CHVImageStats() = default;

    // Clears every block, the count and all flags. With a bitmap info the size and the sampling step
    // come from it (step: the smaller side / 500 when that is at least 500, else 1).
    void Reset(const THVBitMapInfo *info = nullptr);

    // Counts sampled pixels into the histograms once: -1 after an error, -2 without memory.
    virtual int ComputeHistograms(const CHVImage &image);

    THVStatsBlock blocks[kChannelCount];
    uint64_t pixelCount = 0;
    bool downsampleable = false;
    int resSynthScenario = 0;
    bool resSynthDecided = false;
    bool treatAsGrayscale = false;
    int width = -1;
    int height = -1;
    bool computed = false;
    bool error = false;
    int step = 1;
};

// The statistics variant that counts every pixel with its channel values stretched above 32.
class CHVImageStatsW9 : public CHVImageStats
{
public:
    virtual int ComputeHistogramsW9(const CHVImage &image);
};
