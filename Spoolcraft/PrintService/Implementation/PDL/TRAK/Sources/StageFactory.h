#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace trak {

class Halftoner;
class PrintMode;
class Processor;
class SystemServices;

// Makes the pipeline stages that the Job, the printer base and the mode selection ask for by kind:
// colour matcher, halftoner, row filter, the printer base's default compressor and the gray map of
// a synthesised gray mode. A kind whose builder is empty is not part of the kit: its factory makes
// nothing (and the gray map answers StatusSystemError), which the callers report as a failed stage.
class StageFactory
{
public:
    using ColorMatcherBuilder = std::function<std::unique_ptr<Processor>(
        SystemServices &services, const uint32_t *const colorMaps[3], uint32_t inkCount, uint32_t width)>;
    using HalftonerBuilder = std::function<std::unique_ptr<Halftoner>(SystemServices &services, const PrintMode &mode,
        uint32_t width, const int32_t rowMultipliers[6], int32_t horizontalFactor, int dithering)>;
    using RowFilterBuilder
        = std::function<std::unique_ptr<Processor>(uint32_t width, int32_t threshold, uint32_t pixelSize)>;
    using CompressorBuilder
        = std::function<std::unique_ptr<Processor>(SystemServices &services, uint32_t rowBytes, int noDelta)>;
    // Fills a 729-entry gray map from a printer's gray colour map; a kit status.
    using GrayMapBuilder = std::function<int(
        SystemServices &services, const uint32_t *grayColorMap, uint32_t inkCount, uint32_t width, uint32_t *grayMap)>;

    struct Builders
    {
        ColorMatcherBuilder colorMatcher;
        HalftonerBuilder halftoner;
        RowFilterBuilder rowFilter;
        CompressorBuilder mode9;
        GrayMapBuilder grayMap;
    };

    // The builders in use. The kit's stages set theirs here; tests may replace them.
    static Builders &Installed();

    static std::unique_ptr<Processor> MakeColorMatcher(
        SystemServices &services, const uint32_t *const colorMaps[3], uint32_t inkCount, uint32_t width);
    static std::unique_ptr<Halftoner> MakeHalftoner(SystemServices &services, const PrintMode &mode, uint32_t width,
        const int32_t rowMultipliers[6], int32_t horizontalFactor, int dithering);
    static std::unique_ptr<Processor> MakeRowFilter(uint32_t width, int32_t threshold, uint32_t pixelSize);
    static std::unique_ptr<Processor> MakeMode9(SystemServices &services, uint32_t rowBytes, int noDelta);
    // The optional image stage ahead of the colour matcher; the kit has none.
    static std::unique_ptr<Processor> MakeImageStage(SystemServices &services);
    static int MakeGrayMap(
        SystemServices &services, const uint32_t *grayColorMap, uint32_t inkCount, uint32_t width, uint32_t *grayMap);
};

} // namespace trak
