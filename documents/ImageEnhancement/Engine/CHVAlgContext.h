#pragma once

#include "documents/ImageEnhancement/Engine/CHVAlgList.h"
#include "documents/ImageEnhancement/Engine/CHVImageStats.h"

#include <memory>

class CDownSample;

// What the stages of one initialisation share: the stage list, the options and bitmap they were set
// up for and the image statistics.
struct CHVAlgContext
{
    CHVAlgList list;
    CDownSample *activeDownSample = nullptr;
    bool pruned = false;
    THVInitData options;
    THVBitMapInfo bitmapInfo;
    std::unique_ptr<CHVImageStats> stats;

    // Copies the options (a print quality outside 0 to 5 becomes 0) and the bitmap info, and resets the
    // statistics. Without options everything goes back to its initial state.
    void Configure(const THVInitData *newOptions, const THVBitMapInfo *newBitmapInfo);
    // The statistics object, made on first use; null when memory cannot be had.
    CHVImageStats *Stats();
};
