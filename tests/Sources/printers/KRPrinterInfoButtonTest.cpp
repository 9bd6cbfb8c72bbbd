/*
 * Checks the wide button that shows a printer's details next to a Print button, and the info view
 * inside it. The fixture puts the button into a real key window, so synthesized taps pass through
 * hit testing and control events as they would in use. Taps on the Print button must end in the
 * print handler, taps elsewhere in the button's own action. Other tests use the info view alone to
 * check its texts, its dot and its fitted size, which the button then has to take over.
 */
#include "PrintersFixture.h"

#include "Sources/printers/KRPrinterInfoButton.h"
#include "Sources/printers/KRWiFiPrinterInfoView.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/KRViewController.h"
#include "platform/Bundle.h"
#include "platform/ui/Label.h"

#include "ui/InputSynthesis.h"

using namespace printerstest;

namespace {

// Holds the view controller and the count of the button's own taps. A test that calls showButton
// in a loop must reset the count itself, since showButton only adds the counting action.
class KRPrinterInfoButtonTest : public PrintersUITest
{
protected:
    // A 476 x 76 button in the key window, as the tablet preview's toolbar holds it.
    KRPrinterInfoButton *showButton(const GBPrinter::Ptr &shown)
    {
        setTablet();
        platform::Device::current().setMainScreen(QSizeF(768, 1024), 2);
        // Each call replaces the window and its root controller, so a table-driven test gets a
        // fresh button per row.
        window = std::make_unique<platform::ui::Window>();
        window->makeKeyAndVisible();
        holder = std::make_shared<KRViewController>();
        window->setRootViewController(holder);
        settle();
        auto *button = KRPrinterInfoButton::printerInfoButton();
        button->setFrame(QRectF(10, 100, 476, 76));
        button->addTarget([this](platform::ui::Control *) { ++buttonTaps; }, platform::ui::Control::TouchUpInside);
        button->setPrintButtonTitle(QStringLiteral("Print"));
        button->setPrinterInfoView(KRPrinterInfoView::printerInfoViewForPrinter(shown));
        button->printerInfoView()->updateWithPrinter(shown);
        holder->view()->addSubview(button);
        // Lays the button out at once, so callers can read frames and aim taps without waiting for
        // a layout pass.
        button->layoutSubviews();
        return button;
    }
    // A null target view stands for window coordinates, which is what the synthesized tap on the
    // window expects.
    QPointF inWindow(platform::ui::View *view, const QPointF &point)
    {
        return view->convertPointToView(point, nullptr);
    }

    std::shared_ptr<KRViewController> holder;
    int buttonTaps = 0;
};

} // namespace

