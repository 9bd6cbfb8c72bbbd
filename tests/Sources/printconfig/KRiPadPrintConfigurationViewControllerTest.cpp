/*
 * Checks the tablet's print settings screen as a whole: what its bar offers, when Done is shown,
 * how editing ends, where the bars lie and how all this follows the current printer. A typical
 * test makes a printer current, shows the tablet with a print info, taps items of the main bar and
 * reads the counts and lists that tabletPreview has gathered. State is mostly read after flush(),
 * once pending work has run. Two tests change state shared by the whole process, the device's
 * system version and the child makers, and set it again at their end.
 */
#include "TabletPrintConfigFixture.h"

#include "Sources/printconfig/KRPrintConfigurationButtonTabBarItem.h"
#include "Sources/printconfig/KRPrintConfigurationOptions.h"
#include "Sources/printconfig/KRPrintSettingTabBarItemBase.h"
#include "Sources/printconfig/KRSettingValueCell.h"
#include "Sources/printconfig/KRiPadPrintConfigurationUIBuilder.h"
#include "Sources/ui/KRBarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

using namespace printconfigtest;
using platform::ui::IndexPath;

namespace {

// The table below needs an image to be there or not; its size and colour are not checked.
QImage tabletSamplePreview()
{
    QImage image(40, 60, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

} // namespace

// Shows what each condition does to the bar: a cloud printer adds cAddToContacts, the photo preset
// swaps colour and layout for the photo tools, and an unavailable printer or invalid content
// leaves no bar.
TEST_F(TabletPrintConfigTest, ChildrenOfferedByPresetPrinterAndContent)
{
    struct Case
    {
        const char *name;
        QStringList kinds;
        bool available;
        QString category;
        // Has three states: an empty optional gives no verdict and the bar is still shown, while
        // false takes it away.
        std::optional<bool> contentValid;
        bool previewImage;
        bool tabBar;
        // Compared only when a bar is expected. An empty list then means a bar that is shown
        // without items, as for the print location with a preview.
        QStringList items;
    };
    const QStringList everyday { "cCopies", "cColorAndQuality", "cPaper", "cLayout" };
    const QList<Case> cases {
        { "wi-fi everyday", { "wifi" }, true, "everyday", std::nullopt, false, true, everyday },
        { "cloud everyday", { "cloud" }, true, "everyday", std::nullopt, false, true,
            everyday + QStringList { "cAddToContacts" } },
        { "wi-fi photo", { "wifi" }, true, "photo", std::nullopt, true, true,
            { "cCopies", "cPaper", "cCrop", "cRotate", "cMove", "cResize" } },
        { "print location with a preview", { "msv" }, true, "everyday", std::nullopt, true, true, {} },
        { "print location without a preview", { "msv" }, true, "everyday", std::nullopt, false, false, {} },
        { "mobile print location", {}, true, "everyday", std::nullopt, true, false, {} },
        { "unavailable printer", { "wifi" }, false, "everyday", std::nullopt, false, false, {} },
        { "invalid content", { "wifi" }, true, "everyday", false, false, false, {} },
    };
    int serial = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto made = settingsPrinter(QStringLiteral("T%1").arg(++serial), c.kinds);
        // The serial was raised in the line above, so both lines name the same printer, T1 in the
        // first row.
        services[QStringLiteral("T%1").arg(serial)]->available = c.available;
        manager.setCurrentPrinter(made);
        // Content and image are set anew in each row, because the fixture would carry over the
        // last row's values, and before the tablet is shown, because the bar is decided on then.
        tabletPreview.contentValid = c.contentValid;
        tabletPreview.image = c.previewImage ? std::optional<QImage>(tabletSamplePreview()) : std::nullopt;
        showTablet(printInfoFor(c.category, made));
        EXPECT_EQ(tablet->isTabBarPresented(), c.tabBar);
        if (c.tabBar) {
            QStringList expected;
            for (const QString &key : c.items)
                expected << text(key.toLatin1().constData());
            EXPECT_EQ(itemTitles(), expected);
            // A bar with nothing between its spaces gets no items at all.
            if (c.items.isEmpty()) {
                EXPECT_TRUE(tablet->tabBar()->items().empty());
            }
        }
    }
}

// The print info is built with a printer and still ends up with none: the manager's current
// printer wins over the one it came with.
TEST_F(TabletPrintConfigTest, NoCurrentPrinterLeavesThePrintInfoWithoutOne)
{
    auto info = printInfoFor("everyday", settingsPrinter("N1", { "wifi" }));
    manager.setCurrentPrinter(nullptr);
    showTablet(info);
    EXPECT_FALSE(info->printer());
    EXPECT_FALSE(tablet->isTabBarPresented());
}

TEST_F(TabletPrintConfigTest, LosingThePrinterClosesTheOpenGroupNotApplied)
{
    const auto made = settingsPrinter("L1", { "wifi" });
    manager.setCurrentPrinter(made);
    showTablet(printInfoFor("everyday", made));
    // Taken after the first showing, so that just the update caused by closing is counted.
    const int updates = tabletPreview.tabBarUpdates;
    tapView(mainItem("cPaper"));
    EXPECT_EQ(tabletPreview.starts, 1);
    EXPECT_TRUE(tablet->isDetailsTabBarPresented());

    // Here the bar goes because the content turns invalid; the printer itself stays current. The
    // tablet finds out when updateConfiguration() makes it look again.
    tabletPreview.contentValid = false;
    tablet->updateConfiguration();
    flush();
    EXPECT_FALSE(tablet->isTabBarPresented());
    EXPECT_FALSE(tablet->isDetailsTabBarPresented());
    // A group closed from outside ends editing once, with false, so what was open does not count
    // as applied.
    EXPECT_EQ(tabletPreview.finishes, QList<bool> { false });
    EXPECT_EQ(tabletPreview.tabBarUpdates, updates + 1);
}

// While a group has been opened, editing goes on until Done. Choosing a number of copies in that
// state writes the number but must not end editing.
TEST_F(TabletPrintConfigTest, DoneStaysWhileCopiesOpenAndAppliesWhenTapped)
{
    const auto made = settingsPrinter("D1", { "wifi" });
    manager.setCurrentPrinter(made);
    auto info = printInfoFor("everyday", made);
    showTablet(info);
    EXPECT_FALSE(doneShown());

    tapView(mainItem("cColorAndQuality"));
    EXPECT_TRUE(doneShown());
    EXPECT_TRUE(tablet->isDetailsTabBarPresented());

    // Copies replace the group; the Done button stays and choosing a number does not end editing.
    tapView(mainItem("cCopies"));
    EXPECT_TRUE(doneShown());
    EXPECT_FALSE(tablet->isDetailsTabBarPresented());
    auto *copies = dynamic_cast<KRPrintConfigurationNumberOfCopiesController *>(root()->numberOfCopiesController());
    // Both pointers are checked, since the next line goes through the popover to its list.
    ASSERT_TRUE(copies && copies->popoverViewController());
    platform::ui::TableView *list = copies->popoverViewController()->numberOfCopiesController()->tableView();
    // Rows count from 0 and copies from 1, so row 1 stands for 2 copies. The row's centre is
    // converted to window coordinates for the tap.
    testsupport::tap(
        *window, list->convertRectToView(list->rectForRowAtIndexPath(IndexPath::forRow(1, 0)), nullptr).center());
    flush();
    EXPECT_EQ(info->numberOfCopies(), 2u);
    EXPECT_FALSE(copies->isPresented());
    // The list closed without a finish being reported. The one finish comes from tapping Done
    // below.
    EXPECT_TRUE(tabletPreview.finishes.isEmpty());
    EXPECT_TRUE(doneShown());

    auto *done = root()->doneItem();
    tapView(done->button());
    EXPECT_EQ(tabletPreview.finishes, QList<bool> { true });
    EXPECT_FALSE(doneShown());
}

// The counterpart of the test above: copies are opened with no group before them, so there is no
// Done button and the choice itself ends editing.
TEST_F(TabletPrintConfigTest, CopiesListOpensOnTheCurrentRowAndTheSameChoiceStillCloses)
{
    const auto made = settingsPrinter("C1", { "wifi" });
    manager.setCurrentPrinter(made);
    auto info = printInfoFor("everyday", made);
    info->setNumberOfCopies(3);
    showTablet(info);

    tapView(mainItem("cCopies"));
    auto *copies = dynamic_cast<KRPrintConfigurationNumberOfCopiesController *>(root()->numberOfCopiesController());
    ASSERT_TRUE(copies && copies->popoverViewController());
    platform::ui::TableView *list = copies->popoverViewController()->numberOfCopiesController()->tableView();
    // Row 2 stands for the 3 copies set above, as rows start at 0.
    EXPECT_EQ(list->indexPathForSelectedRow(), IndexPath::forRow(2, 0));
    // The selected row sits in the middle of the list.
    const QRectF row = list->rectForRowAtIndexPath(IndexPath::forRow(2, 0));
    // The row's position is in content coordinates, so the scroll offset is taken off before it is
    // compared with half the visible height. Up to 30 either way is accepted.
    EXPECT_NEAR(row.center().y() - list->contentOffset().y(), list->bounds().height() / 2, 30);

    // The same number again: written, reported and closed, and with no Done button editing ends applied.
    testsupport::tap(*window, list->convertRectToView(row, nullptr).center());
    flush();
    EXPECT_EQ(info->numberOfCopies(), 3u);
    EXPECT_FALSE(copies->isPresented());
    EXPECT_EQ(tabletPreview.finishes, QList<bool> { true });
    auto *item = qobject_cast<KRNumberOfCopiesPrintSettingTabBarItem *>(copies->tabBarItem());
    ASSERT_TRUE(item);
    EXPECT_EQ(item->numberOfCopiesLabel()->text(), "3");
}

TEST_F(TabletPrintConfigTest, ADetailsBarReplacesTheOneShownAndBarsMoveDownFromSeven)
{
    const auto made = settingsPrinter("B1", { "wifi" });
    manager.setCurrentPrinter(made);
    showTablet(printInfoFor("everyday", made));
    auto *first = new KRPrintConfigurationTabBar();
    auto *second = new KRPrintConfigurationTabBar();
    // Replacing the first bar may delete it or just take it out of its superview. The guarded
    // pointer turns null on deletion, so the check below can accept both without touching a dead
    // object.
    QPointer<KRPrintConfigurationTabBar> firstAlive(first);
    tablet->showDetailsTabBar(first, true);
    tablet->showDetailsTabBar(second, false);
    EXPECT_EQ(tablet->detailsTabBar(), second);
    EXPECT_TRUE(!firstAlive || !firstAlive->superview());
    flush();
    // The details bar hangs directly under the main one, with no gap or overlap.
    EXPECT_EQ(second->frame().top(), tablet->tabBar()->frame().bottom());
    tablet->hideDetailsTabBarAnimated(false);
    flush();

    // On 6.1 the bar starts at 0 and the holder at 60; on 7.0 both move down by 20, to 20 and 80.
    for (const auto &[version, top] : { std::pair { "6.1", 0.0 }, std::pair { "7.0", 20.0 } }) {
        SCOPED_TRACE(version);
        platform::Device::current().setSystemVersion(QString::fromLatin1(version));
        // Lays out again after the version change, so the frames read below belong to the new
        // version.
        tablet->layoutViews();
        EXPECT_EQ(tablet->tabBar()->frame().top(), top);
        EXPECT_EQ(tablet->internalHolderView()->frame().top(), top + 60);
    }
    // The device object outlives this test, and later tests would otherwise be laid out as on 7.0.
    platform::Device::current().setSystemVersion(QStringLiteral("17.0"));
}

// The photo preset does not offer cColorAndQuality, so its item has to leave the bar, but without
// being deleted: the same object is put back when the preset returns.
TEST_F(TabletPrintConfigTest, ItemsOfChildrenThatComeAndGoSurvive)
{
    const auto made = settingsPrinter("S1", { "wifi" });
    manager.setCurrentPrinter(made);
    showTablet(printInfoFor("everyday", made));
    // Becomes null if the item is deleted, which is what the assertions after each change look
    // for.
    QPointer<KRTabBarItem> colour(mainItem("cColorAndQuality"));
    ASSERT_TRUE(colour);
    tablet->setPrintInfo(printInfoFor("photo", made));
    flush();
    ASSERT_TRUE(colour);
    EXPECT_FALSE(colour->superview());
    tablet->setPrintInfo(printInfoFor("everyday", made));
    flush();
    ASSERT_TRUE(colour);
    // Compares addresses, so a new item with the same title would fail.
    EXPECT_EQ(mainItem("cColorAndQuality"), colour.data());
}

TEST(KRiPadPrintConfigurationUIBuilderTest, TabletsGetTheTabletTwinOfThePrintSettingsBuilder)
{
    // Both calls ask for the same base type and differ in the idiom alone: 1 gives the tablet
    // builder with its own bar buttons, 0 gives one that is not a tablet builder.
    const auto tablet = KRUIBuilder::initForDeviceIdiom<KRPrintConfigurationUIBuilder>(1);
    ASSERT_TRUE(qobject_cast<KRiPadPrintConfigurationUIBuilder *>(tablet.get()));
    EXPECT_TRUE(dynamic_cast<KRiPadBackBarButtonItem *>(tablet->backBarButtonItem().get()));
    EXPECT_TRUE(dynamic_cast<KRiPadBarButtonItem *>(tablet->barButtonItem().get()));
    const auto phone = KRUIBuilder::initForDeviceIdiom<KRPrintConfigurationUIBuilder>(0);
    EXPECT_FALSE(qobject_cast<KRiPadPrintConfigurationUIBuilder *>(phone.get()));
}

namespace {

// A child made by another part of the application: offered while the print info holds one image per sheet.
class OneImageTabletChild : public KRPrintConfigurationController
{
public:
    using KRPrintConfigurationController::KRPrintConfigurationController;
    // The title is plain text and not a key, so the test can look for it among the item titles as
    // it stands.
    void setup() override
    {
        auto *item = KRPrintConfigurationTabBarItem::tabBarItem<KRPrintSettingTabBarItemBase>();
        item->titleLabel()->setText(QStringLiteral("One image"));
        setTabBarItem(item);
    }
    // Without a print info the child is not offered. The number is read on each call, so a change
    // counts the next time the bar is refreshed.
    bool isAvailable() const override { return printInfo() && printInfo()->numberOfImages() == 1; }
};

} // namespace

TEST_F(TabletPrintConfigTest, ChildMakersFillTheirSlotsAndImagesPerSheetRefreshTheBar)
{
    auto &makers = KRPrintConfigurationRootController::childMakers();
    // childMakers() hands out a reference to shared state, so a copy is kept to put back at the
    // end. Without that, later tests would get the child made here.
    const auto saved = makers;
    makers.photoCrop = [](const std::shared_ptr<GBPrintInfo> &info) {
        return KRPrintConfigurationController::create<OneImageTabletChild>(info);
    };
    // A maker may return null; the bar is still built from the other children.
    makers.contacts = [](const std::shared_ptr<GBPrintInfo> &) { return nullptr; };
    const auto made = settingsPrinter("M1", { "wifi" });
    manager.setCurrentPrinter(made);
    auto info = printInfoFor("photo", made);
    // Two images keep the new child unavailable at first, so its later appearance can be put down
    // to the refresh.
    info->setNumberOfImages(2);
    showTablet(info);
    EXPECT_FALSE(itemTitles().contains("One image"));

    info->setNumberOfImages(1);
    // The root is told of the change by hand, as a setting screen would do, with 2 as the old
    // number and 1 as the new.
    root()->settingsChangeNotifierDidChangeSetting(nullptr, QStringLiteral("numberOfImages"), 2, 1);
    flush();
    EXPECT_TRUE(itemTitles().contains("One image"));
    makers = saved;
}

// Nothing but the manager is touched after the tablet is shown, apart from the availability flags,
// so the changes seen in the bar come from its notices.
TEST_F(TabletPrintConfigTest, PrinterChangesWhileShownRebuildTheBar)
{
    const auto wifi = settingsPrinter("W1", { "wifi" });
    const auto cloud = settingsPrinter("W2", { "cloud" });
    // A printer with no kinds gets no bar, which makes it the printer that takes the bar away
    // further down.
    const auto location = settingsPrinter("W3", {});
    manager.setCurrentPrinter(wifi);
    auto info = printInfoFor("everyday", wifi);
    showTablet(info);
    const QStringList everyday { text("cCopies"), text("cColorAndQuality"), text("cPaper"), text("cLayout") };
    EXPECT_EQ(itemTitles(), everyday);

    // Another current printer: the print info follows it and the bar is built for it.
    manager.setCurrentPrinter(cloud);
    flush();
    EXPECT_EQ(info->printer(), cloud);
    EXPECT_EQ(itemTitles(), everyday + QStringList { text("cAddToContacts") });
    manager.setCurrentPrinter(location);
    flush();
    EXPECT_FALSE(tablet->isTabBarPresented());

    // The current printer going away takes the bar with it; another printer's news changes nothing.
    manager.setCurrentPrinter(wifi);
    flush();
    // The bar must be back before the next steps, otherwise its absence at the end would prove
    // nothing.
    ASSERT_TRUE(tablet->isTabBarPresented());
    // The flag changes before the manager is told, so whoever asks the service on that notice gets
    // the new answer. W2 is no longer current here, and its loss must leave the bar alone; the
    // same steps for W1 remove it.
    services["W2"]->available = false;
    manager.printerDidBecomeAvailable(cloud.get(), false);
    flush();
    EXPECT_TRUE(tablet->isTabBarPresented());
    services["W1"]->available = false;
    manager.printerDidBecomeAvailable(wifi.get(), false);
    flush();
    EXPECT_FALSE(tablet->isTabBarPresented());
}
