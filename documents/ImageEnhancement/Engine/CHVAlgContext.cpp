/*
 * Prepares the state shared by the stages: Configure drops the stages of the previous set-up
 * before it takes new options, and Stats builds the statistics from them on demand.
 */
#include "documents/ImageEnhancement/Engine/CHVAlgContext.h"

#include <new>

void CHVAlgContext::Configure(const THVInitData *newOptions, const THVBitMapInfo *newBitmapInfo)
{
    list.Clear();
    activeDownSample = nullptr;
    pruned = false;
    options = newOptions ? *newOptions : THVInitData();
    // The unsigned cast turns a negative quality into a huge number, so one test covers both ends.
    if (uint32_t(options.printQuality) > 5)
        options.printQuality = 0;
    bitmapInfo = newBitmapInfo ? *newBitmapInfo : THVBitMapInfo();
    if (stats) {
        stats->Reset(newBitmapInfo);
        stats->treatAsGrayscale = options.treatAsGrayscale;
    }
}

CHVImageStats *CHVAlgContext::Stats()
{
    if (!stats) {
        if (options.statisticsVariant == 1)
            stats.reset(new (std::nothrow) CHVImageStatsW9);
        else
            stats.reset(new (std::nothrow) CHVImageStats);
        if (stats) {
            stats->Reset(bitmapInfo.width > 0 ? &bitmapInfo : nullptr);
            stats->treatAsGrayscale = options.treatAsGrayscale;
        }
    }
    return stats.get();
}