// The second row matters most: without a handler, a tap on the Print button does nothing at all
// and must not fall through to the button's own action.
TEST_F(KRPrinterInfoButtonTest, TapsOnThePrintButtonPrintAndElsewhereAreTheButtonsOwn)
{
    struct Case
    {
        const char *name;
        bool onPrintButton;
        bool withHandler;
        int prints;
        int buttonTaps;
    };
    const Case cases[] = {
        { "print button", true, true, 1, 0 },
        { "print button without handler", true, false, 0, 0 },
        { "info view", false, true, 0, 1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        buttonTaps = 0;
        int prints = 0;
        KRPrinterInfoButton *button = showButton(printer("A", { "wifi" }));
        if (c.withHandler)
            button->setPrintHandler([&prints] { ++prints; });
        platform::ui::Button *print = button->printButton();
        // The Print button keeps 17 from the right edge: 476 - 17 - 125 = 334. Its top is 17 too,
        // which centres 42 in 76. The info view ends 8 before it, at 326, so the tap at x = 150
        // lands on the info view.
        EXPECT_EQ(print->frame(), QRectF(476 - 17 - 125, 17, 125, 42));
        EXPECT_EQ(button->printerInfoView()->frame(), QRectF(0, 0, 476 - 17 - 125 - 8, 76));
        const QPointF at
            = c.onPrintButton ? inWindow(print, print->bounds().center()) : inWindow(button, QPointF(150, 38));
        testsupport::tap(*window, at);
        settle();
        EXPECT_EQ(prints, c.prints);
        EXPECT_EQ(buttonTaps, c.buttonTaps);
    }
}

// If a label, the icon or the content view took the touch itself, the button would miss taps on
// most of its area. Each part's centre is converted to button coordinates, and the hit must be the
// button. A point left of the button must hit nothing.
TEST_F(KRPrinterInfoButtonTest, TouchesOnTheInfoViewsPartsGoToTheButton)
{
    KRPrinterInfoButton *button = showButton(printer("A", { "wifi" }));
    // A Wi-Fi printer is used so that the info view is of this class; the assert stops the test
    // before a null pointer is used.
    auto *info = qobject_cast<KRWiFiPrinterInfoView *>(button->printerInfoView());
    ASSERT_TRUE(info);
    for (platform::ui::View *part : { static_cast<platform::ui::View *>(info->humanReadableNameLabel()),
             static_cast<platform::ui::View *>(info->nameLabel()),
             static_cast<platform::ui::View *>(info->iconImageView()), info->contentView() }) {
        const QPointF at = part->convertPointToView(part->bounds().center(), button);
        EXPECT_EQ(button->hitTest(at), button);
    }
    EXPECT_EQ(button->hitTest(QPointF(-5, 10)), nullptr);
}

// A tap normally ends with the highlight being removed on release. While the highlight is forced,
// button and info view must keep it, and clearing it must bring back the title colour and the
// background.
TEST_F(KRPrinterInfoButtonTest, ForcedHighlightSurvivesTouchesUntilCleared)
{
    KRPrinterInfoButton *button = showButton(printer("A", { "wifi" }));
    platform::ui::Button *print = button->printButton();
    EXPECT_EQ(print->titleColorForState(platform::ui::Control::Normal), QColor(Qt::white));

    button->setForceHighlighted(true);
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_TRUE(button->printerInfoView()->isHighlighted());
    EXPECT_NE(print->titleColorForState(platform::ui::Control::Normal), QColor(Qt::white));
    testsupport::tap(*window, inWindow(button, QPointF(150, 38)));
    settle();
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_TRUE(button->printerInfoView()->isHighlighted());

    button->setForceHighlighted(false);
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_FALSE(button->printerInfoView()->isHighlighted());
    EXPECT_EQ(print->titleColorForState(platform::ui::Control::Normal), QColor(Qt::white));
    // Equal cache keys mean the same shared image, so the builder has to hand out one image per
    // name for this to hold.
    EXPECT_EQ(print->backgroundImageForState(platform::ui::Control::Normal).image.cacheKey(),
        KRUIBuilder::stretchableImage(QStringLiteral("Button_blue_normal")).image.cacheKey());
}

// A printer with an empty service name gets the same texts as no printer at all, but keeps its
// dot. The dot needs a printer that is available.
TEST_F(KRPrinterInfoButtonTest, InfoViewShowsThePrinterOrTheNoPrinterTexts)
{
    struct Case
    {
        const char *name;
        bool hasPrinter;
        bool available;
        const char *serviceName;
        bool named;
        bool dot;
    };
    const Case cases[] = {
        { "available", true, true, "Model A", true, true },
        { "unavailable: no dot, not even a grey one", true, false, "Model A", true, false },
        { "no printer", false, true, "", false, false },
        { "printer without a name", true, true, "", false, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GBPrinter::Ptr shown;
        if (c.hasPrinter) {
            shown = printer("A", { "wifi" }, c.available);
            // Set before the view is updated, because the texts are filled in then.
            services["A"]->serviceName = QString::fromLatin1(c.serviceName);
        }
        KRWiFiPrinterInfoView view(QRectF(0, 0, 351, 76));
        view.updateWithPrinter(shown);
        if (c.named) {
            EXPECT_EQ(view.humanReadableNameLabel()->text(), shown->humanReadableName());
            EXPECT_EQ(view.nameLabel()->text(), shown->name());
        } else {
            EXPECT_EQ(
                view.humanReadableNameLabel()->text(), platform::localizedString(QStringLiteral("cNoPrinterFound")));
            EXPECT_EQ(view.nameLabel()->text(), platform::localizedString(QStringLiteral("cTapToSelectPrinter")));
        }
        // Shrinking the font to fit is switched on for the two placeholder texts and off for real
        // names, so it must change along with the text.
        EXPECT_EQ(view.humanReadableNameLabel()->adjustsFontSizeToFitWidth(), !c.named);
        EXPECT_EQ(view.nameLabel()->adjustsFontSizeToFitWidth(), !c.named);
        EXPECT_EQ(!view.statusImageView()->image().isNull(), c.dot);
        EXPECT_FALSE(view.iconImageView()->image().isNull());
        // With a dot the second line moves right of it.
        EXPECT_EQ(view.nameLabel()->frame().left(), c.dot ? 94 : 80);
        EXPECT_EQ(view.iconImageView()->frame(), QRectF(20, 13, 50, 50));
        if (!c.hasPrinter) {
            EXPECT_TRUE(showsImage(view.iconImageView(), QStringLiteral("GenericPrinterIcon")));
        }
    }
}

TEST_F(KRPrinterInfoButtonTest, SizeToFitAddsBothInsetsToTheLongerLine)
{
    KRWiFiPrinterInfoView view(QRectF(3, 4, 200, 76));
    view.setContentInsets(platform::ui::EdgeInsets(6, 2, 11, 2));
    view.updateWithPrinter(printer("A", { "wifi" }));
    view.sizeToFit();
    // Label frames are relative to the content view, which itself starts at the left inset of 6.
    // So the full width adds both insets: a right edge at 180 gives 180 + 6 + 11 = 197. Position
    // and height stay as they were.
    const qreal right = std::max(view.humanReadableNameLabel()->frame().right(), view.nameLabel()->frame().right());
    EXPECT_EQ(view.frame().width(), right + 6 + 11);
    EXPECT_EQ(view.frame().topLeft(), QPointF(3, 4));
    EXPECT_EQ(view.frame().height(), 76);
    EXPECT_EQ(view.contentView()->frame().left(), 6);

    // The button takes its info view's size.
    const auto b = printer("B", { "wifi" });
    // Measures the expected size on a separate view with the same printer, so the test needs no
    // fixed text width that would depend on the font.
    KRWiFiPrinterInfoView probe(QRectF(0, 0, 300, 76));
    probe.updateWithPrinter(b);
    probe.sizeToFit();
    KRPrinterInfoButton *button = showButton(b);
    button->sizeToFit();
    EXPECT_EQ(button->frame().size(), probe.frame().size());
    EXPECT_EQ(button->frame().topLeft(), QPointF(10, 100));
}
