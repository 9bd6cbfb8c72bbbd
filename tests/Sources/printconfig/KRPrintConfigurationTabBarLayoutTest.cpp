/*
 * Checks the tab bar's width arithmetic on plain items, without views. The layout call changes the
 * items in place: width holds the size given to an item, and frame its place on the bar.
 */
#include "Sources/printconfig/KRPrintConfigurationTabBarLayout.h"

#include <gtest/gtest.h>

namespace {

using namespace KRPrintConfigurationTabBarLayout;

Item tabItem(Kind kind, qreal frameWidth, qreal fitWidth = 0)
{
    Item item;
    item.kind = kind;
    item.frameWidth = frameWidth;
    item.fitWidth = fitWidth;
    return item;
}

TEST(KRPrintConfigurationTabBarLayoutTest, FourSettingItemsOn600PointsAreCappedAt150)
{
    for (const bool constrain : { true, false }) {
        QList<Item> items;
        // Each item would like 200 points, but the cap is 600 / 4 = 150. Without it the items keep
        // 200, although 800 points exceed the bar.
        for (int i = 0; i < 4; ++i)
            items << tabItem(Kind::Setting, 100, 200);
        layout(items, QRectF(0, 0, 600, 40), 600, constrain);
        for (const Item &item : items)
            EXPECT_EQ(item.width, constrain ? 150 : 200);
    }
}

TEST(KRPrintConfigurationTabBarLayoutTest, DoneWiderThanTheMarginZeroesTheFixedSpace)
{
    QList<Item> items { tabItem(Kind::FixedSpace, 80), tabItem(Kind::Flexible, 0), tabItem(Kind::Setting, 200, 200),
        tabItem(Kind::Flexible, 0), tabItem(Kind::Done, 80) };
    // The 200-point setting leaves 50 points on either side, less than the 80 of the Done item.
    layout(items, QRectF(0, 0, 300, 40), 300, false);
    EXPECT_EQ(items[0].width, 0);
    // The Done item keeps its place by the shift.
    EXPECT_EQ(items[4].frame.x(), 360);

    QList<Item> roomy { tabItem(Kind::FixedSpace, 80), tabItem(Kind::Flexible, 0), tabItem(Kind::Setting, 100, 100),
        tabItem(Kind::Flexible, 0), tabItem(Kind::Done, 80) };
    layout(roomy, QRectF(0, 0, 600, 40), 600, false);
    EXPECT_EQ(roomy[0].width, 80);
    // The bar has 600 - 80 - 100 - 80 = 340 points left, shared by two flexible spaces.
    EXPECT_EQ(roomy[1].frame.width(), 170);
}

TEST(KRPrintConfigurationTabBarLayoutTest, OverflowNarrowsOnlyWideSettingItemsAndFreeWidthIsNeverNegative)
{
    QList<Item> items { tabItem(Kind::Flexible, 0), tabItem(Kind::Setting, 200, 200), tabItem(Kind::Other, 50),
        tabItem(Kind::Setting, 200, 200), tabItem(Kind::Flexible, 0) };
    layout(items, QRectF(0, 0, 300, 40), 300, false);
    // Core 450 on a 300-point bar: both setting items wider than 100 lose 75.
    EXPECT_EQ(items[1].frame.width(), 125);
    EXPECT_EQ(items[2].frame.width(), 50);
    EXPECT_EQ(items[3].frame.width(), 125);
    // The first setting item starts at 0, so this one follows at 125 + 50.
    EXPECT_EQ(items[3].frame.x(), 175);
    EXPECT_EQ(items[0].frame.width(), 0);
    EXPECT_EQ(items[4].frame.width(), 0);
}

TEST(KRPrintConfigurationTabBarLayoutTest, NothingForAnEmptyBar)
{
    QList<Item> items { tabItem(Kind::Setting, 100, 100) };
    layout(items, QRectF(0, 0, 0, 40), 0, true);
    // With no bar width, even an item that would fit in 100 points gets nothing.
    EXPECT_EQ(items[0].width, 0);
}

} // namespace
