#include "KitTables.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace trak {

namespace {

using ColorMap = std::array<uint32_t, KitTables::kColorMapEntries>;

// Black at the nodes that fix a map's character: the gray diagonal (k, k, k) and the six corners
// of pure and mixed primaries.
struct GrayAnchors
{
    int diagonal[9];
    int red, green, blue, cyan, magenta, yellow; // (8,0,0) (0,8,0) (0,0,8) (0,8,8) (8,0,8) (8,8,0)
};

int Corner(const GrayAnchors &anchors, bool r, bool g, bool b)
{
    if (r && g)
        return anchors.yellow;
    if (r && b)
        return anchors.magenta;
    if (g && b)
        return anchors.cyan;
    return r ? anchors.red : g ? anchors.green : anchors.blue;
}

// Interpolates between the gray diagonal and the corners: a node whose smallest component is m
// lies on the face of the sub-cube from (m, m, m) to (8, 8, 8), whose corners are the diagonal
// value at m and the primaries scaled by the diagonal's fall. Each piece is monotone, so black
// never rises with r, g or b, and the anchors come out exactly.
ColorMap MakeGrayMap(const GrayAnchors &anchors)
{
    ColorMap map {};
    for (int r = 0; r <= 8; ++r) {
        for (int g = 0; g <= 8; ++g) {
            for (int b = 0; b <= 8; ++b) {
                const int p[3] = { r, g, b };
                const int low = std::min({ r, g, b });
                double black = anchors.diagonal[8];
                if (low < 8) {
                    int order[3] = { 0, 1, 2 };
                    std::stable_sort(order, order + 3, [&](int x, int y) { return p[x] > p[y]; });
                    const bool first[3] = { order[0] == 0, order[0] == 1, order[0] == 2 };
                    const bool second[3]
                        = { first[0] || order[1] == 0, first[1] || order[1] == 1, first[2] || order[1] == 2 };
                    const double fall = double(anchors.diagonal[low]) / anchors.diagonal[0];
                    const double one = Corner(anchors, first[0], first[1], first[2]) * fall;
                    const double two = Corner(anchors, second[0], second[1], second[2]) * fall;
                    const double span = 8.0 - low;
                    const double t1 = (p[order[0]] - p[order[1]]) / span;
                    const double t2 = (p[order[1]] - low) / span;
                    black = (1.0 - t1 - t2) * anchors.diagonal[low] + t1 * one + t2 * two;
                }
                map[size_t(81 * r + 9 * g + b)] = uint32_t(std::clamp(std::lround(black), 0L, 255L));
            }
        }
    }
    return map;
}

} // namespace

const uint32_t *KitTables::GrayMap()
{
    static const ColorMap map = MakeGrayMap({ { 226, 132, 112, 82, 61, 45, 27, 11, 0 }, 58, 11, 90, 9, 49, 6 });
    return map.data();
}

const uint32_t *KitTables::GrayMap600()
{
    static const ColorMap map = MakeGrayMap({ { 255, 149, 108, 80, 59, 42, 28, 14, 0 }, 95, 47, 154, 33, 73, 12 });
    return map.data();
}

const uint32_t *KitTables::LightnessGrayMap()
{
    // Lightness is linear in r, g and b, so the lattice interpolates it exactly between nodes.
    static const ColorMap map = [] {
        ColorMap entries {};
        for (int r = 0; r <= 8; ++r)
            for (int g = 0; g <= 8; ++g)
                for (int b = 0; b <= 8; ++b) {
                    const int lightness = (30 * 32 * r + 59 * 32 * g + 11 * 32 * b + 50) / 100;
                    entries[size_t(81 * r + 9 * g + b)] = uint32_t(std::clamp(255 - lightness, 0, 255));
                }
        return entries;
    }();
    return map.data();
}

const uint32_t *KitTables::DefaultLevelTable()
{
    static const auto table = [] {
        std::array<uint32_t, kLevelTableEntries> levels {};
        for (uint32_t value = 0; value < kLevelTableEntries; ++value) {
            const uint32_t fraction = value <= 1 ? 0 : value == 255 ? 254 : value;
            levels[value] = fraction << 8;
        }
        return levels;
    }();
    return table.data();
}

