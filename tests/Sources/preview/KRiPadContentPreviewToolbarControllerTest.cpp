#include "Sources/preview/KRiPadContentPreviewToolbarController.h"
#include "Sources/preview/KRiPadContentPreviewPrinterButton.h"

#include "tests/Spoolcraft/PrintService/core/PrintServiceFakes.h"

#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "Spoolcraft/PrintService/core/KRPrinterStateSaver.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

namespace {

// The printers UI's button as the toolbar sees it, recording what it is told.
class StandInPrinterButton : public KRiPadContentPreviewPrinterButton
{
public:
    // Kept rather than called, so a test can press the print part by calling it.
    std::function<void()> printHandler;
    // Starts as true, so the cases that expect false prove that the toolbar wrote to it.
    bool printEnabled = true;
    QString title;
    bool highlighted = false;
    GBPrinter::Ptr shownPrinter;
    int updates = 0;

    void setPrintHandler(std::function<void()> handler) override { printHandler = std::move(handler); }
    bool isPrintEnabled() const override { return printEnabled; }
    void setPrintEnabled(bool enabled) override { printEnabled = enabled; }
    void setPrintButtonTitle(const QString &text) override { title = text; }
    bool forceHighlighted() const override { return highlighted; }
    void setForceHighlighted(bool value) override { highlighted = value; }
    void updateWithPrinter(const std::shared_ptr<GBPrinter> &printer) override
    {
        shownPrinter = printer;
        ++updates;
    }
};

// Makes setState public, so a test can put the pull in a chosen state without sending touches.
class ToolbarPull : public platform::ui::PanGestureRecognizer
{
public:
    using PanGestureRecognizer::PanGestureRecognizer;
    using PanGestureRecognizer::setState;
};

class RecordingTabletToolbarDelegate : public KRContentPreviewToolbarControllerDelegate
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

class KRiPadContentPreviewToolbarControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KRPrinterStateSaver::defaultPrinterStateSaver().reset();
        GBPrinter::resetData();
        KRiPadContentPreviewPrinterButton::setMaker([] { return new StandInPrinterButton(); });
    }
    // The application's button goes back for the tests that follow.
    void TearDown() override { KRiPadContentPreviewPrinterButton::setMaker(installedMaker); }

    // The cast is unchecked and holds only while the fixture's maker is installed. A missing
    // button comes through as null, so callers assert before using it.
    static StandInPrinterButton *buttonOf(const KRiPadContentPreviewToolbarController &toolbar)
    {
        return static_cast<StandInPrinterButton *>(toolbar.printerButton());
    }

    const KRiPadContentPreviewPrinterButton::Maker installedMaker = KRiPadContentPreviewPrinterButton::maker();
};

} // namespace

TEST_F(KRiPadContentPreviewToolbarControllerTest, ThePrintPartNeedsAnAvailablePrinterAndPrinting)
{
    const auto available = GBPrinter::printerWithPrintService(rasterService("SN1", true));
    const auto unavailable = GBPrinter::printerWithPrintService(rasterService("SN2", false));
    struct Case
    {
        const char *what;
        GBPrinter::Ptr printer;
        bool printEnabled;
        // True only when the printer is available and printing is allowed; either one missing
        // turns the part off.
        bool partEnabled;
    };
    const QList<Case> cases = {
        { "available, enabled", available, true, true },
        { "available, disabled", available, false, false },
        { "unavailable, enabled", unavailable, true, false },
        { "none, enabled", nullptr, true, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new toolbar for each row, so nothing set by the row before can decide the result.
        auto toolbar = std::make_shared<KRiPadContentPreviewToolbarController>();
        toolbar->setPrintEnabled(c.printEnabled);
        toolbar->updateWithPrinter(c.printer);
        auto *button = buttonOf(*toolbar);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->printEnabled, c.partEnabled);
        // An unavailable printer is still passed on to be shown; only its print part is off.
        EXPECT_EQ(button->shownPrinter, c.printer);
    }
}

TEST_F(KRiPadContentPreviewToolbarControllerTest, TheButtonSitsCentredAtTheBottom)
{
    // The odd width tests the rounding: (769 - 476) / 2 is 146.5, which rounds to 147, while 768
    // gives exactly 146.
    for (const qreal width : { 768.0, 769.0 }) {
        SCOPED_TRACE(width);
        auto toolbar = std::make_shared<KRiPadContentPreviewToolbarController>();
        toolbar->view()->setFrame(QRectF(0, 0, width, KRiPadContentPreviewToolbarController::Height));
        toolbar->layoutViews();
        EXPECT_EQ(toolbar->printerButton()->frame(), QRectF(std::round((width - 476) / 2), 16, 476, 76));
        // One object plays all these parts: the button is also the holder view and the view that
        // pseudo-modal screens are presented from.
        EXPECT_EQ(toolbar->holderView(), toolbar->printerButton());
        EXPECT_EQ(toolbar->presentingViewForPseudoModalViewController(), toolbar->printerButton());
        EXPECT_TRUE(toolbar->printerButton()->isExclusiveTouch());
    }
}

TEST_F(KRiPadContentPreviewToolbarControllerTest, TapPullAndPrintTellTheDelegate)
{
    auto toolbar = std::make_shared<KRiPadContentPreviewToolbarController>();
    // A title set before the view loads reaches the button.
    toolbar->setPrintButtonTitle("Print 3");
    // Called for its effect: asking for the view loads it and makes the button.
    toolbar->view();
    auto *button = buttonOf(*toolbar);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->title, "Print 3");
    RecordingTabletToolbarDelegate delegate;
    toolbar->setDelegate(&delegate);

    ToolbarPull pull;
    pull.setState(platform::ui::GestureRecognizer::State::Began);
    toolbar->pan(&pull);
    // The recognizer that began the request is remembered, so that whoever answers can follow the
    // same pull.
    EXPECT_EQ(toolbar->gestureRecognizerInitiatedPrinterSelection(), &pull);
    // Later states of the pull move the sheet and ask nothing more.
    pull.setState(platform::ui::GestureRecognizer::State::Changed);
    toolbar->pan(&pull);

    button->sendActionsForControlEvents(platform::ui::Control::TouchUpInside);
    // A tap has no pull behind it, so the recognizer remembered from the earlier request must be
    // gone.
    EXPECT_FALSE(toolbar->gestureRecognizerInitiatedPrinterSelection());
    button->printHandler();
    // The first "select" comes from the pull's Began and the second from the tap. Changed adds
    // nothing, and "print" comes from the handler the toolbar gave the button.
    EXPECT_EQ(delegate.calls, QStringList({ "select", "select", "print" }));

    toolbar->setHighlighted(true);
    EXPECT_TRUE(button->highlighted);
    EXPECT_TRUE(toolbar->isHighlighted());
}

TEST_F(KRiPadContentPreviewToolbarControllerTest, WithoutAPrinterButtonTheToolbarStaysEmpty)
{
    // With no maker there is no button to forward to, so the calls below must cope with a null
    // one. TearDown replaces the null maker again.
    KRiPadContentPreviewPrinterButton::setMaker(nullptr);
    auto toolbar = std::make_shared<KRiPadContentPreviewToolbarController>();
    toolbar->updateWithPrinter(nullptr);
    toolbar->setPrintButtonTitle("Print");
    EXPECT_FALSE(toolbar->printerButton());
    EXPECT_FALSE(toolbar->isHighlighted());
}
