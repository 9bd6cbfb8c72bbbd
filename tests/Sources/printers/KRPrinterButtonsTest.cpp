/*
 * Drives the phone printer button, its tablet counterpart, the home table cell and the tablet home
 * band, then reads back their labels, images, frames and highlight. The tests build a printer with
 * the fixture's helper, hand it to the view and compare the texts with localized strings. The
 * location test also sends receiver fixes, so a distance travels from the fix through the shared
 * location manager and the printer hook to the label. The measurement system and that manager
 * outlive a single view, so teardown clears the first and the location test leaves the second
 * stopped.
 */
#include "PrintersFixture.h"
#include "PrintersNmeaLine.h"

#include "Sources/printers/KRHomePrinterCell.h"
#include "Sources/printers/KRPrinterSelectionButton.h"
#include "Sources/printers/KRPrinterTypeIconsHolder.h"
#include "Sources/printers/KRiPadHomePrinterSelectionButton.h"
#include "Sources/shell/KRPrinterSelectionGadget.h"
#include "Sources/shell/KRPrintersUIBinding.h"
#include "Sources/ui/KRActivityIndicatorView.h"
#include "Sources/ui/KRAttributedLabel.h"
#include "platform/Bundle.h"
#include "platform/Locale.h"
#include "platform/ui/Label.h"

#include "TestSupport.h"
#include "ui/InputSynthesis.h"


using namespace printerstest;

namespace {

// Expected texts are looked up at run time, so the comparisons hold in whichever language the
// tests run. Keys must be Latin-1.
QString localized(const char *key)
{
    return platform::localizedString(QString::fromLatin1(key));
}

class KRPrinterButtonsTest : public PrintersUITest
{
protected:
    void TearDown() override
    {
        // The measurement system is set through a static call, so an override left in place would
        // reach later tests. Passing nullopt drops it, and this also runs when an ASSERT has ended
        // the test body early.
        platform::Locale::setMeasurementSystem(std::nullopt);
        PrintersUITest::TearDown();
    }
};

} // namespace

TEST_F(KRPrinterButtonsTest, PhoneButtonAsksForAPrinterAndShowsOneWithItsDot)
{
    auto *button = new KRPrinterSelectionButton(QRectF(0, 0, 300, 66));
    window->addSubview(button);
    // The null update comes first, so the later update with a printer must also undo this state:
    // the hidden dot, the placeholder texts and the smaller font.
    button->updateWithPrinter(nullptr);
    EXPECT_EQ(button->humanReadableNameLabel()->text(), localized("cNoPrinterFound"));
    const auto builder = UIBuilderOrPlain(button);
    EXPECT_EQ(button->humanReadableNameLabel()->font(), builder->defaultFontOfSize(18));
    EXPECT_EQ(button->nameLabel()->text(), localized("cTapToSelectPrinter"));
    EXPECT_TRUE(showsImage(button->printerIconImageView(), QStringLiteral("no-printer-image")));
    EXPECT_TRUE(button->availabilityImageView()->isHidden());
    EXPECT_TRUE(button->distanceLabel()->isHidden());

    // With these last two arguments the dot comes out red; the home cell test passes false as the
    // third argument and gets the grey one.
    const auto p = printer(QStringLiteral("P1"), {}, true, false);
    button->updateWithPrinter(p);
    EXPECT_EQ(button->humanReadableNameLabel()->text(), p->humanReadableName());
    EXPECT_EQ(button->humanReadableNameLabel()->font(), builder->defaultFontOfSize(20));
    EXPECT_FALSE(button->availabilityImageView()->isHidden());
    EXPECT_TRUE(showsImage(button->availabilityImageView(), QStringLiteral("Bubble_red")));
    EXPECT_EQ(button->availabilityImageView()->frame().size(), QSizeF(9, 9));
    // The name starts 4 units after the right edge of the 9 by 9 dot, so moving or resizing the
    // dot has to move the label too.
    EXPECT_EQ(button->nameLabel()->frame().left(), button->availabilityImageView()->frame().right() + 4);
    // This printer has no print-location kind, so showing it must not start location updates.
    EXPECT_FALSE(button->isLocationManagerStarted());
}

