#include "ColorMatcher.h"
#include "FakeSystemServices.h"
#include "Halftoner_Open.h"
#include "KitTables.h"
#include "PrintMode.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdlib>
#include <vector>

using namespace traktest;

namespace {

// A map whose every entry is distinct: black = 81r + 9g + b (mod 256), the others fixed offsets.
std::array<uint32_t, 729> IndexMap()
{
    std::array<uint32_t, 729> map {};
    for (uint32_t i = 0; i < 729; ++i)
        map[i] = (i & 0xFF) | ((i * 3) & 0xFF) << 8 | ((255 - i % 256) << 16) | ((i / 3) & 0xFF) << 24;
    return map;
}

std::array<uint8_t, 4> Match(trak::ColorMatcher &matcher, const uint32_t *map, uint8_t r, uint8_t g, uint8_t b)
{
    std::array<uint8_t, 4> ink {};
    matcher.MatchRow(map, r, g, b, ink.data());
    return ink;
}

std::array<uint8_t, 4> Entry(uint32_t value)
{
    return { uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24) };
}

} // namespace

TEST(ColorMatcherTest, LatticeCornersAndInterpolation)
{
    FakeSystemServices services;
    const auto map = IndexMap();
    const uint32_t *maps[3] = { map.data(), nullptr, nullptr };
    trak::ColorMatcher_Open matcher(services, maps, 4, 4);
    EXPECT_EQ(Match(matcher, map.data(), 0, 0, 0), Entry(map[0]));
    // 255 lies in cell 7 with fraction 31: 31/32 of the way to node 8, floor division.
    // Along one axis only, to keep the arithmetic visible: red 255, green and blue 0.
    const auto red = Match(matcher, map.data(), 255, 0, 0);
    const auto r7 = Entry(map[81 * 7]), r8 = Entry(map[81 * 8]);
    for (int ink = 0; ink < 4; ++ink) {
        const int expected = r7[ink] + ((int(r8[ink]) - int(r7[ink])) * 31 >> 5);
        EXPECT_EQ(red[ink], uint8_t(expected)) << ink;
    }
    EXPECT_EQ(Match(matcher, map.data(), 64, 96, 128), Entry(map[81 * 2 + 9 * 3 + 4]));
}

TEST(ColorMatcherTest, RowsBecomePlanesWithOneLookupPerRunOfEqualPixels)
{
    FakeSystemServices services;
    const uint32_t *maps[3] = { trak::KitTables::KCMYColorMap(), nullptr, nullptr };
    struct Case
    {
        uint32_t inks;
        uint32_t planes;
    } cases[] = { { 4, 4 }, { 3, 3 }, { 1, 1 } };
    for (const Case &c : cases) {
        trak::ColorMatcher_Open matcher(services, maps, c.inks, 5);
        // Five dark blue pixels on a lattice node, where black and cyan differ.
        std::vector<uint8_t> rgb;
        for (int x = 0; x < 5; ++x)
            rgb.insert(rgb.end(), { 0, 0, 32 });
        const std::array<uint8_t, 4> node = Entry(maps[0][1]);
        ASSERT_NE(node[0], node[1]);
        trak::RowPlanes input;
        input.row[0] = rgb.data();
        input.size[0] = 15;
        ASSERT_TRUE(matcher.Process(&input));
        EXPECT_EQ(matcher.LookupCount(), 1u);
        EXPECT_EQ(matcher.OutputRowWidth(0), c.inks * 5);
        const uint8_t *out = matcher.TakeOutputRow(0);
        ASSERT_NE(out, nullptr);
        if (c.inks == 3) // cyan, magenta and yellow only: no black plane
            EXPECT_EQ(out[0], node[1]);
        else
            EXPECT_EQ(out[0], node[0]);
        EXPECT_EQ(matcher.TakeOutputRow(0), nullptr);
        EXPECT_FALSE(matcher.Process(nullptr));
    }
}

TEST(ColorMatcherTest, GrayMapPrintsEachNodeAsItsNeutral)
{
    FakeSystemServices services;
    const uint32_t *colour = trak::KitTables::KCMYColorMap();
    const uint32_t *maps[3] = { colour, nullptr, nullptr };
    trak::ColorMatcher_Open matcher(services, maps, 4, 1);
    std::vector<uint32_t> gray(729);
    EXPECT_EQ(trak::ColorMatcher::MakeGrayMap(matcher, colour, gray.data()), 0);
    auto packed = [&](uint8_t v) {
        uint8_t ink[4];
        matcher.MatchRow(colour, v, v, v, ink);
        return uint32_t(ink[0]) | uint32_t(ink[1]) << 8 | uint32_t(ink[2]) << 16 | uint32_t(ink[3]) << 24;
    };
    EXPECT_EQ(gray[728], packed(255));
    EXPECT_EQ(gray[0], packed(0));
    // Pure red node (8, 0, 0): gray (30 x 255 + 50) / 100 = 77.
    EXPECT_EQ(gray[81 * 8], packed(77));
    // Nodes of the same lightness print alike: green (8 x 59 x 255 / 100) and its neutral.
    EXPECT_EQ(gray[9 * 8], packed(150));
}

