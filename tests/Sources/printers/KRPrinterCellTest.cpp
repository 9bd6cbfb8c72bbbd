/*
 * Checks the printer table cells: which class the factory picks, what a cell shows and which
 * actions it offers, how late icons are handled, and how the row of small type icons sizes itself.
 * The usual path is to set the device idiom, make a printer over a fake service, get a cell from
 * the shared factory, update the cell with the printer, then read its subviews. Fake services are
 * found again in the fixture's map under the name the printer was made with, so a test can change
 * one between updates. The print-location registrations are static state of the factory and are
 * emptied after each test. The last test runs the icon path from a local HTTP server through to
 * the cells.
 */
#include "PrintersFixture.h"

#include "Sources/printers/KRPrinterCellFactory.h"
#include "Sources/printers/KRPrinterTypeIconsHolder.h"
#include "Sources/printers/KRSecurePullPrintQueueCell.h"
#include "Sources/printers/KRWiFiPrinterCell.h"
#include "Sources/printers/KRiPadPrinterCell.h"
#include "Sources/ui/KRAttributedLabel.h"
#include "Sources/ui/MPUIManager.h"
#include "platform/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include "LocalHttpServer.h"
#include "TestSupport.h"

#include <QtCore/QBuffer>

#include <memory>

using namespace printerstest;
using platform::ui::Button;

namespace {

// Stand-ins for the print-location cells of the print-locations subsystem.
class FakeMSVPrinterCell : public KRPrinterCell
{
    Q_OBJECT
public:
    FakeMSVPrinterCell()
        : KRPrinterCell(cellReuseIdentifier())
    { }
    static QString cellReuseIdentifier() { return QStringLiteral("KRMSVPrinterCell"); }
    // Equals the height expected of the built-in cells, so the factory test can compare all its
    // rows with 81.
    static qreal cellHeight() { return 81.0; }
};

// Q_OBJECT is needed although nothing is added: it gives the class its own meta-object name, by
// which the factory test tells it from its phone parent. Identifier and height are inherited.
class FakeiPadMSVPrinterCell : public FakeMSVPrinterCell
{
    Q_OBJECT
};

// Writes one word per delegate call, in the order the calls arrive, so a test can compare the
// whole sequence with a list and notice a missing, extra or misdirected call.
class CellLog : public KRPrinterCellDelegate
{
public:
    void printerCellWantsToDeletePrinter(KRPrinterCell *) override { log << "delete"; }
    void printerCellWantsToAddPrinterName(KRPrinterCell *) override { log << "name"; }
    void printerCellWantsToAddPrinterAsOrvioer(KRPrinterCell *) override { log << "cloud"; }
    QStringList log;
};

class KRPrinterCellTest : public PrintersUITest
{
protected:
    void TearDown() override
    {
        KRPrinterCellFactory::setPrintLocationCellClass(KRPrinterCellFactory::PrintLocationCell::Phone, {});
        KRPrinterCellFactory::setPrintLocationCellClass(KRPrinterCellFactory::PrintLocationCell::Tablet, {});
        PrintersUITest::TearDown();
    }
    // A factory cell, laid out at a phone row's size in the window.
    std::unique_ptr<KRPrinterCell> cellFor(const GBPrinter::Ptr &p)
    {
        // The factory returns a bare pointer that the caller owns, hence the immediate unique_ptr.
        // The idiom has to be set before this call, because the class is chosen here.
        std::unique_ptr<KRPrinterCell> cell(KRPrinterCellFactory::sharedPrinterCellFactory().newCellForPrinter(p));
        cell->setFrame(QRectF(0, 0, 375, 81));
        return cell;
    }
    // Reads the titles of the normal state and keeps the order of the buttons, since the caller
    // compares whole lists.
    static QStringList titles(const QList<Button *> &buttons)
    {
        QStringList all;
        for (Button *button : buttons)
            all << button->titleForState(platform::ui::Control::Normal);
        return all;
    }
};

// Looks the wording up by key, so expectations follow the loaded localization and are not tied to
// one language.
QString text(const char *key)
{
    return platform::localizedString(QString::fromLatin1(key));
}

// A printer on loopback that announces where its picture is.
class IconAnnouncingPrintService : public ReadyingPrintService
{
public:
    using ReadyingPrintService::ReadyingPrintService;
    QString IPAddress() const override { return QStringLiteral("127.0.0.1"); }
    // Both sizes give the same address, so it does not matter to the test which one is asked for.
    QString iconPath() const override { return icon; }
    QString smallIconPath() const override { return icon; }
    // Has to be filled in before a cell is updated with the printer, as the test can do only once
    // the server has its port.
    QString icon;
};

// Encodes an 8 x 8 picture of one plain colour in memory. With a single colour, the centre pixel
// can still be recognised after the picture has been decoded or scaled.
QByteArray redPrinterIconPNG()
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // Without an array of its own, QBuffer writes into an internal one. The returned QByteArray
    // shares that data by reference count, so it stays valid after the buffer is gone.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

} // namespace