TEST_F(KRPrinterButtonsTest, DistancesInKilometresOrMilesByLocaleAndFormatsThatCannotBreak)
{
    platform::Locale::setMeasurementSystem(QLocale::MetricSystem);
    EXPECT_EQ(KRPrinterSelectionButton::distanceText(2500), QStringLiteral("2.5 km"));
    platform::Locale::setMeasurementSystem(QLocale::ImperialUSSystem);
    // Distances go in as metres: 1609.344 m is one mile, shown with one decimal as 1.0 mi, just as
    // 2500 m gives 2.5 km.
    EXPECT_EQ(KRPrinterSelectionButton::distanceText(1609.344), QStringLiteral("1.0 mi"));
    // An unknown distance gives an empty text, not a zero; the location test relies on this while
    // it waits for a first fix.
    EXPECT_EQ(KRPrinterSelectionButton::distanceText(std::nullopt), QString());
    // The UK system counts as metric here, so only the US setting of the two imperial ones is
    // shown to give miles.
    platform::Locale::setMeasurementSystem(QLocale::ImperialUKSystem);
    EXPECT_TRUE(platform::Locale::usesMetricSystem());
    // A translation with a wrong placeholder shows the number rather than a hole or garbage.
    const QList<std::pair<QString, QString>> formats { { "%1 km", "2.5 km" }, { "à %1 km", "à 2.5 km" },
        { "%2 km", "2.5" }, { "%1 %1", "2.5" }, { "%@ km", "2.5" }, { "%f km", "2.5" }, { "km", "2.5" },
        { "%10 km", "2.5" } };
    // Only a format with exactly one %1 is used as it stands. A missing, repeated or foreign
    // placeholder falls back to the bare 2.5. In "%10 km" QString::arg reads place marker 10, not
    // %1 followed by a zero, so that format falls back as well.
    for (const auto &[format, shown] : formats)
        EXPECT_EQ(KRPrinterSelectionButton::distanceTextWithFormat(format, 2.5), shown) << format.toStdString();
}

TEST_F(KRPrinterButtonsTest, LocationUpdatesRunOnlyForAnAvailablePrintLocationAndMoveItsDistance)
{
    NmeaLine &line = printersNmeaLine();
    KRLocationManager &locations = KRLocationManager::sharedManager();
    platform::Locale::setMeasurementSystem(QLocale::MetricSystem);
    const auto away = printer(QStringLiteral("M0"), { "msr" }, false);
    const auto shop = printer(QStringLiteral("M1"), { "msr" });
    // The distance follows the last position, as the print-location service would tell it.
    const QGeoCoordinate shopAt(48.85, 2.35);
    // A distance that is already known is shown even for an unavailable print location: 1200 m
    // reads 1.2 km while the location manager stays off.
    kinds.distance[away->identifier()] = 1200;
    auto *button = new KRPrinterSelectionButton(QRectF(0, 0, 300, 66));
    window->addSubview(button);

    button->updateWithPrinter(away);
    EXPECT_FALSE(button->distanceLabel()->isHidden());
    EXPECT_EQ(button->distanceLabel()->text(), QStringLiteral("1.2 km"));
    EXPECT_FALSE(button->isLocationManagerStarted());
    EXPECT_FALSE(locations.isStarted());

    // The hook works out the distance at each call from the manager's current location, so the
    // label can only move if the button asks again after a fix. It returns nothing for other
    // printers or before there is a location. It captures locals by reference, so it is valid only
    // while this test body runs.
    GBPrinterKinds::hooks().distance = [&](const GBPrinter &p) -> std::optional<double> {
        const auto at = locations.location();
        if (p.identifier() != shop->identifier() || !at)
            return std::nullopt;
        return at->coordinate.distanceTo(shopAt);
    };
    button->updateWithPrinter(shop);
    // The button's own flag and the shared manager's state are checked together, since either
    // could change without the other.
    EXPECT_TRUE(button->isLocationManagerStarted());
    EXPECT_TRUE(locations.isStarted());
    // The source hands a fix on once the receiver's next one begins.
    line.sendFix(48.86, 2.35, 1.0, QStringLiteral("120000.00"));
    // This fix pushes the previous one through. The two differ enough to tell apart: 48.86 is 0.01
    // degrees of latitude from the shop, about 1112 m or 1.1 km, while 48.861 would be about 1223
    // m or 1.2 km.
    line.sendFix(48.861, 2.35, 1.0, QStringLiteral("120001.00"));
    // The text was 1.2 km for the previous printer, so a non-empty text marks the first fix only
    // because switching to the shop clears it. A stale text would end the wait at once and fail
    // the next check.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !button->distanceLabel()->text().isEmpty(); }));
    EXPECT_EQ(button->distanceLabel()->text(), QStringLiteral("1.1 km"));
    // After a good fix the manager rests for a minute, then listens again.
    advance(61000);
    line.sendFix(48.90, 2.35, 1.0, QStringLiteral("120102.00"));
    line.sendFix(48.901, 2.35, 1.0, QStringLiteral("120103.00"));
    // The position is now 0.05 degrees from the shop, roughly 5.6 km, so a button that resumed
    // listening must replace the old text. The wait checks for a change, not for an exact value.
    ASSERT_TRUE(testsupport::waitUntil([&] { return button->distanceLabel()->text() != QStringLiteral("1.1 km"); }))
        << button->distanceLabel()->text().toStdString();

    // Another printer, or the button's end, stops the updates it started.
    button->updateWithPrinter(printer(QStringLiteral("P2")));
    EXPECT_FALSE(button->isLocationManagerStarted());
    EXPECT_FALSE(locations.isStarted());
    // Updates are started again so that the deletion has something to stop; without this the last
    // check would pass trivially.
    button->updateWithPrinter(shop);
    delete button;
    EXPECT_FALSE(locations.isStarted());
}

