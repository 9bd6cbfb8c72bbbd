// The add-printer screens as the printers lists and the printer search table meet them.

#include "PrintersFixture.h"

#include "Sources/printers/KRAddPrinterController.h"
#include "Sources/printers/KRAllPrintersListGuidanceViewController.h"
#include "Sources/printers/KRPrintersListScreenFactories.h"
#include "Sources/ui/KRNavigationController.h"
#include "tests/support/MainQueue.h"

using namespace printerstest;

namespace {

// Checks that the add-printer screens are registered with the printers lists and that the add
// screen searches the known cloud printers. The shared factories must return the two concrete
// controller types. After that, two printers of different kinds are put into the manager and texts
// are typed into the address field, which shows or hides the search results. The screen gets a
// plain pointer to the fixture's manager, so the test takes the screen down and flushes the main
// queue before the fixture goes.
class KRAddPrinterScreensRegistrationTest : public PrintersUITest
{
protected:
    GBPrintersManager manager;
};

TEST_F(KRAddPrinterScreensRegistrationTest, ListsOpenTheseScreensAndTheAddScreenSearchesKnownCloudPrinters)
{
    auto &factories = KRPrintersListScreenFactories::shared();
    ASSERT_TRUE(factories.makeAddPrinterController);
    ASSERT_TRUE(factories.makeNoPrintersGuidance);
    EXPECT_TRUE(std::dynamic_pointer_cast<KRAddPrinterController>(factories.makeAddPrinterController()));
    EXPECT_TRUE(dynamic_cast<KRAllPrintersListGuidanceViewController *>(factories.makeNoPrintersGuidance().get()));

    printer("FD", { "cloud" });
    printer("LOCAL", { "wifi" });
    const GBPrinter::Ptr front = manager.registerPrintService(services["FD"]);
    manager.registerPrintService(services["LOCAL"]);
    ASSERT_TRUE(front);

    auto root = std::make_shared<KRViewController>();
    window->setRootViewController(root);
    auto screen = std::make_shared<KRAddPrinterController>(&manager);
    root->presentViewController(std::make_shared<KRNavigationController>(screen), false);
    settle();
    platform::ui::TextField *field = screen->printerAddressTextField();
    struct Case
    {
        const char *typed;
        bool shown;
    };
    // Only available cloud printers are offered, by their names.
    for (const Case &check : { Case { "office", true }, Case { "local", false }, Case { "fd off", true } }) {
        SCOPED_TRACE(check.typed);
        // The delegate is asked before the text is set, in the order a text field does it. The
        // range spans the whole old text, so each case replaces the one before.
        screen->textFieldShouldChangeCharacters(field, 0, int(field->text().size()), QString::fromLatin1(check.typed));
        field->setText(QString::fromLatin1(check.typed));
        EXPECT_EQ(screen->isSearchResultsShown(), check.shown);
    }
    ASSERT_TRUE(screen->searchViewController());
    // The last case left its results showing, and the Wi-Fi printer must not be counted among
    // them.
    EXPECT_EQ(screen->searchViewController()->numberOfSearchResults(), 1);
    root->dismissViewControllerAnimated(false);
    settle();
    // The search table goes on the next turn of the main queue: let it go while the manager lives.
    window->setRootViewController(nullptr);
    // These locals own the controllers too. If they were still held, the flush below could not
    // release the screen.
    root.reset();
    screen.reset();
    testsupport::flushMainQueue();
}

} // namespace
