/*
 * Installs the user interface hooks of the cloud printer provider and calls them through the
 * shared bindings, as the core would.
 */
#include "UIFixture.h"

#include "Sources/ui/KRCloudPrinterProviderUI.h"

#include "Spoolcraft/PrintService/core/KRPrinterCPServiceProviderBinding.h"

#include "platform/Application.h"
#include "platform/ui/AlertView.h"

using KRCloudPrinterProviderUITest = KRUITest;

TEST_F(KRCloudPrinterProviderUITest, providesTheOverlayAndAnAlertThatLeavesWithTheApplication)
{
    KRCloudPrinterProviderUI::install();
    auto &bindings = KRPrinterCPServiceProviderBindings::shared();
    ASSERT_TRUE(bindings.makeActivityViewController);
    ASSERT_TRUE(bindings.showDismissableAlert);

    auto overlay = bindings.makeActivityViewController();
    // The window may already hold other views, so the overlay is found by the change in their
    // number: one more after show(), the old number after dismiss().
    const auto before = window->subviews().size();
    overlay->setMessage(QStringLiteral("Resolving"));
    overlay->setProcessing(true);
    overlay->show();
    EXPECT_EQ(window->subviews().size(), before + 1);
    overlay->dismiss();
    EXPECT_EQ(window->subviews().size(), before);

    bindings.showDismissableAlert(QStringLiteral("Oops"), QStringLiteral("Not subscribed"), QStringLiteral("Dismiss"));
    auto alerts = platform::ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), QStringLiteral("Oops"));
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(alerts[0]->cancelButtonIndex()), QStringLiteral("Dismiss"));
    // The signal is emitted by hand to stand for the application leaving the screen. Nobody
    // presses a button, so the alert has to close itself.
    emit platform::Application::shared()->didEnterBackground();
    EXPECT_TRUE(platform::ui::AlertView::visibleAlerts().empty());
}