TEST(ColorMatcherTest, KcmyMapKeepsHueOutsideTheBlackDots)
{
    // One-bit KCMY through the matcher and the dither over an 8 x 8 block: all inks share the
    // matrix, so colour shows only where it reaches past the black dots.
    FakeSystemServices services;
    const uint32_t *maps[3] = { trak::KitTables::KCMYColorMap(), nullptr, nullptr };
    trak::PrintMode mode;
    mode.m_inkCount = 4;
    const int32_t single[6] = { 1, 1, 1, 1, 1, 1 };
    struct Case
    {
        uint8_t r, g, b;
        bool neutral;
    } cases[] = {
        { 128, 64, 32, false }, { 128, 0, 0, false }, { 0, 96, 0, false }, { 64, 64, 128, false },
        { 64, 64, 64, true },
    };
    for (const Case &c : cases) {
        trak::ColorMatcher_Open matcher(services, maps, 4, 8);
        trak::Halftoner_Open halftoner(services, mode, 8, single, 1, 1);
        std::vector<uint8_t> rgb;
        for (int x = 0; x < 8; ++x)
            rgb.insert(rgb.end(), { c.r, c.g, c.b });
        int black = 0, colourOnly = 0;
        for (int y = 0; y < 8; ++y) {
            trak::RowPlanes input;
            input.row[0] = rgb.data();
            input.size[0] = uint32_t(rgb.size());
            ASSERT_TRUE(matcher.Process(&input));
            trak::RowPlanes planes;
            planes.row[0] = matcher.TakeOutputRow(0);
            planes.size[0] = 32;
            ASSERT_TRUE(halftoner.Process(&planes));
            uint8_t ink[4] = {};
            for (int i = 0; i < 4; ++i) {
                const uint8_t *row = halftoner.TakeOutputRow(0);
                ASSERT_NE(row, nullptr);
                ink[i] = row[0];
            }
            const uint8_t cmy = ink[1] | ink[2] | ink[3];
            black += std::popcount(ink[0]);
            colourOnly += std::popcount(uint8_t(cmy & ~ink[0]));
        }
        const std::string name = std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
        if (c.neutral) {
            EXPECT_GE(black, 40) << name;
            EXPECT_LE(colourOnly, 4) << name;
        } else {
            EXPECT_GE(colourOnly, 8) << name; // at least an eighth of the block shows the hue
        }
    }
}

namespace {

// Dots of any ink over an 8 x 8 block of one colour, through the matcher and the dither of a
// one-bit, four-ink mode.
int ColorMatcherTestInkedDots(const uint32_t *map, uint8_t r, uint8_t g, uint8_t b)
{
    FakeSystemServices services;
    const uint32_t *maps[3] = { map, nullptr, nullptr };
    trak::PrintMode mode;
    mode.m_inkCount = 4;
    const int32_t single[6] = { 1, 1, 1, 1, 1, 1 };
    trak::ColorMatcher_Open matcher(services, maps, 4, 8);
    trak::Halftoner_Open halftoner(services, mode, 8, single, 1, 1);
    std::vector<uint8_t> rgb;
    for (int x = 0; x < 8; ++x)
        rgb.insert(rgb.end(), { r, g, b });
    int dots = 0;
    for (int y = 0; y < 8; ++y) {
        trak::RowPlanes input;
        input.row[0] = rgb.data();
        input.size[0] = uint32_t(rgb.size());
        if (!matcher.Process(&input))
            return -1;
        trak::RowPlanes planes;
        planes.row[0] = matcher.TakeOutputRow(0);
        planes.size[0] = 32;
        if (!halftoner.Process(&planes))
            return -1;
        uint8_t any = 0;
        for (int i = 0; i < 4; ++i) {
            const uint8_t *row = halftoner.TakeOutputRow(0);
            if (!row)
                return -1;
            any |= row[0];
        }
        dots += std::popcount(any);
    }
    return dots;
}

} // namespace

TEST(ColorMatcherTest, KcmyMapGreyRampDarkensSteadilyLikeTheCmyMap)
{
    // Black is added under the colour inks, never in place of them: a grey ramp keeps the CMY
    // map's tone and gets darker at every step.
    int lighter = -1;
    for (int level = 255; level >= 0; level -= 16) {
        const uint8_t v = uint8_t(level);
        const int kcmy = ColorMatcherTestInkedDots(trak::KitTables::KCMYColorMap(), v, v, v);
        const int cmy = ColorMatcherTestInkedDots(trak::KitTables::CMYColorMap(), v, v, v);
        ASSERT_GE(kcmy, 0) << level;
        ASSERT_GE(cmy, 0) << level;
        EXPECT_LE(std::abs(kcmy - cmy), 2) << level << ": " << kcmy << " vs " << cmy;
        EXPECT_GE(kcmy, lighter) << level;
        if (level < 255 && level % 32 == 15) {
            EXPECT_GT(kcmy, lighter) << level;
        }
        lighter = kcmy;
    }
    // Mid grey covers half the block.
    EXPECT_NEAR(ColorMatcherTestInkedDots(trak::KitTables::KCMYColorMap(), 128, 128, 128), 32, 2);
}
