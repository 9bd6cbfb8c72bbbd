#pragma once

// Records and result codes of the image-enhancement engine. Plain C++: the engine is used from the
// raster rendering thread and by tools that do not link Qt.

#include <cstdint>

// Engine results.
constexpr int kHVSuccess = 0;
constexpr int kHVNothingToDo = 1; // the caller leaves the pixels as they are
constexpr int kHVBadArgument = -1;
constexpr int kHVNoMemory = -2;

// Option switches.
constexpr int32_t kHVOn = 99;
constexpr int32_t kHVOff = -99;

// Byte order of one pixel in memory.
constexpr int32_t kHVColorFormatUnset = -1;
constexpr int32_t kHVColorFormatBGR = 0;
constexpr int32_t kHVColorFormatRGB = 1;
constexpr int32_t kHVColorFormatARGB = 2;
constexpr int32_t kHVColorFormatBGRA = 3;

constexpr int32_t kHVByteOrderNative = 0;
constexpr int32_t kHVByteOrderBigEndian = 1;
constexpr int32_t kHVByteOrderLittleEndian = 2;

// The engine's description of a bitmap. Callers compare records bytewise, so the layout has no
// hidden padding.
struct THVBitMapInfo
{
    uint64_t structSize = 48;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
    int32_t reserved = 0;
    uint64_t imageSize = 0;
    uint64_t bytesPerRow = 0;
    int32_t colorFormat = kHVColorFormatUnset;
    int32_t byteOrder = kHVByteOrderNative;
};
static_assert(sizeof(THVBitMapInfo) == 48);

// The engine's options. The member defaults are the values a configuration holds before it is set up.
struct THVInitData
{
    uint64_t structSize = 56;
    uint32_t renderResolution = 600;
    uint32_t sourceResolution = 0;
    int32_t printQuality = -1;
    int32_t ace = kHVOn;
    int32_t lace = kHVOn;
    int32_t freSharpening = kHVOn;
    int32_t freSmoothing = kHVOn;
    int32_t resSynth = kHVOn;
    int32_t denoise = kHVOn;
    bool compress = false;
    bool completeImage = true;
    bool treatAsGrayscale = false;
    bool runRedEye = false;
    int32_t statisticsVariant = 0;
    int32_t reserved = 0;
};
static_assert(sizeof(THVInitData) == 56);

// A rectangle in pixels; right and bottom are exclusive.
struct THVRect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// What a stage needs around its input and how it scales it.
struct THVScaleInfo
{
    uint16_t margin = 0;
    uint16_t inPlace = 0; // 0: may write into its input; 1: needs a separate output
    uint16_t numerator = 1;
    uint16_t denominator = 1;
};

enum THVAlgorithm : int32_t {
    kHVAlgorithmFlexFRE = 0,
    kHVAlgorithmLACE = 1,
    kHVAlgorithmDenoise = 2,
    kHVAlgorithmACE = 3,
    kHVAlgorithmPhotoPop = 4,
    kHVAlgorithmResSynth = 5,
};

// Bytes per pixel for a supported pixel layout, 0 otherwise.
inline int HVBytesPerPixel(int32_t bitsPerPixel, int32_t colorFormat)
{
    if (bitsPerPixel == 32 && (colorFormat == kHVColorFormatARGB || colorFormat == kHVColorFormatBGRA))
        return 4;
    if (bitsPerPixel == 24 && (colorFormat == kHVColorFormatBGR || colorFormat == kHVColorFormatRGB))
        return 3;
    return 0;
}

inline bool HVIsSupportedFormat(const THVBitMapInfo &info)
{
    return HVBytesPerPixel(info.bitsPerPixel, info.colorFormat) != 0;
}

// Rows padded to 4 bytes.
inline int64_t HVBytesPerRow(int64_t width, int32_t bitsPerPixel)
{
    const int64_t bytes = (width * bitsPerPixel / 8 + 3) & ~int64_t(3);
    return bytes < 0 ? 0 : bytes;
}

// Recomputes bytes per row and image size of a planned bitmap from its width and height.
inline void HVRecomputeSizes(THVBitMapInfo &info)
{
    const int64_t width = info.width < 0 ? -int64_t(info.width) : info.width;
    const int64_t height = info.height < 0 ? -int64_t(info.height) : info.height;
    info.bytesPerRow = uint64_t(HVBytesPerRow(info.width, info.bitsPerPixel));
    const int64_t bits = info.bitsPerPixel < 0 ? 0 : info.bitsPerPixel;
    info.imageSize = uint64_t((width * bits + 31) / 32) * 4 * uint64_t(height);
}
