#pragma once

#include "KitTables.h"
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

// Rows that several families' tables hold as they stand.
namespace InkjetRows {

inline constexpr int32_t kUnused = PrintMode::kUnusedPen;

// Black and white from the black pen.
inline constexpr InkjetModeRow kGray = { .map = KitTables::GrayMap, .grayKind = true, .inks = 1, .colorMode = 0 };
inline constexpr InkjetModeRow kGrayDraft
    = { .map = KitTables::GrayMap, .grayKind = true, .inks = 1, .colorMode = 0, .quality = 1, .qualityCode = -1 };
// Black and white at 600 x 300 dpi.
inline constexpr InkjetModeRow kGrayBest600x300 = { .map = KitTables::GrayMap,
    .grayKind = true,
    .inks = 1,
    .colorMode = 0,
    .quality = 2,
    .qualityCode = 1,
    .resolutionX = 600,
    .resolutionY = 300,
    .resolutionPlanes = PrintMode::kPlanes,
    .baseX = 600,
    .baseY = 300 };
// Four inks: the plain PrintMode.
inline constexpr InkjetModeRow kKCMY = { .map = KitTables::KCMYColorMap };
inline constexpr InkjetModeRow kKCMYDraft = { .map = KitTables::KCMYColorMap, .quality = 1, .qualityCode = -1 };
// Three inks from the colour pen alone.
inline constexpr InkjetModeRow kCMY = { .map = KitTables::CMYColorMap, .inks = 3, .pens = { 1, kUnused, kUnused } };
inline constexpr InkjetModeRow kCMYDraft = {
    .map = KitTables::CMYColorMap, .inks = 3, .quality = 1, .qualityCode = -1, .pens = { 1, kUnused, kUnused }
};
// Six inks with the photo pen, on photo media.
inline constexpr InkjetModeRow kPhoto = { .map = KitTables::PhotoColorMap,
    .secondMap = KitTables::PhotoLightColorMap,
    .inks = 6,
    .quality = 2,
    .mediaType = 1,
    .mediaCode = 2,
    .resolutionX = 600,
    .resolutionY = 300,
    .resolutionPlanes = 6,
    .baseX = 600,
    .baseY = 300,
    .pens = { 4, kUnused, kUnused } };

} // namespace InkjetRows

// Builds the print modes of the inkjet families from their tables.
class InkjetModes
{
public:
    static std::unique_ptr<PrintMode> Make(const InkjetModeRow &row);
    // Fills modes from the rows in order; false when a mode could not be made.
    static bool Install(std::span<const InkjetModeRow> rows, std::unique_ptr<PrintMode> *modes, int capacity);
};

} // namespace trak
