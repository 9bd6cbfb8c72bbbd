/*
 * Plays the reset dialog through real alert, window and view classes, with manual time and
 * immediate animations. A loop shows the alert twice and taps a different button each time,
 * counting how often the passed action ran. After that the activity box is shown, looked up in the
 * window and dismissed, and the reload callback given to the constructor is counted.
 */
#include "KRResetAppDataAlertUI.h"

#include "Sources/ui/KRActivityViewController.h"
#include "Sources/ui/KRAlertController.h"

#include "platform/Scheduler.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

TEST(KRResetAppDataAlertUITest, confirmsWithAnAlertAndShowsTheResultInTheActivityBox)
{
    platform::ScopedManualScheduler clock;
    platform::ui::ScopedAnimationMode mode { platform::ui::Animation::Mode::Immediate };
    platform::ui::Window window;
    // showActivity takes no window argument, yet the box is expected as a direct child of this
    // one, so it becomes key first.
    window.makeKeyAndVisible();
    int reloads = 0;
    int resets = 0;
    KRResetAppDataAlertUI ui([&] { ++reloads; });

    // Choice 0 is Cancel and choice 1 is Reset, so resets ends at 0 + 1 = 1.
    for (int choice : { 0, 1 }) {
        ui.showAlert("Reset", "Sure?", "Cancel", "Reset", [&] { ++resets; });
        auto alerts = platform::ui::AlertView::visibleAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), QStringLiteral("Cancel"));
        EXPECT_EQ(alerts[0]->buttonTitleAtIndex(1), QStringLiteral("Reset"));
        EXPECT_TRUE(KRAlertController::hasActiveAlerts());
        alerts[0]->tapButton(choice);
        EXPECT_FALSE(KRAlertController::hasActiveAlerts());
    }
    EXPECT_EQ(resets, 1) << "cancel does nothing";

    ui.showActivity("Your data has been reset", QString());
    ASSERT_NE(ui.activity(), nullptr);
    platform::ui::View *box = ui.activity()->view();
    EXPECT_EQ(box->superview(), &window);
    EXPECT_EQ(ui.activity()->titleLabel()->text(), QStringLiteral("Your data has been reset"));
    ui.dismissActivity();
    EXPECT_EQ(ui.activity(), nullptr);
    ui.notifyDelegateNeedsReload();
    EXPECT_EQ(reloads, 1);
}