TEST_F(KRPrinterButtonsTest, TabletButtonFreezesItsHighlightAndShrinksTheNoPrinterTexts)
{
    setTablet();
    auto *button = new KRiPadHomePrinterSelectionButton(QRectF(20, 30, 200, 90));
    window->addSubview(button);
    auto service = std::make_shared<ReadyingPrintService>(GBPrintService::TRAKPrintServiceType, "N1", QString());
    const auto nameless = GBPrinter::printerWithPrintService(service);
    // Guards the premise of the next checks: a printer object exists but has an empty name, and
    // the button must treat it like no printer at all.
    ASSERT_TRUE(nameless->name().isEmpty());
    button->updateWithPrinter(nameless);
    EXPECT_EQ(button->humanReadableNameLabel()->text(), localized("cNoPrinterFound"));
    EXPECT_TRUE(button->humanReadableNameLabel()->adjustsFontSizeToFitWidth());
    EXPECT_TRUE(button->nameLabel()->adjustsFontSizeToFitWidth());
    ASSERT_NE(button->availabilityImageView(), nullptr);

    const auto named = printer(QStringLiteral("N2"));
    button->updateWithPrinter(named);
    EXPECT_EQ(button->nameLabel()->text(), named->name());
    // Shrinking to fit belongs to the placeholder texts, so a named printer has to switch it off
    // again on the same label.
    EXPECT_FALSE(button->nameLabel()->adjustsFontSizeToFitWidth());
    button->sizeToFit();
    // Sizing to fit may change the width only; the origin and the height of 90 stay as
    // constructed.
    EXPECT_EQ(button->frame().topLeft(), QPointF(20, 30));
    EXPECT_EQ(button->frame().height(), 90);
    button->updateWithPrinter(printer(QStringLiteral("L1"), { "msv" }));
    // For this kind the tablet button has no dot at all and the accessor returns null, so callers
    // must check the pointer before using it.
    EXPECT_EQ(button->availabilityImageView(), nullptr);

    button->setHighlighted(true);
    // Forcing comes after the highlight is on, so the test shows a highlighted state being held,
    // not that forcing alone would switch it on.
    button->setForceHighlighted(true);
    // The point lies 40 right of and 40 below the button's corner. Neither this tap nor the
    // explicit call after it may clear the highlight while it is forced.
    testsupport::tap(*window, QPointF(60, 70));
    button->setHighlighted(false);
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_TRUE(button->nameLabel()->isHighlighted());
    // Lifting the force lets the highlight drop without another call, and both labels must follow
    // the button.
    button->setForceHighlighted(false);
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_FALSE(button->humanReadableNameLabel()->isHighlighted());
    EXPECT_FALSE(button->nameLabel()->isHighlighted());
}

TEST_F(KRPrinterButtonsTest, HomeCellComesFromTheShellsRegistryByKind)
{
    struct Case
    {
        QStringList kinds;
        // Asks for a null printer, which is a different case from a printer with an empty kinds
        // list.
        bool none;
        const char *className;
        const char *reuseIdentifier;
    };
    const QList<Case> cases {
        { { "wifi" }, false, "KRWiFiHomePrinterCell", "KRWiFiHomePrinterCell" },
        { { "cloud" }, false, "KRHomePrinterCell", "KRHomePrinterCell" },
        { {}, true, "KRHomePrinterCell", "KRHomePrinterCell" },
    };
    int serial = 0;
    for (const Case &c : cases) {
        const auto p = c.none ? nullptr : printer(QStringLiteral("H%1").arg(++serial), c.kinds);
        // The test takes ownership of the cell, so each one is destroyed at the end of its loop
        // pass.
        std::unique_ptr<KRScrolledTableViewCell> cell(KRPrintersUIBinding::newHomePrinterCell(p)->tableViewCell());
        // The meta-object names the cell's exact class, so a subclass returned in place of the
        // plain cell would fail, which a cast would not notice.
        EXPECT_STREQ(cell->metaObject()->className(), c.className);
        EXPECT_EQ(cell->reuseIdentifier(), QString::fromLatin1(c.reuseIdentifier));
    }
    EXPECT_EQ(KRPrintersUIBinding::homePrinterCellHeight(), 85);
}