// The rows fix the precedence of kinds. On a phone, Wi-Fi and secure pull both win over print
// location; on a tablet, a registered print-location cell wins over Wi-Fi. With the slot empty, a
// print location falls back to the ordinary cell of its idiom. The tablet cell shares the reuse
// identifier of the plain phone cell, so class name and identifier are checked separately.
TEST_F(KRPrinterCellTest, FactoryChoosesTheClassByIdiomAndKind)
{
    struct Case
    {
        bool tablet;
        QStringList kinds;
        // Tells whether both slots are filled or both are empty for the row.
        bool locationCellsRegistered;
        const char *className;
        const char *reuseIdentifier;
    };
    const QList<Case> cases {
        { false, {}, true, "KRPrinterCell", "KRPrinterCell" },
        { false, { "wifi" }, true, "KRWiFiPrinterCell", "KRWiFiPrinterCell" },
        // A Wi-Fi print location on a phone gets the Wi-Fi cell.
        { false, { "wifi", "msr" }, true, "KRWiFiPrinterCell", "KRWiFiPrinterCell" },
        { false, { "pull", "msr" }, true, "KRSecurePullPrintQueueCell", "KRSecurePullPrintQueueCell" },
        { false, { "msr" }, true, "FakeMSVPrinterCell", "KRMSVPrinterCell" },
        { false, { "msr" }, false, "KRPrinterCell", "KRPrinterCell" },
        { false, { "cloud" }, true, "KRPrinterCell", "KRPrinterCell" },
        { true, { "wifi", "msr" }, true, "FakeiPadMSVPrinterCell", "KRMSVPrinterCell" },
        { true, { "msr" }, false, "KRiPadPrinterCell", "KRPrinterCell" },
        { true, { "wifi" }, true, "KRiPadPrinterCell", "KRPrinterCell" },
        { true, { "pull" }, true, "KRiPadPrinterCell", "KRPrinterCell" },
    };
    // Gives each row a printer under a new name, S1, S2 and so on, so that a row does not meet the
    // service of an earlier one.
    int serial = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3")
                         .arg(c.tablet)
                         .arg(c.kinds.join('+'))
                         .arg(c.locationCellsRegistered)
                         .toStdString());
        // Comes before the factory is asked anything, because the same printer gets a different
        // class on a phone and on a tablet.
        platform::Device::current().setUserInterfaceIdiom(
            c.tablet ? platform::Device::UserInterfaceIdiom::Pad : platform::Device::UserInterfaceIdiom::Phone);
        using Slot = KRPrinterCellFactory::PrintLocationCell;
        // Both slots are written in each row, also when they are to be empty. Otherwise a row
        // without registration would still find the classes left by the row before it.
        KRPrinterCellFactory::setPrintLocationCellClass(Slot::Phone,
            c.locationCellsRegistered ? KRPrinterCellFactory::cellClass<FakeMSVPrinterCell>()
                                      : KRPrinterCellFactory::CellClass {});
        KRPrinterCellFactory::setPrintLocationCellClass(Slot::Tablet,
            c.locationCellsRegistered ? KRPrinterCellFactory::cellClass<FakeiPadMSVPrinterCell>()
                                      : KRPrinterCellFactory::CellClass {});
        const auto p = printer(QStringLiteral("S%1").arg(++serial), c.kinds);
        const auto &factory = KRPrinterCellFactory::sharedPrinterCellFactory();
        EXPECT_EQ(factory.cellClassForPrinter(p).name, QString::fromLatin1(c.className));
        EXPECT_EQ(factory.cellReuseIdentifierForPrinter(p), QString::fromLatin1(c.reuseIdentifier));
        EXPECT_EQ(factory.cellHeightForPrinter(p), 81u);
        std::unique_ptr<KRPrinterCell> cell(factory.newCellForPrinter(p));
        // The class description only carries a name. The meta-object shows which class was really
        // built, so a description paired with the wrong constructor is caught here.
        EXPECT_STREQ(cell->metaObject()->className(), c.className);
        EXPECT_EQ(cell->reuseIdentifier(), QString::fromLatin1(c.reuseIdentifier));
        // The flag depends on the printer's kind and not on the cell class: a phone's Wi-Fi print
        // location gets the same class as a plain Wi-Fi printer, yet its flag is off.
        EXPECT_EQ(cell->shouldAlwaysShowPrinterIcon(), !c.kinds.contains("msr"));
    }
}

