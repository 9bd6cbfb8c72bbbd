/*
 * Puts the iPad toolbar with its real printer info button in a window and follows it from a
 * printer update, through synthesized taps, to the delegate's log. The fixture swaps the
 * process-wide button maker before a toolbar exists and puts the saved one back afterwards.
 * Printer data and saved printer state are cleared first, so the one printer the test makes is not
 * mixed with earlier ones.
 */
#include "tests/Sources/ui/UIFixture.h"
#include "tests/Spoolcraft/PrintService/core/PrintServiceFakes.h"

#include "Sources/preview/KRiPadContentPreviewPrinterInfoButton.h"
#include "Sources/preview/KRiPadContentPreviewToolbarController.h"
#include "Sources/printers/KRWiFiPrinterInfoView.h"
#include "Spoolcraft/PrintService/core/KRPrinterStateSaver.h"
#include "platform/ui/Label.h"

#include "ui/InputSynthesis.h"

namespace {

class PreviewInfoButtonRequests : public KRContentPreviewToolbarControllerDelegate
{
public:
    // Both requests go into one list, so a check covers their order as well as their number.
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

class KRiPadContentPreviewPrinterInfoButtonTest : public KRUITest
{
protected:
    void SetUp() override
    {
        KRUITest::SetUp();
        KRPrinterStateSaver::defaultPrinterStateSaver().reset();
        GBPrinter::resetData();
        platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
        platform::Device::current().setMainScreen(QSizeF(768, 1024), 2);
        // The window is given no frame, so the device and screen are set up before it is made. The
        // test places the toolbar by the same 768 by 1024.
        window = std::make_unique<platform::ui::Window>();
        window->makeKeyAndVisible();
        KRiPadContentPreviewPrinterButton::setMaker([] { return new KRiPadContentPreviewPrinterInfoButton; });
    }
    void TearDown() override
    {
        KRiPadContentPreviewPrinterButton::setMaker(installedMaker);
        KRUITest::TearDown();
    }

    // Read while the fixture is constructed, which is before SetUp replaces the maker.
    const KRiPadContentPreviewPrinterButton::Maker installedMaker = KRiPadContentPreviewPrinterButton::maker();
};

} // namespace

TEST_F(KRiPadContentPreviewPrinterInfoButtonTest, ToolbarButtonAsksForSelectionOrPrintAndKeepsItsInfoView)
{
    auto toolbar = std::make_shared<KRiPadContentPreviewToolbarController>();
    PreviewInfoButtonRequests requests;
    toolbar->setDelegate(&requests);
    toolbar->view()->setFrame(QRectF(
        0, 1024 - KRiPadContentPreviewToolbarController::Height, 768, KRiPadContentPreviewToolbarController::Height));
    window->setRootViewController(toolbar);
    settle();
    const auto service = rasterService("SN1", true);
    service->readableName = QStringLiteral("Office");
    const auto printer = GBPrinter::printerWithPrintService(service);
    toolbar->updateWithPrinter(printer);
    settle();
    auto *face = qobject_cast<KRiPadContentPreviewPrinterInfoButton *>(toolbar->printerButton());
    ASSERT_TRUE(face);
    auto *info = qobject_cast<KRWiFiPrinterInfoView *>(face->infoButton()->printerInfoView());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->humanReadableNameLabel()->text(), printer->humanReadableName());
    // No printer, then the printer again: the one kind of view stays.
    toolbar->updateWithPrinter(nullptr);
    // Compares addresses: the view must be the same object, not an equal one made anew.
    EXPECT_EQ(face->infoButton()->printerInfoView(), info);
    EXPECT_FALSE(face->isPrintEnabled());
    // Printing is allowed while there is no printer. It takes effect only when the available
    // printer comes back on the next line.
    toolbar->setPrintEnabled(true);
    toolbar->updateWithPrinter(printer);
    EXPECT_EQ(face->infoButton()->printerInfoView(), info);
    EXPECT_TRUE(face->isPrintEnabled());

    // The point is in the button's own coordinates and is converted to the window's for the tap.
    // At x 100 it misses the print part, so it asks for a selection.
    testsupport::tap(*window, face->convertPointToView(QPointF(100, 38), nullptr));
    settle();
    platform::ui::Button *print = face->infoButton()->printButton();
    testsupport::tap(*window, print->convertPointToView(print->bounds().center(), nullptr));
    settle();
    EXPECT_EQ(requests.calls, (QStringList { "select", "print" }));

    toolbar->setHighlighted(true);
    EXPECT_TRUE(face->isHighlighted());
    EXPECT_TRUE(info->isHighlighted());
    // The window still holds the toolbar when this local delegate is destroyed, so the toolbar
    // must let go of it first.
    toolbar->setDelegate(nullptr);
}
