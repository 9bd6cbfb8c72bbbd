/*
 * Checks that the cloud print parts can be reached through hooks of the core and the printers
 * screens. The test registers nothing itself: it asks the bindings, the controller, the browsing
 * manager and the browser factory, and expects them to be filled already.
 */
#include "GBCPPrintService.h"
#include "GBCPWhiteListServiceBrowser.h"

// The controller's header needs its label type complete.
#include "platform/ui/Label.h"

#include "Sources/printers/KRAddPrinterController.h"
#include "Spoolcraft/PrintService/core/GBPrinterKinds.h"
#include "Spoolcraft/PrintService/core/KRPrintServicesAccountManagerBinding.h"
#include "Spoolcraft/PrintService/core/KRPrintServicesBrowsingManager.h"
#include "Spoolcraft/PrintService/core/KRPrinterCPServiceProviderBinding.h"
#include "Spoolcraft/PrintService/core/KRServiceBrowserFactory.h"

#include <gtest/gtest.h>

// What the library installs at load into the interfaces the earlier subsystems declared.
TEST(KRCloudPrintRegistrationTest, TheCoreAndThePrintersScreensReachTheCloudPrinters)
{
    EXPECT_NE(KRPrintServicesAccountManagerBinding::defaultManager(), nullptr);

    const auto &make = KRPrinterCPServiceProviderBindings::shared().makeCloudPrintService;
    // The function is called on the next line, so an empty one has to end the test here.
    ASSERT_TRUE(make);
    // The cast gives null both for a missing service and for one of another class, so one
    // assertion covers both.
    const auto byID = std::dynamic_pointer_cast<GBCPPrintService>(make("P42", true));
    ASSERT_NE(byID, nullptr);
    EXPECT_EQ(byID->orvioerID(), "P42");
    EXPECT_TRUE(byID->isAddedManually());
    EXPECT_EQ(GBPrinterKinds::cloudPrinterID(*byID), "P42");

    const auto factory = KRAddPrinterController::cloudPrintServiceFactory();
    ASSERT_TRUE(factory);
    const auto byEmail = std::dynamic_pointer_cast<GBCPPrintService>(factory("desk@print.example", true));
    ASSERT_NE(byEmail, nullptr);
    EXPECT_EQ(GBPrinterKinds::cloudPrintServiceEmail(*byEmail), "desk@print.example");
    // A null address yields null instead of a service without an address.
    EXPECT_EQ(factory(QString(), true), nullptr);

    const auto &browsing = KRPrintServicesBrowsingManager::operations();
    EXPECT_TRUE(browsing.resolveFavoritePrintServicesWithType);
    EXPECT_TRUE(browsing.removeFavoritePrintServicesWithType);

    const auto browsers = KRServiceBrowserFactory::serviceBrowsersForServiceClass("GBPrintService");
    // Other browsers may serve this class too, so one match is enough.
    EXPECT_TRUE(std::any_of(browsers.begin(), browsers.end(),
        [](const auto &browser) { return browser->isKindOfClass("GBCPWhiteListServiceBrowser"); }));
}