// In the rows, the cloud button needs a Wi-Fi printer that is not yet a cloud one and a signed-in
// user; the name button needs Wi-Fi or cloud; the delete button needs a manually added printer. A
// print location has none. Each button is then pressed to see that it reaches its own delegate
// method.
TEST_F(KRPrinterCellTest, SwipeButtonsFollowTheKindAndSignInAndReachTheDelegate)
{
    struct Case
    {
        QStringList kinds;
        bool manual;
        bool signedIn;
        // Expected titles in display order; the comparison fails if the right buttons come in
        // another order.
        QStringList buttons;
    };
    const QString cloud = text("cAddAsOrvioer"), name = text("cAddNameButtonTitle"), remove = text("cDelete");
    const QList<Case> cases {
        { { "wifi" }, false, true, { cloud, name } },
        { { "wifi" }, true, true, { cloud, name, remove } },
        { { "wifi" }, true, false, { name, remove } },
        { { "wifi", "cloud" }, false, true, { name } },
        { { "cloud" }, true, true, { name, remove } },
        { {}, true, true, { remove } },
        { { "msr" }, false, true, {} },
    };
    int serial = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.kinds.join('+')).arg(c.manual).arg(c.signedIn).toStdString());
        // The account and the manual flag are both in place before the update, so the buttons are
        // built from this row's values whenever the cell reads them.
        accounts->user = c.signedIn ? QStringLiteral("me@example.com") : QString();
        const auto p = printer(QStringLiteral("B%1").arg(++serial), c.kinds);
        // Finds the fake service behind the printer by the name just used; serial was already
        // raised in the line above.
        services.value(QStringLiteral("B%1").arg(serial))->manual = c.manual;
        auto cell = cellFor(p);
        CellLog delegate;
        cell->setDelegate(&delegate);
        cell->updateForPrinter(p, false);
        const QList<Button *> buttons = cell->rightButtons();
        EXPECT_EQ(titles(buttons), c.buttons);
        for (Button *button : buttons)
            button->sendActionsForControlEvents(platform::ui::Control::TouchUpInside);
        // Translates the expected titles into the words the log writes, so { cloud, name, remove }
        // must give "cloud", "name", "delete". This works as long as the three localized titles
        // differ.
        QStringList expected;
        for (const QString &title : c.buttons)
            expected << (title == cloud ? "cloud" : title == name ? "name" : "delete");
        EXPECT_EQ(delegate.log, expected);
    }
}