namespace {

uint32_t Level(uint32_t base, uint32_t fraction, uint32_t third = 0, uint32_t fourth = 0)
{
    return base | fraction << 8 | third << 16 | fourth << 24;
}

std::array<uint32_t, KitTables::kLevelTableEntries> BuildLevelTable(int number)
{
    std::array<uint32_t, KitTables::kLevelTableEntries> t {};
    // The level-0 curve of table 2 at v = 0, 8, ..., 152, then 255 at v = 159.
    static constexpr uint32_t kCurve[]
        = { 0, 6, 12, 19, 25, 31, 38, 46, 58, 71, 89, 105, 122, 140, 156, 173, 191, 207, 224, 242 };
    for (uint32_t v = 0; v < KitTables::kLevelTableEntries; ++v) {
        switch (number) {
        case 1:
        case 3:
            t[v] = v == 1 ? Level(0, 0) : Level(v / 85, (v % 85) * 3);
            if (v == 255)
                t[v] = number == 1 ? Level(2, 255) : Level(2, 252);
            if (number == 3)
                t[v] |= Level(0, 0, 255, v == 0 ? 0 : 1 + v % 3);
            break;
        case 2:
            if (v < 160) {
                uint32_t fraction;
                if (v >= 159) {
                    fraction = 255;
                } else if (v >= 152) {
                    fraction = 242 + (v - 152) * (255 - 242) / 7;
                } else {
                    const uint32_t k = v / 8;
                    fraction = kCurve[k] + (kCurve[k + 1] - kCurve[k]) * (v % 8) / 8;
                }
                t[v] = Level(0, fraction);
            } else if (v < 240) {
                t[v] = Level(1, (v - 160) * 255 / 80);
            } else {
                t[v] = Level(2, (v - 240) * 255 / 16);
            }
            break;
        case 4:
            t[v] = v <= 128 ? Level(0, v * 255 / 128, 255)
                : v <= 192  ? Level(1, (v - 128) * 255 / 64, 255)
                            : Level(2, (v - 192) * 255 / 63, 255);
            break;
        case 5:
            t[v] = Level(0, v / 2);
            break;
        case 6:
            t[v] = v <= 160 ? Level(0, v * 255 / 160, 255, v % 2 + 1)
                : v <= 224  ? Level(1, (v - 160) * 255 / 64, 255, v % 2 + 1)
                            : Level(2, (v - 224) * 255 / 31, 255, v % 2 + 1);
            break;
        default:
            break;
        }
    }
    return t;
}

} // namespace

const uint32_t *KitTables::LevelTable(int number)
{
    static const auto tables = [] {
        std::array<std::array<uint32_t, kLevelTableEntries>, 7> all {};
        for (int n = 1; n < 7; ++n)
            all[size_t(n)] = BuildLevelTable(n);
        return all;
    }();
    if (number == 0)
        return DefaultLevelTable();
    return number > 0 && number < 7 ? tables[size_t(number)].data() : nullptr;
}

const uint8_t *KitTables::ThresholdMatrix()
{
    static const auto matrix = [] {
        std::array<uint8_t, kThresholdMatrixBytes> m { 7, 8, 0, 0, 0 };
        // The 8 x 8 Bayer index matrix built by its recursion, each index k kept as 4k + 2.
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x) {
                uint32_t k = 0;
                for (uint32_t bit = 0; bit < 3; ++bit) {
                    const uint32_t xb = (x >> bit) & 1, yb = (y >> bit) & 1;
                    k |= ((xb ^ yb) << (2 * (2 - bit) + 1)) | (yb << (2 * (2 - bit)));
                }
                m[5 + 8 * y + x] = uint8_t(4 * k + 2);
            }
        return m;
    }();
    return matrix.data();
}

