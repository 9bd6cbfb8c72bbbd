/*
 * Checks the popover's size: on a phone, content wider than the available width is cut to it and
 * grows from 40 to 50 high, while a tablet keeps the full width.
 */
#include "Sources/printconfig/KRPrintConfigurationTabBarPopoverSize.h"

#include <gtest/gtest.h>

namespace {

TEST(KRPrintConfigurationTabBarPopoverSizeTest, PhoneFallsBackToTheAvailableWidth)
{
    using KRPrintConfigurationTabBarPopoverSize::hintContentSize;
    EXPECT_EQ(hintContentSize(300, 300, false), QSizeF(300, 40));
    EXPECT_EQ(hintContentSize(301, 300, false), QSizeF(300, 50));
    EXPECT_EQ(hintContentSize(900, 700, true), QSizeF(900, 40));
}

} // namespace