// The dot is green when available and ready, red when available but not ready, and grey when
// unavailable. The tick follows the current printer alone. Text is dimmed in one combination: an
// unavailable printer that is not current, on a phone. Being current or being on a tablet is
// enough to keep the normal colours, as the fourth and last rows show.
TEST_F(KRPrinterCellTest, ACellShowsThePrintersStateInColoursDotAndTick)
{
    struct Case
    {
        bool available;
        bool ready;
        bool current;
        bool tablet;
        const char *dot;
        bool tick;
        bool normalColours;
    };
    const QList<Case> cases {
        { true, true, false, false, "Bubble_green", false, true },
        { true, false, false, false, "Bubble_red", false, true },
        { false, false, false, false, "Bubble_grey", false, false },
        { false, false, true, false, "Bubble_grey", true, true },
        { true, true, true, false, "Bubble_green", true, true },
        { true, true, true, true, "Bubble_green", true, true },
        { false, false, false, true, "Bubble_grey", false, true },
    };
    int serial = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 %2 %3 %4").arg(c.available).arg(c.ready).arg(c.current).arg(c.tablet).toStdString());
        platform::Device::current().setUserInterfaceIdiom(
            c.tablet ? platform::Device::UserInterfaceIdiom::Pad : platform::Device::UserInterfaceIdiom::Phone);
        const auto p = printer(QStringLiteral("C%1").arg(++serial), {}, c.available, c.ready);
        auto cell = cellFor(p);
        cell->updateForPrinter(p, c.current);
        EXPECT_TRUE(showsImage(cell->statusImageView(), QString::fromLatin1(c.dot)));
        // The right image alone does not prove that the dot is visible; it must also have been put
        // into the content view.
        EXPECT_EQ(cell->statusImageView()->superview(), cell->contentView());
        const auto icons = cell->printerIconsHolder()->printerIconViews();
        if (c.tick) {
            // Asserts and does not just expect, because first() on an empty list below would be
            // invalid.
            ASSERT_EQ(icons.size(), 1);
            EXPECT_TRUE(showsImage(icons.first(), c.tablet ? QStringLiteral("tick") : QStringLiteral("Checkmark")));
        } else {
            EXPECT_TRUE(icons.isEmpty());
        }
        EXPECT_EQ(cell->humanReadableNameLabel()->text(), p->humanReadableName());
        EXPECT_EQ(cell->nameLabel()->text(), p->name());
        if (c.normalColours) {
            EXPECT_EQ(cell->humanReadableNameLabel()->textColor(), QColor::fromRgbF(0.2, 0.2, 0.2));
            EXPECT_EQ(cell->nameLabel()->textColor(), QColor(139, 139, 139));
        } else {
            // The dimmed shade is taken from the cell's own UI builder, so the check keeps working
            // if the builder's grey changes.
            const QColor grey = UIBuilderOrPlain(cell.get())->lightGreyTextColor();
            EXPECT_EQ(cell->humanReadableNameLabel()->textColor(), grey);
            EXPECT_EQ(cell->nameLabel()->textColor(), grey);
        }
        EXPECT_TRUE(showsImage(cell->colorImageView(), QStringLiteral("color-printer-icon")));
    }
}

