/*
 * Checks that the empty constraint set is one shared object that offers no values for the listed
 * settings and stores no value set.
 */
#include "GBPrintSettingsConstrains.h"

#include <gtest/gtest.h>

TEST(GBPrintSettingsConstrains, EmptySetIsSharedAndConstrainsNothing)
{
    const auto empty = GBPrintSettingsConstrains::emptyConstrains();
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty, GBPrintSettingsConstrains::emptyConstrains());
    EXPECT_TRUE(empty->isEmpty());
    // A value set kept here would show up for every other holder of the shared object.
    empty->setCurrentValueSet({ { "media", "photo-paper" } });
    EXPECT_FALSE(empty->currentValueSet());
    for (const char *setting : { "media", "quality", "colorMode", "duplex-mode", "selectedTray", "paperSource" })
        EXPECT_TRUE(empty->availableValuesForSetting(setting).isEmpty()) << setting;
}
