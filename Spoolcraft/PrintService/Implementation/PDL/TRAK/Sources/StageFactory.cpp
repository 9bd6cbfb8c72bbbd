/*
 * Keeps one replaceable table of functions that build pipeline stages. KitBuilders fills it with
 * the kit's own stages, Installed holds it for the life of the process, and each Make function
 * except MakeImageStage looks up its entry there at the time of the call. A replaced entry
 * therefore affects later calls but not stages already made. Ownership of a made stage passes to
 * the caller.
 */
#include "StageFactory.h"

#include "ColorMatcher.h"
#include "Halftoner.h"
#include "Halftoner_Open.h"
#include "KitStatus.h"
#include "Mode9.h"
#include "Processor.h"
#include "TBrixFilter.h"

#include <cstdint>
#include <new>

namespace trak {

namespace {

StageFactory::Builders KitBuilders()
{
    StageFactory::Builders builders;
    builders.colorMatcher = [](SystemServices &services, const uint32_t *const colorMaps[3], uint32_t inkCount,
                                uint32_t width) -> std::unique_ptr<Processor> {
        // Allocation does not throw, so a null pointer can mean lack of memory as well as an empty
        // builder. The stage's own construction status is not examined here.
        return std::unique_ptr<Processor>(new (std::nothrow) ColorMatcher_Open(services, colorMaps, inkCount, width));
    };
    builders.halftoner = [](SystemServices &services, const PrintMode &mode, uint32_t width,
                             const int32_t stageRowMultipliers[6], int32_t horizontalFactor, int dithering) {
        return std::unique_ptr<Halftoner>(
            new (std::nothrow) Halftoner_Open(services, mode, width, stageRowMultipliers, horizontalFactor, dithering));
    };
    builders.mode9 = [](SystemServices &services, uint32_t rowBytes, int noDelta) {
        return std::unique_ptr<Processor>(new (std::nothrow) Mode9(services, rowBytes, noDelta != 0));
    };
    builders.rowFilter = [](uint32_t width, int32_t threshold, uint32_t pixelSize) {
        // The filter takes a signed width. One that does not fit, such as 3000000000, is passed as
        // -1 instead of being narrowed to some unrelated number.
        const int32_t pixels = width > uint32_t(INT32_MAX) ? -1 : int32_t(width);
        return std::unique_ptr<Processor>(
            new (std::nothrow) TBrixFilter(pixels, TBrixFilter::eBGRPixelData, threshold, pixelSize));
    };
    builders.grayMap = [](SystemServices &services, const uint32_t *grayColorMap, uint32_t inkCount, uint32_t width,
                           uint32_t *grayMap) {
        // Only the first of the three maps is filled, as a gray mode has a single colour map. The
        // matcher is a local that lives just long enough to fill grayMap.
        const uint32_t *maps[3] = { grayColorMap, nullptr, nullptr };
        ColorMatcher_Open matcher(services, maps, inkCount, width);
        // A matcher that failed to construct must not be used, so its status is returned and
        // grayMap is not filled.
        if (matcher.ConstructionStatus() != StatusOk)
            return matcher.ConstructionStatus();
        return ColorMatcher::MakeGrayMap(matcher, grayColorMap, grayMap);
    };
    return builders;
}

} // namespace

StageFactory::Builders &StageFactory::Installed()
{
    // Built on the first call, which the language makes safe between threads. Later changes
    // through the returned reference have no lock, so they must not overlap with stage building.
    static Builders builders = KitBuilders();
    return builders;
}

std::unique_ptr<Processor> StageFactory::MakeColorMatcher(
    SystemServices &services, const uint32_t *const colorMaps[3], uint32_t inkCount, uint32_t width)
{
    const auto &build = Installed().colorMatcher;
    // Calling an empty std::function would throw, so the entry is tested first and a missing one
    // gives null.
    return build ? build(services, colorMaps, inkCount, width) : nullptr;
}

std::unique_ptr<Halftoner> StageFactory::MakeHalftoner(SystemServices &services, const PrintMode &mode, uint32_t width,
    const int32_t stageRowMultipliers[6], int32_t horizontalFactor, int dithering)
{
    const auto &build = Installed().halftoner;
    return build ? build(services, mode, width, stageRowMultipliers, horizontalFactor, dithering) : nullptr;
}

std::unique_ptr<Processor> StageFactory::MakeRowFilter(uint32_t width, int32_t threshold, uint32_t pixelSize)
{
    const auto &build = Installed().rowFilter;
    return build ? build(width, threshold, pixelSize) : nullptr;
}

std::unique_ptr<Processor> StageFactory::MakeMode9(SystemServices &services, uint32_t rowBytes, int noDelta)
{
    const auto &build = Installed().mode9;
    return build ? build(services, rowBytes, noDelta) : nullptr;
}

std::unique_ptr<Processor> StageFactory::MakeImageStage(SystemServices &)
{
    return nullptr;
}

int StageFactory::MakeGrayMap(
    SystemServices &services, const uint32_t *grayColorMap, uint32_t inkCount, uint32_t width, uint32_t *grayMap)
{
    const auto &build = Installed().grayMap;
    // There is no pointer to return as null here, so a missing builder is reported as a status.
    return build ? build(services, grayColorMap, inkCount, width, grayMap) : StatusSystemError;
}

} // namespace trak