// Changing the flag is followed by an update in both directions, since it is the update that adds
// or removes the picture. A picture that is not wanted is taken out of its superview, so the test
// looks at the superview and not at a hidden flag.
TEST_F(KRPrinterCellTest, PictureBesideTheDotOnlyWhenAlwaysShownAndPrintLocationsKeepTheirs)
{
    const auto plain = printer(QStringLiteral("P1"));
    auto cell = cellFor(plain);
    cell->setShouldAlwaysShowPrinterIcon(false);
    cell->updateForPrinter(plain, false);
    EXPECT_EQ(cell->printerIconImageView()->superview(), nullptr);
    cell->setShouldAlwaysShowPrinterIcon(true);
    cell->updateForPrinter(plain, false);
    EXPECT_EQ(cell->printerIconImageView()->superview(), cell->contentView());
    EXPECT_TRUE(showsImage(cell->printerIconImageView(), QStringLiteral("GenericPrinterIcon")));

    // A print location has no dot, so even a factory cell that hides pictures beside dots shows it.
    const auto location = printer(QStringLiteral("L1"), { "msr" });
    auto locationCell = cellFor(location);
    // A precondition: were the flag on, the picture below would show for that reason and the
    // print-location rule would go untested.
    ASSERT_FALSE(locationCell->shouldAlwaysShowPrinterIcon());
    locationCell->updateForPrinter(location, false);
    EXPECT_EQ(locationCell->statusImageView()->superview(), nullptr);
    EXPECT_EQ(locationCell->printerIconImageView()->superview(), locationCell->contentView());
    EXPECT_TRUE(showsImage(locationCell->printerIconImageView(), QStringLiteral("MSRPlaceholder")));

    // The monochrome badge, and none on a secure pull-print queue, which names its PIN instead.
    services.value("P1")->monochrome = true;
    // The service changed after the printer and the cell were made. Updating with the same printer
    // must read it afresh, turning the colour badge into the black-and-white one.
    cell->updateForPrinter(plain, false);
    EXPECT_TRUE(showsImage(cell->colorImageView(), QStringLiteral("bw-printer-icon")));
    const auto pull = printer(QStringLiteral("Q1"), { "pull" });
    auto pullCell = cellFor(pull);
    pullCell->updateForPrinter(pull, false);
    EXPECT_TRUE(pullCell->colorImageView()->isHidden());
    EXPECT_EQ(pullCell->nameLabel()->text(), text("cUsePINToPrint"));
}

