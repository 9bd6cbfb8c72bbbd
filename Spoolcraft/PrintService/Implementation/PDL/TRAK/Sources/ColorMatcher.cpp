/*
 * Converts each RGB row into separate ink planes held in one buffer of ink count times width
 * bytes. Process looks colours up through MatchRow and marks the row ready; the caller then takes
 * the black input row, which passes through untouched, and after it the ink planes. Taking the
 * colour row uses the record up, so black has to be taken first. MakeGrayMap uses the same lookup
 * to build a map that turns colours into neutral grays.
 */
#include "ColorMatcher.h"

#include "KitStatus.h"
#include "KitTables.h"
#include "SystemServices.h"

#include <cstring>

namespace trak {

// Only the first two of the three maps are kept. m_lastInk is the index of the highest plane for
// one or six inks and 3 for other counts, three inks included; Process reads it to decide whether
// light inks exist.
ColorMatcher::ColorMatcher(
    SystemServices &services, const uint32_t *const colorMaps[3], uint32_t inkCount, uint32_t width)
    : m_inkCount(inkCount)
    , m_width(width)
    , m_cmy(inkCount == 3)
    , m_lastInk(inkCount == 1 ? 0
              : inkCount == 6 ? 5
                              : 3)
    , m_services(services)
    , m_maps { colorMaps ? colorMaps[0] : nullptr, colorMaps ? colorMaps[1] : nullptr }
{
    const size_t bytes = size_t(inkCount) * size_t(width);
    // An empty plane set still asks for one byte, so a null result means failure and not a width
    // of zero.
    m_output = static_cast<uint8_t *>(m_services.AllocateBlock(bytes ? bytes : 1));
    if (!m_output) {
        m_status = StatusOutOfMemory;
        return;
    }
    Restart();
}

ColorMatcher::~ColorMatcher()
{
    if (m_output)
        m_services.ReleaseBlock(m_output);
}

void ColorMatcher::Restart()
{
    if (m_output)
        std::memset(m_output, 0, size_t(m_inkCount) * size_t(m_width));
    m_started = false;
}

void ColorMatcher::Flush()
{
    if (m_started)
        Restart();
}

bool ColorMatcher::Process(const RowPlanes *input)
{
    m_ready = false;
    // A null or empty row ends the stretch: the saved input is dropped and the planes are zeroed,
    // so nothing old can be taken.
    if (!input || input->IsEmpty() || !m_output) {
        m_input = RowPlanes {};
        Restart();
        return false;
    }
    m_input = *input;
    m_started = true;
    const uint8_t *rgb = input->row[RowPlanes::kColor];
    // A record with black data alone is still ready, but TakeOutputRow gives null for its colour
    // plane.
    if (!rgb) {
        m_ready = true;
        m_rowsDelivered = 0;
        return true;
    }
    const uint32_t pixels = std::min<uint32_t>(m_width, input->size[RowPlanes::kColor] / 3);
    const size_t w = m_width;
    uint8_t *black = m_output;
    // Three-ink output has no black plane, so cyan takes the start of the buffer and the others
    // follow from it.
    uint8_t *cyan = m_cmy ? m_output : m_output + w;
    uint8_t *magenta = cyan + w;
    uint8_t *yellow = magenta + w;
    // A row of one colour (a white stretch of a page) is matched once and filled.
    const bool uniform = pixels > 1 && std::memcmp(rgb, rgb + 3, 3 * size_t(pixels - 1)) == 0;
    for (int map = 0; map < 2; ++map) {
        const uint32_t *colorMap = m_maps[map];
        // The second map serves only the light cyan and light magenta planes, which lie at 4w and
        // 5w and exist only with six inks.
        if (!colorMap || (map == 1 && m_lastInk <= 3))
            continue;
        uint8_t *lightCyan = m_output + 4 * w;
        uint8_t *lightMagenta = m_output + 5 * w;
        uint8_t ink[4] = { 0, 0, 0, 0 };
        if (uniform) {
            MatchRow(colorMap, rgb[0], rgb[1], rgb[2], ink);
            ++m_lookups;
            if (map == 1) {
                std::memset(lightCyan, ink[1], pixels);
                std::memset(lightMagenta, ink[2], pixels);
            } else if (m_inkCount == 1) {
                std::memset(black, ink[0], pixels);
            } else {
                if (!m_cmy)
                    std::memset(black, ink[0], pixels);
                std::memset(cyan, ink[1], pixels);
                std::memset(magenta, ink[2], pixels);
                std::memset(yellow, ink[3], pixels);
            }
            continue;
        }
        for (uint32_t x = 0; x < pixels; ++x) {
            const uint8_t *p = rgb + 3 * size_t(x);
            // A pixel equal to its left neighbour reuses the inks still held in ink, which saves
            // the lookup on flat areas.
            if (x == 0 || std::memcmp(p, p - 3, 3) != 0) {
                MatchRow(colorMap, p[0], p[1], p[2], ink);
                ++m_lookups;
            }
            if (map == 1) {
                lightCyan[x] = ink[1];
                lightMagenta[x] = ink[2];
            } else if (m_inkCount == 1) {
                black[x] = ink[0];
            } else {
                if (!m_cmy)
                    black[x] = ink[0];
                cyan[x] = ink[1];
                magenta[x] = ink[2];
                yellow[x] = ink[3];
            }
        }
    }
    m_ready = true;
    m_rowsDelivered = 0;
    return true;
}

const uint8_t *ColorMatcher::TakeOutputRow(int colorType)
{
    if (!m_ready)
        return nullptr;
    if (colorType == RowPlanes::kBlack)
        return m_input.row[RowPlanes::kBlack];
    if (colorType != RowPlanes::kColor)
        return nullptr;
    m_ready = false;
    ++m_rowsDelivered;
    return m_input.row[RowPlanes::kColor] ? m_output : nullptr;
}

uint32_t ColorMatcher::OutputRowWidth(int colorType) const
{
    if (colorType == RowPlanes::kBlack)
        return m_input.size[RowPlanes::kBlack];
    return m_input.row[RowPlanes::kColor] ? m_inkCount * m_width : 0;
}

uint32_t ColorMatcher::MaxOutputRowWidth(int colorType) const
{
    if (colorType == RowPlanes::kBlack)
        return m_input.size[RowPlanes::kBlack];
    return m_inkCount * m_width;
}

int ColorMatcher::MakeGrayMap(ColorMatcher &matcher, const uint32_t *colorMap, uint32_t *grayMap)
{
    for (uint32_t r = 0; r <= 8; ++r)
        for (uint32_t g = 0; g <= 8; ++g)
            for (uint32_t b = 0; b <= 8; ++b) {
                const uint32_t R = 255 * r / 8, G = 255 * g / 8, B = 255 * b / 8;
                // The weights add up to 100, so neutral nodes keep their value, and 50 rounds to
                // nearest. Pure red at r = 8 gives (7650 + 50) / 100 = 77.
                const uint8_t y = uint8_t((30 * R + 59 * G + 11 * B + 50) / 100);
                uint8_t ink[4];
                matcher.MatchRow(colorMap, y, y, y, ink);
                // Packed with black in the low byte, the order in which MatchRow unpacks a node.
                grayMap[81 * r + 9 * g + b]
                    = uint32_t(ink[0]) | uint32_t(ink[1]) << 8 | uint32_t(ink[2]) << 16 | uint32_t(ink[3]) << 24;
            }
    return StatusOk;
}

void ColorMatcher_Open::MatchRow(const uint32_t *map, uint8_t R, uint8_t G, uint8_t B, uint8_t out[4])
{
    // The four inks side by side in the lanes of one vector.
    typedef int32_t Inks __attribute__((vector_size(16)));
    // The top three bits choose one of eight cells and the low five the place inside it. R = 100
    // gives cell 3 and fraction 4, an eighth of the way to node 4. Cell 7 still has a neighbour
    // because each axis has nine nodes.
    const int i = R >> 5, j = G >> 5, k = B >> 5;
    const uint32_t *base = map + 81 * i + 9 * j + k;
    const Inks shifts = { 0, 8, 16, 24 };
    const auto inks = [&](uint32_t packed) {
        const Inks value = { int32_t(packed), int32_t(packed), int32_t(packed), int32_t(packed) };
        // The shift is signed, so a yellow of 128 or more drags sign bits in; the mask removes
        // them.
        return (value >> shifts) & 0xFF;
    };
    // Floor division by 32 of possibly negative products: an arithmetic shift.
    const auto lerp = [](Inks from, Inks to, int f) {
        const Inks by = { f, f, f, f };
        // Going from 200 to 100 at fraction 4 gives -400 >> 5 = -13, so 187.
        return from + (((to - from) * by) >> 5);
    };
    const int fr = R & 31, fg = G & 31, fb = B & 31;
    // Steps of 81, 9 and 1 reach the next node in red, green and blue. Every stage rounds down, so
    // blending the axes in another order could change results slightly.
    const Inks a = lerp(inks(base[0]), inks(base[81]), fr), b = lerp(inks(base[9]), inks(base[90]), fr),
               c = lerp(inks(base[1]), inks(base[82]), fr), d = lerp(inks(base[10]), inks(base[91]), fr);
    const Inks x = lerp(a, b, fg), y = lerp(c, d, fg);
    const Inks result = lerp(x, y, fb) & 0xFF;
    for (int ink = 0; ink < 4; ++ink)
        out[ink] = uint8_t(result[ink]);
}

} // namespace trak