const uint32_t *KitTables::KCMYColorMap()
{
    // Every ink shares one dither matrix, so a colour amount no larger than black would print
    // entirely under the black dots. Cyan, magenta and yellow keep the CMY amounts (nothing taken
    // away, so tone follows the CMY map); black is added under the grey part of dark, near-neutral
    // colours only and fades out with saturation.
    static const auto map = [] {
        constexpr double kChromaFade = 64.0; // saturation (max - min) at which black is gone
        constexpr double kDarkFrom = 64.0;   // grey part below which black is not used
        constexpr double kDarkFull = 160.0;  // grey part from which the replacement is full
        std::array<uint32_t, kColorMapEntries> entries {};
        for (uint32_t r = 0; r <= 8; ++r)
            for (uint32_t g = 0; g <= 8; ++g)
                for (uint32_t b = 0; b <= 8; ++b) {
                    const uint32_t c = 255 - std::min<uint32_t>(255, 32 * r);
                    const uint32_t m = 255 - std::min<uint32_t>(255, 32 * g);
                    const uint32_t y = 255 - std::min<uint32_t>(255, 32 * b);
                    const uint32_t grey = std::min({ c, m, y });
                    const double chroma = double(std::max({ c, m, y }) - grey);
                    const double neutral = std::clamp(1.0 - chroma / kChromaFade, 0.0, 1.0);
                    const double dark = std::clamp((grey - kDarkFrom) / (kDarkFull - kDarkFrom), 0.0, 1.0);
                    const uint32_t k = uint32_t(std::lround(grey * neutral * dark));
                    entries[81 * r + 9 * g + b] = k | c << 8 | m << 16 | y << 24;
                }
        return entries;
    }();
    return map.data();
}

const uint32_t *KitTables::CMYColorMap()
{
    static const auto map = [] {
        std::array<uint32_t, kColorMapEntries> entries {};
        for (uint32_t r = 0; r <= 8; ++r)
            for (uint32_t g = 0; g <= 8; ++g)
                for (uint32_t b = 0; b <= 8; ++b) {
                    const uint32_t c = 255 - std::min<uint32_t>(255, 32 * r);
                    const uint32_t m = 255 - std::min<uint32_t>(255, 32 * g);
                    const uint32_t y = 255 - std::min<uint32_t>(255, 32 * b);
                    entries[81 * r + 9 * g + b] = c << 8 | m << 16 | y << 24;
                }
        return entries;
    }();
    return map.data();
}

namespace {

// The share of a cyan or magenta amount printed with the dark ink in the photo pair: light ink
// carries the pale tones, dark ink takes over as the amount grows.
uint32_t DarkShare(uint32_t amount)
{
    return amount <= 96 ? 0 : (amount - 96) * 255 / 159;
}

uint32_t LightShare(uint32_t amount)
{
    return amount <= 96 ? amount * 2 : 192 - (amount - 96) * 96 / 159;
}

template <bool Light> const uint32_t *PhotoMap()
{
    static const auto map = [] {
        std::array<uint32_t, KitTables::kColorMapEntries> entries {};
        const uint32_t *kcmy = KitTables::KCMYColorMap();
        for (size_t node = 0; node < KitTables::kColorMapEntries; ++node) {
            const uint32_t k = kcmy[node] & 0xFF;
            const uint32_t c = (kcmy[node] >> 8) & 0xFF;
            const uint32_t m = (kcmy[node] >> 16) & 0xFF;
            const uint32_t y = (kcmy[node] >> 24) & 0xFF;
            entries[node] = Light
                ? std::min<uint32_t>(255, LightShare(c)) << 8 | std::min<uint32_t>(255, LightShare(m)) << 16
                : k | DarkShare(c) << 8 | DarkShare(m) << 16 | y << 24;
        }
        return entries;
    }();
    return map.data();
}

} // namespace

const uint32_t *KitTables::PhotoColorMap()
{
    return PhotoMap<false>();
}

const uint32_t *KitTables::PhotoLightColorMap()
{
    return PhotoMap<true>();
}

} // namespace trak