// The tablet home page's printer band shows this library's button, installed in the shell's
// registry when the library loads.
TEST_F(KRPrinterButtonsTest, TabletHomePrinterBandShowsTheTabletButton)
{
    auto gadget = KRPrinterSelectionGadget::gadget();
    gadget->view()->setFrame(QRectF(0, 0, 670, 80));
    gadget->layoutViews();
    auto *button = dynamic_cast<KRiPadHomePrinterSelectionButton *>(gadget->printerSelectionButton());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->superview(), gadget->view());
    // At least 336 wide, and wide enough that both lines show whole.
    EXPECT_GE(button->frame().width(), 336);
    EXPECT_LE(button->frame().width(), 670);
    // Layout has to run before the label frames are read, or the comparison below could use
    // outdated widths.
    button->layoutIfNeeded();
    for (const auto *label : { button->humanReadableNameLabel(), button->nameLabel() })
        EXPECT_LE(label->sizeThatFits(QSizeF()).width(), label->frame().width()) << qPrintable(label->text());
}

TEST_F(KRPrinterButtonsTest, HomeCellKeepsItsColoursAndItsSpinnerHidesAndRestoresTheContent)
{
    KRHomePrinterCell cell;
    cell.setFrame(QRectF(0, 0, 375, 85));
    const auto unavailable = printer(QStringLiteral("U1"), {}, false);
    cell.updateForPrinter(unavailable, true);
    // Being unavailable shows in the grey dot alone; the texts keep their usual colours.
    EXPECT_EQ(cell.humanReadableNameLabel()->textColor(), QColor(Qt::black));
    EXPECT_EQ(cell.nameLabel()->textColor(), UIBuilderOrPlain(&cell)->lightGreyTextColor());
    EXPECT_TRUE(showsImage(cell.statusImageView(), QStringLiteral("Bubble_grey")));
    EXPECT_TRUE(cell.printerIconsHolder()->printerIconViews().isEmpty()); // no tick, whatever "selected" says
    EXPECT_TRUE(cell.colorImageView()->isHidden());
    EXPECT_EQ(cell.printerIconImageView()->superview(), cell.contentView());

    // The search state hides the content without discarding it, which is why the name is back
    // after hiding the spinner with no new update.
    cell.showPrintersSearchActivity();
    EXPECT_TRUE(cell.isShowingPrintersSearchActivity());
    EXPECT_FALSE(cell.activityLabel()->isHidden());
    EXPECT_EQ(cell.activityLabel()->text(), localized("cSearchingPrinters"));
    EXPECT_TRUE(cell.humanReadableNameLabel()->isHidden());
    EXPECT_TRUE(cell.printerIconImageView()->isHidden());
    EXPECT_EQ(cell.activityLabel()->frame().left(), cell.activityIndicator()->frame().right() + 10);
    cell.hidePrintersSearchActivity();
    EXPECT_FALSE(cell.isShowingPrintersSearchActivity());
    EXPECT_TRUE(cell.activityLabel()->isHidden());
    EXPECT_FALSE(cell.humanReadableNameLabel()->isHidden());
    EXPECT_EQ(cell.humanReadableNameLabel()->text(), unavailable->humanReadableName());
    EXPECT_FALSE(cell.statusImageView()->isHidden());

    cell.updateForPrinter(nullptr, true);
    EXPECT_EQ(cell.humanReadableNameLabel()->text(), localized("cNoPrinterFound"));
    EXPECT_EQ(cell.nameLabel()->text(), localized("cTapToSelectPrinter"));
    EXPECT_TRUE(cell.humanReadableNameLabel()->adjustsFontSizeToFitWidth());
    // Without a printer the dot is taken out of the view tree, though its pointer stays usable.
    // The phone button hides its dot instead.
    EXPECT_EQ(cell.statusImageView()->superview(), nullptr);
    EXPECT_TRUE(showsImage(cell.printerIconImageView(), QStringLiteral("no-printer-image")));
    EXPECT_EQ(cell.printerIconImageView()->frame().x(), 20);
    EXPECT_EQ(cell.humanReadableNameLabel()->frame().y(), 20);
}
