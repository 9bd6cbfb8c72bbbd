#include "StageFactory.h"

#include "Halftoner.h"
#include "KitStatus.h"
#include "Processor.h"

namespace trak {

StageFactory::Builders &StageFactory::Installed()
{
    static Builders builders;
    return builders;
}

std::unique_ptr<Processor> StageFactory::MakeColorMatcher(
    SystemServices &services, const uint32_t *const colorMaps[3], uint32_t inkCount, uint32_t width)
{
    const auto &build = Installed().colorMatcher;
    return build ? build(services, colorMaps, inkCount, width) : nullptr;
}

std::unique_ptr<Halftoner> StageFactory::MakeHalftoner(SystemServices &services, const PrintMode &mode, uint32_t width,
    const int32_t rowMultipliers[6], int32_t horizontalFactor, int dithering)
{
    const auto &build = Installed().halftoner;
    return build ? build(services, mode, width, rowMultipliers, horizontalFactor, dithering) : nullptr;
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
    return build ? build(services, grayColorMap, inkCount, width, grayMap) : StatusSystemError;
}

} // namespace trak
