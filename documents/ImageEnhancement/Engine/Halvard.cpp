/*
 * Exposes the engine class through plain functions on an opaque handle. Each call that takes a
 * handle checks it for null and forwards to the engine behind it, returning the engine's own
 * result code. The two setters take no handle and act on CHVCore as a whole.
 */
#include "documents/ImageEnhancement/Engine/Halvard.h"

#include "documents/ImageEnhancement/Engine/CHVImpl.h"

#include <new>

// Handles are engines seen through their interface; the handle type itself is never defined.
namespace {

CHVApi *engine(__NQHalvard *handle)
{
    return reinterpret_cast<CHVApi *>(handle);
}

} // namespace

__NQHalvard *HalvardCreate()
{
    try {
        // The conversion to CHVApi * has to come before the cast: CHVImpl has two bases, and
        // engine() casts the handle back to exactly this type.
        CHVApi *created = new CHVImpl;
        return reinterpret_cast<__NQHalvard *>(created);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

int HalvardDelete(__NQHalvard *handle)
{
    if (!handle)
        return kHVBadArgument;
    // The handle dangles after this and must not be passed to another call.
    delete engine(handle);
    return kHVSuccess;
}

int HalvardInit(
    __NQHalvard *handle, const unsigned char *data, const THVBitMapInfo *bitmapInfo, const THVInitData *options)
{
    return handle ? engine(handle)->Init(data, bitmapInfo, options) : kHVBadArgument;
}

int HalvardRelease(__NQHalvard *handle)
{
    return handle ? engine(handle)->Release() : kHVBadArgument;
}

int HalvardGetEnhancedRectInfo(__NQHalvard *handle, const THVRect *rect, const THVBitMapInfo *inputInfo,
    uint64_t *memoryEstimate, THVBitMapInfo *outputInfo)
{
    return handle ? engine(handle)->GetEnhancedRectInfo(rect, inputInfo, memoryEstimate, outputInfo) : kHVBadArgument;
}

int HalvardGetEnhancedRect(__NQHalvard *handle, const THVRect *rect, const THVBitMapInfo *desiredInfo,
    unsigned char *output, THVBitMapInfo *deliveredInfo)
{
    return handle ? engine(handle)->GetEnhancedRect(rect, desiredInfo, output, deliveredInfo) : kHVBadArgument;
}

HalvardConfigurationSource HalvardSetConfigurationSource(HalvardConfigurationSource source)
{
    return CHVCore::SetConfigurationSource(source);
}

std::ostream *HalvardSetLogStream(std::ostream *stream)
{
    return CHVCore::SetLogStream(stream);
}
