/*
 * Checks the static choice calls that write a picked value into a print info and hand back the
 * change as a from/to pair, or nothing when there is nothing to report. The tests look at the
 * returned change and at the print info separately, because one does not settle the other.
 */
#include "Sources/printconfig/KRPrintSettingValueChoice.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(KRPrintSettingValueChoiceTest, PageRangeStoresIndexesWithinTheDocument)
{
    auto info = GBPrintInfo::defaultEverydayProfilePrintInfo();
    info->setDocumentPageCount(10);
    // Pages 3 to 7 on screen are indexes 2..6.
    const auto change = KRPrintSettingValueChoice::choosePageRange(info.get(), { 2, 5 });
    ASSERT_TRUE(change);
    // No range had been chosen before, so the old value is an invalid QVariant and not an empty
    // range.
    EXPECT_FALSE(change->from.isValid());
    EXPECT_EQ(change->to.value<GBRange>(), (GBRange { 2, 5 }));
    EXPECT_EQ(info->selectedPageRange(), (GBRange { 2, 5 }));

    EXPECT_FALSE(KRPrintSettingValueChoice::choosePageRange(info.get(), {}));
    // Beyond the page count the print info keeps the last valid range.
    const auto refused = KRPrintSettingValueChoice::choosePageRange(info.get(), { 8, 5 });
    // Indexes 8..12 overrun a ten-page document, yet a change is still returned, so callers cannot
    // take a returned change as proof that the value was stored.
    ASSERT_TRUE(refused);
    EXPECT_EQ(info->selectedPageRange(), (GBRange { 2, 5 }));
}

TEST(KRPrintSettingValueChoiceTest, SameOrientationAgainReportsNothing)
{
    auto info = GBPrintInfo::defaultEverydayProfilePrintInfo();
    const quint64 current = info->printOrientation();
    EXPECT_FALSE(KRPrintSettingValueChoice::chooseOrientation(info.get(), current));
    // Picks a value that surely differs from the current one: 1 if that is 0, otherwise 0.
    const quint64 other = current == 0 ? 1 : 0;
    const auto change = KRPrintSettingValueChoice::chooseOrientation(info.get(), other);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->from.toULongLong(), current);
    EXPECT_EQ(change->to.toULongLong(), other);
}

TEST(KRPrintSettingValueChoiceTest, OnlyThePageRangeScreenWaitsForPaperOrOrientation)
{
    EXPECT_EQ(KRPrintSettingValueChoice::settingsRequiringAttributesUpdate("selectedPageRange"),
        (QSet<QString> { "orientation", "paper-option" }));
    EXPECT_TRUE(KRPrintSettingValueChoice::settingsRequiringAttributesUpdate("paper-option").isEmpty());
}

} // namespace
