#pragma once

#include "documents/ImageEnhancement/Engine/HalvardTypes.h"

// The engine interface behind the plain entry points.
class CHVApi
{
public:
    virtual ~CHVApi() = default;

    // The whole image is in the caller's memory.
    virtual int Init(const unsigned char *data, const THVBitMapInfo *bitmapInfo, const THVInitData *options) = 0;
    virtual int Release() = 0;
    virtual int GetEnhancedRectInfo(
        const THVRect *rect, const THVBitMapInfo *inputInfo, uint64_t *memoryEstimate, THVBitMapInfo *outputInfo)
        = 0;
    virtual int GetEnhancedRect(
        const THVRect *rect, const THVBitMapInfo *desiredInfo, unsigned char *output, THVBitMapInfo *deliveredInfo)
        = 0;
    // The image arrives later in tiles through PreScan.
    virtual int InitStream(const THVBitMapInfo *bitmapInfo, const THVInitData *options) = 0;
    virtual int PreScan(const unsigned char *data, const THVBitMapInfo *bitmapInfo, const THVRect *location) = 0;
};
