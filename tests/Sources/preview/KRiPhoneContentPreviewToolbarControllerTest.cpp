/*
 * Checks a toolbar with a print button and a printer button: when printing is enabled, which
 * delegate callback each button sends, and where its view lands in a host. The fixture resets
 * shared printer state before each test, since the printers here come from static factories. The
 * first test is a table that builds a fresh toolbar for each case; the second drives one toolbar
 * through title, taps and placement in that order.
 */
#include "Sources/preview/KRiPhoneContentPreviewToolbarController.h"

#include "tests/Spoolcraft/PrintService/core/PrintServiceFakes.h"

#include "Sources/printers/KRPrinterSelectionButton.h"
#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "Spoolcraft/PrintService/core/KRPrinterStateSaver.h"
#include "platform/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

namespace {

class RecordingToolbarDelegate : public KRContentPreviewToolbarControllerDelegate
{
public:
    QStringList calls;
    void contentPreviewToolbarControllerRequiresPrint(KRContentPreviewToolbarController *) override
    {
        calls << "print";
    }
    void contentPreviewToolbarControllerRequiresPrinterSelection(KRContentPreviewToolbarController *) override
    {
        calls << "select";
    }
};

class KRiPhoneContentPreviewToolbarControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both calls go through static members, so what one test leaves there would otherwise
        // reach the next.
        KRPrinterStateSaver::defaultPrinterStateSaver().reset();
        GBPrinter::resetData();
    }
};

} // namespace

TEST_F(KRiPhoneContentPreviewToolbarControllerTest, PrintIsEnabledOnlyForAnAvailablePrinterWithPrintingEnabled)
{
    const auto available = GBPrinter::printerWithPrintService(rasterService("SN1", true));
    const auto unavailable = GBPrinter::printerWithPrintService(rasterService("SN2", false));
    struct Case
    {
        const char *what;
        GBPrinter::Ptr printer;
        bool printEnabled;
        bool buttonEnabled;
    };
    // The button needs both conditions: an available printer with printing off gives false, and so
    // does printing on with an unavailable printer or none.
    const QList<Case> cases = {
        { "available, enabled", available, true, true },
        { "available, disabled", available, false, false },
        { "unavailable, enabled", unavailable, true, false },
        { "none, enabled", nullptr, true, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto toolbar = std::make_shared<KRiPhoneContentPreviewToolbarController>();
        toolbar->setPrintEnabled(c.printEnabled);
        toolbar->updateWithPrinter(c.printer);
        EXPECT_EQ(toolbar->printButton()->isEnabled(), c.buttonEnabled);
        if (!c.printer) {
            EXPECT_EQ(toolbar->selectPrinterButton()->humanReadableNameLabel()->text(),
                platform::localizedString("cNoPrinterFound"));
        }
    }
}

TEST_F(KRiPhoneContentPreviewToolbarControllerTest, ButtonsTellTheDelegateAndTheBandSitsAtTheBottom)
{
    auto toolbar = std::make_shared<KRiPhoneContentPreviewToolbarController>();
    // A title set before the view loads reaches the button.
    toolbar->setPrintButtonTitle("Print 2");
    toolbar->view();
    EXPECT_EQ(toolbar->printButton()->titleForState(platform::ui::Control::Normal), "Print 2");

    // Without a delegate the buttons do nothing.
    toolbar->printButton()->sendActionsForControlEvents(platform::ui::Control::TouchUpInside);
    RecordingToolbarDelegate delegate;
    toolbar->setDelegate(&delegate);
    toolbar->selectPrinterButton()->sendActionsForControlEvents(platform::ui::Control::TouchUpInside);
    toolbar->printButton()->sendActionsForControlEvents(platform::ui::Control::TouchUpInside);
    // The exact list shows that each button reaches its own callback and that the print tap sent
    // before setDelegate() was not kept for later.
    EXPECT_EQ(delegate.calls, QStringList({ "select", "print" }));

    platform::ui::View host(QRectF(0, 0, 320, 480));
    toolbar->showInView(&host);
    // A band 132 high on a 480 high host starts at 480 - 132 = 348 and takes the full width of
    // 320.
    EXPECT_EQ(toolbar->view()->frame(), QRectF(0, 348, 320, 132));
    host.setFrame(QRectF(0, 0, 320, 600));
    toolbar->showInView(&host);
    EXPECT_EQ(toolbar->view()->superview(), &host);
    EXPECT_EQ(toolbar->separatorView()->frame().height(), 2);
    // host is declared after toolbar and so is destroyed first; the view leaves it while both
    // still exist.
    toolbar->view()->removeFromSuperview();
}
