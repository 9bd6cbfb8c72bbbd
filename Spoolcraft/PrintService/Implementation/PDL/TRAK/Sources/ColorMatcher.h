#pragma once

#include "Processor.h"

#include <cstdint>

namespace trak {

class SystemServices;

// Turns RGB rows into contone ink planes through a print mode's colour maps: 9 x 9 x 9 lattices of
// ink amounts (black byte 0, cyan, magenta, yellow byte 3), interpolated trilinearly. The planes
// leave one after another, w bytes each: black, cyan, magenta, yellow, light cyan, light magenta
// (cyan, magenta, yellow for three inks; black only for one).
class ColorMatcher : public Processor
{
public:
    ColorMatcher(SystemServices &services, const uint32_t *const colorMaps[3], uint32_t inkCount, uint32_t width);
    ~ColorMatcher() override;

    bool Process(const RowPlanes *input) override;
    void Flush() override;
    const uint8_t *TakeOutputRow(int colorType) override;
    uint32_t OutputRowWidth(int colorType) const override;
    uint32_t MaxOutputRowWidth(int colorType) const override;

    virtual void Restart();
    // One lattice lookup: out receives black, cyan, magenta, yellow.
    virtual void MatchRow(const uint32_t *colorMap, uint8_t r, uint8_t g, uint8_t b, uint8_t out[4]) = 0;

    // Fills grayMap (729 entries) so each lattice node prints as the ink mix of the neutral gray of
    // the same lightness; 0.
    static int MakeGrayMap(ColorMatcher &matcher, const uint32_t *colorMap, uint32_t *grayMap);

    const uint8_t *Output() const { return m_output; }
    uint32_t LookupCount() const { return m_lookups; }

protected:
    uint32_t m_inkCount;
    uint32_t m_width;
    bool m_cmy;
    uint32_t m_lastInk;
    SystemServices &m_services;
    uint8_t *m_output = nullptr;
    const uint32_t *m_maps[2];
    bool m_started = false;
    bool m_ready = false;
    uint32_t m_lookups = 0; // lookups since construction, for tests of the pixel cache
};

// The matcher the kit creates: the lattice lookup with integer interpolation.
class ColorMatcher_Open : public ColorMatcher
{
public:
    using ColorMatcher::ColorMatcher;
    void MatchRow(const uint32_t *colorMap, uint8_t r, uint8_t g, uint8_t b, uint8_t out[4]) override;
};

} // namespace trak
