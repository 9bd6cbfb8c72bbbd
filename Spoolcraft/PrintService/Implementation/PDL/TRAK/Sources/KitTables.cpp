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

} // namespace trak
