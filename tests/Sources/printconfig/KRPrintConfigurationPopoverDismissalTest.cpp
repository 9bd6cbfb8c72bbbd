/*
 * Checks the rule for closing a popover by touch: the point must lie outside the popover and
 * outside the passthrough areas, and the popover must not be ignoring touches.
 */
#include "Sources/printconfig/KRPrintConfigurationPopoverDismissal.h"

#include <gtest/gtest.h>

namespace {

TEST(KRPrintConfigurationPopoverDismissalTest, OnlyOutsideTouchesCloseAPopoverThatListens)
{
    using KRPrintConfigurationPopoverDismissal::shouldAutoDismiss;
    const QRectF popover(100, 100, 200, 50);
    const QList<QRectF> passthrough { QRectF(0, 400, 320, 44) };
    struct TouchCase
    {
        QPointF touch;
        bool ignoresTouches;
        bool dismisses;
    };
    const QList<TouchCase> cases = {
        { { 150, 120 }, false, false }, // inside the popover
        { { 10, 410 }, false, false }, // on a passthrough view
        { { 10, 10 }, false, true },
        { { 10, 10 }, true, false },
    };
    // The last two cases share one outside point, so ignoresTouches alone makes the difference.
    for (const TouchCase &c : cases)
        EXPECT_EQ(shouldAutoDismiss(c.touch, popover, passthrough, c.ignoresTouches), c.dismisses);
}

} // namespace
