#pragma once

#include "PrintMode.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace trak {

// One row of an inkjet family's mode table. Fields left out keep the PrintMode defaults.
struct InkjetModeRow
{
    using MapSource = const uint32_t *(*)();

    MapSource map = nullptr;
    // The second map of the six-ink photo modes.
    MapSource secondMap = nullptr;
    // Made as a GrayMode (one ink, black and white, pens {2, 0}) before the fields below apply.
    bool grayKind = false;
    int32_t inks = 4;
    int32_t colorMode = 2;
    int32_t quality = 0;
    int32_t mediaType = 0;
    int32_t mediaCode = 0;
    int32_t qualityCode = 0;
    // Planes 0 to resolutionPlanes - 1 print at resolutionX x resolutionY; the others at 300.
    int32_t resolutionX = 300;
    int32_t resolutionY = 300;
    int32_t resolutionPlanes = 0;
    int32_t baseX = 300;
    int32_t baseY = 300;
    // Bits of the cyan, magenta and yellow planes (black keeps 1).
    int32_t colorBits = 1;
    bool mixedResolution = false;
    int32_t fontCapable = 1;
    int32_t duplexCapable = 0;
    // The level table of the colour inks (KitTables::LevelTable).
    int32_t levelTable = 0;
    // Compatible pens; a first entry of -1 keeps the mode's own.
    std::array<int32_t, 3> pens = { -1, PrintMode::kUnusedPen, PrintMode::kUnusedPen };
};

// Builds the print modes of the inkjet families from their tables.
class InkjetModes
{
public:
    static std::unique_ptr<PrintMode> Make(const InkjetModeRow &row);
    // Fills modes from the rows in order; false when a mode could not be made.
    static bool Install(std::span<const InkjetModeRow> rows, std::unique_ptr<PrintMode> *modes, int capacity);
};

} // namespace trak
