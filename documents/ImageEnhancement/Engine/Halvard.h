#pragma once

// Plain entry points of the image-enhancement engine: create an engine for one bitmap, initialise it
// with the pixels, ask what a rectangle of the result looks like, ask for its pixels, release and
// delete. Every call but HalvardCreate answers -1 for a null handle.

#include "documents/ImageEnhancement/Engine/HalvardTypes.h"

#include <cstddef>
#include <iosfwd>
#include <string>

struct __NQHalvard;

// A new engine, or null when it cannot be had.
__NQHalvard *HalvardCreate();
int HalvardDelete(__NQHalvard *handle);
// The pixels stay in the caller's memory until HalvardRelease; they are read, never written.
int HalvardInit(
    __NQHalvard *handle, const unsigned char *data, const THVBitMapInfo *bitmapInfo, const THVInitData *options);
int HalvardRelease(__NQHalvard *handle);
// Plans the enhanced rectangle: outputInfo gets its size and layout. 1 when no stage is left to run.
int HalvardGetEnhancedRectInfo(__NQHalvard *handle, const THVRect *rect, const THVBitMapInfo *inputInfo,
    uint64_t *memoryEstimate, THVBitMapInfo *outputInfo);
// Writes the enhanced rectangle into output, which holds at least the planned image size.
int HalvardGetEnhancedRect(__NQHalvard *handle, const THVRect *rect, const THVBitMapInfo *desiredInfo,
    unsigned char *output, THVBitMapInfo *deliveredInfo);

// Where new engines read their "SelectAlgorithm" and "Logging" keys; an empty answer keeps the
// default. Without a source every engine uses the defaults. Answers the previous source.
using HalvardConfigurationSource = std::string (*)(const char *key);
HalvardConfigurationSource HalvardSetConfigurationSource(HalvardConfigurationSource source);
// The stream the diagnostic log and the timer report go to (the standard error stream unless set).
// Answers the previous stream.
std::ostream *HalvardSetLogStream(std::ostream *stream);
