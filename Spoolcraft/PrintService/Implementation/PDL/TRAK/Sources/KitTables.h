#pragma once

#include <cstddef>
#include <cstdint>

namespace trak {

// Constant data of the kit shared by the print modes and the families.
//
// Colour maps are 9 x 9 x 9 lattices of 32-bit entries, node (r, g, b) at 81r + 9g + b, with the
// ink amounts black (byte 0), cyan, magenta and yellow. Level tables have 256 entries indexed by a
// contone value: byte 0 the base dot level, byte 1 the fraction that may raise it by one.
class KitTables
{
public:
    static constexpr size_t kColorMapEntries = 729;
    static constexpr size_t kLevelTableEntries = 256;

    // Black-only maps: cyan, magenta and yellow are 0 everywhere and black never rises when r, g
    // or b rises. The first serves the black-only modes of most families, the second the 600-dpi
    // ones.
    static const uint32_t *GrayMap();
    static const uint32_t *GrayMap600();
    // A black-only map whose black is 255 less the lightness (30 R + 59 G + 11 B) / 100, so that
    // dot coverage follows lightness on a printer that prints its dots as sent (laser).
    static const uint32_t *LightnessGrayMap();
    // Level table 0: base level 0, the fraction following the contone value.
    static const uint32_t *DefaultLevelTable();
    // Level tables 0 to 6 (0 is DefaultLevelTable); null for any other number.
    static const uint32_t *LevelTable(int number);
    // The halftoner's threshold matrix: 7, 8 (the size), the row offsets of inks 0, 1 and 2 and
    // above, then 8 rows of 8 thresholds (Bayer index k stored as 4k + 2).
    static const uint8_t *ThresholdMatrix();
    static constexpr size_t kThresholdMatrixBytes = 5 + 64;
    // A four-ink colour map: cyan, magenta and yellow close to the CMY map, black added only for
    // dark, near-neutral colours.
    static const uint32_t *KCMYColorMap();
    // A three-ink map: every colour, gray included, through cyan, magenta and yellow.
    static const uint32_t *CMYColorMap();
    // The six-ink photo pair: the first map gives black, cyan, magenta and yellow with the light
    // tones left to the second, which gives light cyan (byte 1) and light magenta (byte 2).
    static const uint32_t *PhotoColorMap();
    static const uint32_t *PhotoLightColorMap();
};

} // namespace trak
