/*
 * Checks the two gray maps and the default level table against known entries. The maps are cubes
 * of nine steps per colour; beyond the spot values, a walk over the whole cube proves that more
 * light does not add black.
 */
#include "KitTables.h"

#include <gtest/gtest.h>

namespace {

// Red is the slowest index and blue the fastest, each from 0 to 8: (8, 0, 0) is entry 648 and
// white, (8, 8, 8), the last, 728.
uint32_t Black(const uint32_t *map, int r, int g, int b)
{
    return map[81 * r + 9 * g + b];
}

struct MapCase
{
    const char *name;
    const uint32_t *map;
    uint32_t diagonal[9];
    uint32_t red, green, blue, cyan, magenta, yellow;
};

TEST(KitTablesTest, GrayMapsPrintWithBlackAloneAndNeverDarkenWithLight)
{
    const MapCase cases[] = {
        { "gray", trak::KitTables::GrayMap(), { 226, 132, 112, 82, 61, 45, 27, 11, 0 }, 58, 11, 90, 9, 49, 6 },
        { "gray600", trak::KitTables::GrayMap600(), { 255, 149, 108, 80, 59, 42, 28, 14, 0 }, 95, 47, 154, 33, 73, 12 },
    };
    for (const MapCase &c : cases) {
        SCOPED_TRACE(c.name);
        for (int k = 0; k <= 8; ++k)
            EXPECT_EQ(Black(c.map, k, k, k), c.diagonal[k]);
        EXPECT_EQ(Black(c.map, 8, 0, 0), c.red);
        EXPECT_EQ(Black(c.map, 0, 8, 0), c.green);
        EXPECT_EQ(Black(c.map, 0, 0, 8), c.blue);
        EXPECT_EQ(Black(c.map, 0, 8, 8), c.cyan);
        EXPECT_EQ(Black(c.map, 8, 0, 8), c.magenta);
        EXPECT_EQ(Black(c.map, 8, 8, 0), c.yellow);
        for (int r = 0; r <= 8; ++r) {
            for (int g = 0; g <= 8; ++g) {
                for (int b = 0; b <= 8; ++b) {
                    const uint32_t entry = c.map[81 * r + 9 * g + b];
                    // The ink sits in the low byte alone, so comparing whole entries compares
                    // black.
                    EXPECT_EQ(entry & 0xFFFFFF00u, 0u);
                    // Comparing direct neighbours is enough, as the order carries along each axis;
                    // the bound keeps the index inside the cube.
                    if (r < 8) {
                        EXPECT_LE(Black(c.map, r + 1, g, b), entry);
                    }
                    if (g < 8) {
                        EXPECT_LE(Black(c.map, r, g + 1, b), entry);
                    }
                    if (b < 8) {
                        EXPECT_LE(Black(c.map, r, g, b + 1), entry);
                    }
                }
            }
        }
    }
}

TEST(KitTablesTest, DefaultLevelTableFollowsTheValue)
{
    const uint32_t *table = trak::KitTables::DefaultLevelTable();
    EXPECT_EQ(table[0], 0u);
    EXPECT_EQ(table[1], 0u);
    EXPECT_EQ(table[2], 2u << 8);
    EXPECT_EQ(table[128], 128u << 8);
    EXPECT_EQ(table[254], 254u << 8);
    // The level sits in the second byte. The odd values tested take the even level below: 1 gives
    // 0 and 255 gives 254.
    EXPECT_EQ(table[255], 254u << 8);
}

} // namespace