// Calls the manager's callback by hand, so the order of update and answer is fixed and no network
// is involved. The cell has to match the printer named in the answer with the one it shows now.
TEST_F(KRPrinterCellTest, ALateIconReplacesThePictureOnlyForThePrinterShown)
{
    const auto first = printer(QStringLiteral("I1"));
    const auto second = printer(QStringLiteral("I2"));
    auto cell = cellFor(first);
    cell->updateForPrinter(first, false);
    QImage icon(20, 20, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    auto &manager = MPPrinterIconManager::sharedPrinterIconManager();
    cell->printerIconManagerDidObtainIcon(&manager, icon, 0, GBPrinterIconPrinter::forPrinter(first));
    // Copies of a QImage share a cache key until one is modified, so equal keys mean that this
    // very picture was taken over and not just a similar one.
    EXPECT_EQ(cell->printerIconImageView()->image().image.cacheKey(), icon.cacheKey());

    // Reused for another printer: an answer about the first one is late and changes nothing.
    cell->updateForPrinter(second, false);
    // Taken after the cell moved to the second printer, so the baseline is what the second printer
    // shows. A key taken earlier would belong to the first icon.
    const qint64 shown = cell->printerIconImageView()->image().image.cacheKey();
    QImage late(20, 20, QImage::Format_ARGB32);
    late.fill(Qt::blue);
    cell->printerIconManagerDidObtainIcon(&manager, late, 0, GBPrinterIconPrinter::forPrinter(first));
    EXPECT_EQ(cell->printerIconImageView()->image().image.cacheKey(), shown);
}

// The attributed text has one grey run over the whole string, then a black run per match, found
// without regard to case. In "Office laser LASER printer" (26 characters) the keyword "laser"
// matches at 7 and at 13, each 5 long, and "nope" adds nothing, which makes three runs.
TEST_F(KRPrinterCellTest, SearchResultsShowKeywordsInBlackAndTheMatchedName)
{
    const auto p = printer(QStringLiteral("LaserJet"));
    auto cell = cellFor(p);
    cell->updateForPrinter(
        p, QStringLiteral("Office laser LASER printer"), { QStringLiteral("laser"), QStringLiteral("nope") }, false);
    const auto string = cell->humanReadableNameLabel()->attributedString();
    ASSERT_TRUE(string.has_value());
    EXPECT_EQ(string->string, QStringLiteral("Office laser LASER printer"));
    // Must hold before the runs are indexed below.
    ASSERT_EQ(string->runs.size(), 3);
    EXPECT_EQ(string->runs[0].foregroundColor, QColor::fromRgbF(0.3725, 0.3725, 0.3725));
    EXPECT_EQ(string->runs[0].length, 26);
    EXPECT_EQ(std::make_pair(string->runs[1].location, string->runs[1].length), std::make_pair(7, 5));
    EXPECT_EQ(std::make_pair(string->runs[2].location, string->runs[2].length), std::make_pair(13, 5));
    EXPECT_EQ(string->runs[2].foregroundColor, QColor(Qt::black));
    EXPECT_TRUE(cell->humanReadableNameLabel()->isApplyingAttributedStringColor());
    EXPECT_EQ(cell->nameLabel()->text(), p->name());

    // The search text is the printer's name: the second line shows the human-readable name.
    cell->updateForPrinter(p, p->name(), { QStringLiteral("model") }, false);
    // With the name already on the first line, the second line switches to the other name, so the
    // row does not say the same thing twice.
    EXPECT_EQ(cell->nameLabel()->text(), p->humanReadableName());
    // A Wi-Fi cell keeps the name on the second line for any other text.
    KRWiFiPrinterCell wifi;
    wifi.updateForPrinter(p, QStringLiteral("Office"), { QStringLiteral("office") }, false);
    EXPECT_EQ(wifi.nameLabel()->text(), p->name());
    // Without a search text the plain update runs.
    cell->updateForPrinter(p, QString(), {}, false);
    // A cell is reused between search and plain lists. If the plain update left the attributed
    // string in place, old highlights would stay on the next printer.
    EXPECT_FALSE(cell->humanReadableNameLabel()->attributedString().has_value());
    EXPECT_EQ(cell->humanReadableNameLabel()->text(), p->humanReadableName());
    EXPECT_FALSE(cell->attributedStringWithText(QString(), {}, p).has_value());
}

// First half: while an accessory is set, an update leaves the tick state alone, so a printer that
// is no longer current still has a Selected holder. Second half: the picture starts at 16 and is
// 50 wide, and another 16 brings the text to 82; the dot takes that place on the second line and
// pushes the name right by its width plus 8.
TEST_F(KRPrinterCellTest, AnAccessoryKeepsTheHoldersStateAndLayoutFollowsTheRules)
{
    const auto p = printer(QStringLiteral("A1"));
    auto cell = cellFor(p);
    cell->updateForPrinter(p, true);
    EXPECT_EQ(cell->printerIconsHolder()->state(), KRPrinterTypeIconsHolder::Selected);
    cell->setAccessoryType(platform::ui::TableViewCell::AccessoryType::DisclosureIndicator);
    cell->updateForPrinter(p, false);
    EXPECT_EQ(cell->printerIconsHolder()->state(), KRPrinterTypeIconsHolder::Selected);

    // Removes the accessory again so that the frames are measured for a plain row.
    cell->setAccessoryType(platform::ui::TableViewCell::AccessoryType::None);
    cell->updateForPrinter(p, false);
    // Frames are settled in the layout pass, so it has to run before any of them is read.
    cell->layoutIfNeeded();
    const QRectF content = cell->contentView()->frame();
    // Centres the picture in the content view's real height and rounds to a whole point: a height
    // of 81 would give (81 - 50) / 2 = 15.5, hence 16.
    EXPECT_EQ(cell->printerIconImageView()->frame(), QRectF(16, std::round((content.height() - 50) / 2), 50, 50));
    EXPECT_EQ(cell->humanReadableNameLabel()->frame().x(), 82);
    EXPECT_EQ(cell->humanReadableNameLabel()->frame().y(), 11); // the badge shows
    const QRectF dot = cell->statusImageView()->frame();
    EXPECT_EQ(dot.x(), 82);
    EXPECT_EQ(cell->nameLabel()->frame().x(), 82 + dot.width() + 8);
    // Allows half a point, as rounding frames to whole points can shift the two centres apart by
    // that much.
    EXPECT_NEAR(dot.center().y(), cell->nameLabel()->frame().center().y(), 0.5);
}

// The icon manager works on a wrapper and not on the printer itself. The wrapper must pass on
// name, model and address, lead back to the same printer through printerOf, and be null for a null
// printer. The service is made by hand here so that its model is known.
TEST_F(KRPrinterCellTest, TheIconManagerSeesThePrintersNamesAddressAndKind)
{
    auto service = std::make_shared<ReadyingPrintService>(GBPrintService::TRAKPrintServiceType, "G1");
    service->makeAndModel = QStringLiteral("Maker Laser 100");
    const auto plain = GBPrinter::printerWithPrintService(service);
    const auto location = printer(QStringLiteral("G2"), { "msr" });
    const auto icon = GBPrinterIconPrinter::forPrinter(plain);
    EXPECT_EQ(icon->name(), plain->name());
    EXPECT_EQ(icon->makeAndModelName(), QStringLiteral("Maker Laser 100"));
    EXPECT_EQ(icon->IPAddress(), plain->IPAddress());
    EXPECT_FALSE(icon->isMSVPrinter());
    EXPECT_TRUE(GBPrinterIconPrinter::forPrinter(location)->isMSRPrinter());
    EXPECT_EQ(GBPrinterIconPrinter::printerOf(icon), plain);
    EXPECT_EQ(GBPrinterIconPrinter::forPrinter(nullptr), nullptr);
    // The icon manager keys a plain printer by its model and a print location by its name.
    EXPECT_EQ(MPPrinterIconManager::iconKeyforPrinter(icon), QStringLiteral("Maker Laser 100"));
    EXPECT_EQ(MPPrinterIconManager::iconKeyforPrinter(GBPrinterIconPrinter::forPrinter(location)), location->name());
}

// Sizes are checked after sizeToFit, with no views, with two views, and in a state that has no
// images.
TEST_F(KRPrinterCellTest, TypeIconsHolderSizesToItsViewsAndIsEmptyWithoutThem)
{
    KRPrinterTypeIconsHolder holder;
    holder.sizeToFit();
    EXPECT_EQ(holder.frame().size(), QSizeF(0, 0));
    EXPECT_EQ(holder.requiredSize(), QSizeF(0, 0));

    // Outside the selected state: the cloud icon, then the Wi-Fi icon, 2 points apart.
    holder.setShowingWiFiPrinterIcon(true);
    // The Wi-Fi flag was set first, yet the cloud icon is expected first: the order is fixed by
    // the holder and not by the calls.
    holder.setShowingCloudPrinterIcon(true);
    holder.sizeToFit();
    const auto views = holder.printerIconViews();
    ASSERT_EQ(views.size(), 2);
    EXPECT_TRUE(showsImage(views[0], QStringLiteral("icon-orvio-normal")));
    EXPECT_TRUE(showsImage(views[1], QStringLiteral("icon-wireless-normal")));
    EXPECT_EQ(views[0]->frame().x(), 0);
    EXPECT_EQ(views[1]->frame().x(), views[0]->frame().width() + 2);
    // QRectF::right() is x plus width, so the last icon's right edge is the full width. Two icons
    // 10 wide would sit at 0 and 12 and give 22. The height is that of the taller one.
    EXPECT_EQ(holder.frame().size(),
        QSizeF(views[1]->frame().right(), std::max(views[0]->frame().height(), views[1]->frame().height())));

    // A state without images shows nothing.
    holder.setState(7);
    // Both icon flags are still on, so the empty result comes from the state alone, and the size
    // must shrink back to zero.
    holder.sizeToFit();
    EXPECT_TRUE(holder.printerIconViews().isEmpty());
    EXPECT_EQ(holder.frame().size(), QSizeF(0, 0));
}

// Three cells ask for icons of one model. Two stay on their printers and must both turn red; the
// third moves to another printer before the answer arrives and must keep that printer's picture.
TEST_F(KRPrinterCellTest, APrintersOwnIconReachesEveryCellOfItsModelButNotOneThatMovedOn)
{
    testsupport::LocalHttpServer server;
    const QByteArray png = redPrinterIconPNG();
    // The handler keeps its own copy of the bytes, so it does not depend on the local variable's
    // lifetime.
    server.route("/printer-icon.png",
        [png](const testsupport::HttpRequest &) { return testsupport::LocalHttpServer::text(200, png, "image/png"); });
    // A model of its own, so that no icon another test fetched is at hand.
    auto service = std::make_shared<IconAnnouncingPrintService>(
        GBPrintService::TRAKPrintServiceType, "R1", QStringLiteral("Icon Model R1"));
    service->readableName = QStringLiteral("Icon Office");
    service->makeAndModel = QStringLiteral("Icon Maker R1");
    // The port is known only once the server exists, so the address is put together here, before a
    // cell asks for the icon.
    service->icon = QStringLiteral("http://127.0.0.1:%1/printer-icon.png").arg(server.port());
    const auto announcing = GBPrinter::printerWithPrintService(service);
    const auto other = printer(QStringLiteral("R2"));
    // A second printer of the same model waits on the same fetch.
    auto twinService = std::make_shared<IconAnnouncingPrintService>(
        GBPrintService::TRAKPrintServiceType, "R3", QStringLiteral("Icon Model R3"));
    // The same model gives both printers the same icon key, although their names and services
    // differ. That is what lets one answer serve both cells.
    twinService->makeAndModel = service->makeAndModel;
    twinService->icon = service->icon;
    const auto twin = GBPrinter::printerWithPrintService(twinService);

    auto waiting = cellFor(announcing);
    waiting->updateForPrinter(announcing, false);
    auto twinCell = cellFor(twin);
    twinCell->updateForPrinter(twin, false);
    auto movedOn = cellFor(announcing);
    movedOn->updateForPrinter(announcing, false);
    // No event loop has run on purpose between the two updates, so the cell's first request is
    // still open when it changes printer.
    movedOn->updateForPrinter(other, false);
    // The baseline for the late answer: the picture of the other printer, before the icon arrives.
    const qint64 otherPicture = movedOn->printerIconImageView()->image().image.cacheKey();

    // Compares the centre pixel, since an icon decoded from the server's bytes is a new image
    // whose cache key the test cannot know. The null check comes first because a null image has no
    // pixel to read.
    auto isRed = [](const KRPrinterCell &cell) {
        const QImage shown = cell.printerIconImageView()->image().image;
        return !shown.isNull() && shown.pixelColor(shown.width() / 2, shown.height() / 2) == QColor(Qt::red);
    };
    ASSERT_TRUE(testsupport::waitUntil([&] { return isRed(*waiting); }));
    // Checked without a wait of its own: the answer that turned the first cell red must have
    // reached the twin as well.
    EXPECT_TRUE(isRed(*twinCell));
    // Shows that the picture really came from the server. It is a lower bound and does not fix the
    // number of requests.
    EXPECT_GE(server.requestCount(), 1);
    // Means something only after the wait above. Checked earlier, it would pass simply because no
    // answer had come yet.
    EXPECT_EQ(movedOn->printerIconImageView()->image().image.cacheKey(), otherPicture);
    EXPECT_FALSE(isRed(*movedOn));
}

#include "KRPrinterCellTest.moc"
