/*
 * Drives the tablet's settings grid with taps and checks what follows: the value in the print
 * info, the preview requests, the screens reported and the look of the tiles. The tests that show
 * the tablet share one path: a printer is made current, a print info is built for a preset, the
 * tablet is shown, and openSetting() taps a group and then a setting to reach the grid. Two tests
 * show no tablet and put their questions straight to the setting controllers. Names of printers
 * differ from round to round, since several rounds share one fixture.
 */
#include "TabletPrintConfigFixture.h"

#include "Sources/printconfig/KRPrintSettingTabBarItemBase.h"
#include "Sources/printconfig/KRSettingValueCell.h"
#include "platform/ui/Label.h"

using namespace printconfigtest;
using platform::ui::IndexPath;

namespace {

// Records what a grid reports.
class GridReports : public MPSettingsChangeNotifierDelegate
{
public:
    // Stores the values in the order setting, from, to, so a test reads them as [0], [1] and [2]
    // of one report.
    void settingsChangeNotifierDidChangeSetting(
        MPSettingsChangeNotifier *, const QString &setting, const QVariant &from, const QVariant &to) override
    {
        reports << QVariantList { setting, from, to };
    }
    QList<QVariantList> reports;
};

// The helpers assert nothing themselves. A null from openSetting() is for the test to catch before
// it touches the grid.
class SettingGridTest : public TabletPrintConfigTest
{
protected:
    // Opens a group of the main bar, then one of its settings, as the user does.
    KRSettingGridViewController *openSetting(const char *groupKey, const char *settingKey)
    {
        // The group has to be tapped first, because the root's current controller is read right
        // afterwards and taken as the group just opened.
        tapView(mainItem(groupKey));
        auto *group = dynamic_cast<KRPrintConfigurationGroupController *>(root()->currentController().get());
        // Also ends here when nothing is open, as a dynamic_cast of null gives null.
        if (!group)
            return nullptr;
        // A setting is found by its shown title, not its position. Items of another type are
        // skipped by the cast, and the loop does not stop at a match, so the titles within a group
        // have to differ. With no match nothing is tapped.
        for (KRTabBarItem *item : group->toolbar()->items())
            if (auto *setting = qobject_cast<KRPrintSettingTabBarItemBase *>(item))
                if (setting->titleLabel()->text() == text(settingKey))
                    tapView(item);
        // Null when no details controller is up or it is not a grid.
        return dynamic_cast<KRSettingGridViewController *>(tablet->detailsViewController());
    }
    KRSettingValueCell *tile(KRSettingGridViewController *grid, int index)
    {
        // The cast is unchecked, so the index has to name an existing tile of section 0.
        return static_cast<KRSettingValueCell *>(grid->collectionView()->cellForItemAtIndexPath({ 0, index }));
    }
    std::vector<IndexPath> selectedTiles(KRSettingGridViewController *grid)
    {
        return grid->collectionView()->indexPathsForSelectedItems();
    }
};

} // namespace

// Both presets write the tapped paper size to the print info, but the photo one must also ask for
// exactly one preview, and the everyday one for none.
TEST_F(SettingGridTest, PaperSizeGridShowsTheOptionsAndAPhotoAsksForAPreviewFirst)
{
    for (const QString category : { "photo", "everyday" }) {
        SCOPED_TRACE(category.toStdString());
        const auto made = settingsPrinter("P" + category, { "wifi" });
        manager.setCurrentPrinter(made);
        tabletPreview.image = QImage(10, 10, QImage::Format_ARGB32);
        // The second round would otherwise start with the preview counted for the photo and miss
        // its expected 0. Resetting before the tablet is shown also means that a preview asked for
        // while showing or opening would be counted.
        tabletPreview.previews = 0;
        auto info = printInfoFor(category, made);
        showTablet(info, KRPrintConfigurationOptions::ImagesPerSheet | 1);
        KRSettingGridViewController *grid = openSetting("cPaper", "cSize");
        ASSERT_TRUE(grid);
        // Over the preview's holder, one tile per option with its name.
        EXPECT_EQ(grid->view()->superview(), tablet->internalHolderView());
        const QList<GBPaperOption> options = info->availablePaperOptions();
        ASSERT_EQ(grid->collectionView()->numberOfItemsInSection(0), int(options.size()));
        // Two options are the least this test can work with: one is current and the other gets
        // tapped.
        ASSERT_GE(options.size(), 2);
        EXPECT_EQ(tile(grid, 0)->title(), options[0].humanReadableName());
        // A current paper missing from the options would give -1, which matches no tile, and the
        // selection check would fail.
        const int current = int(options.indexOf(*info->paperOption()));
        EXPECT_EQ(selectedTiles(grid), std::vector<IndexPath>({ { 0, current } }));

        // Picks a tile that is not selected: current 0 gives 1, current 3 gives 0.
        const int other = current == 0 ? 1 : 0;
        tapView(tile(grid, other));
        EXPECT_EQ(info->paperOption()->name(), options[other].name());
        EXPECT_EQ(tabletPreview.previews, category == "photo" ? 1 : 0);
        EXPECT_TRUE(screensReported().contains("screen /preview/paper"));
        EXPECT_TRUE(screensReported().contains("screen /preview/paper/size"));
    }
}

// A value with no tile of its own is still the setting's current value, so the next choice has to
// report it as the old one.
TEST_F(SettingGridTest, AValueNotOfferedSelectsNoTileAndAChoiceReportsTheValidatedValue)
{
    const auto made = settingsPrinter("Q1", { "wifi" });
    manager.setCurrentPrinter(made);
    auto info = printInfoFor("everyday", made);
    showTablet(info);
    // Written before the grid opens, so the selection checked below is the one the grid starts
    // with.
    info->setValue(QStringLiteral("unheard-of"), QStringLiteral("quality"));
    KRSettingGridViewController *grid = openSetting("cColorAndQuality", "cQuality");
    ASSERT_TRUE(grid);
    EXPECT_TRUE(selectedTiles(grid).empty());
    EXPECT_TRUE(screensReported().contains("screen /preview/color-quality/quality"));

    GridReports reports;
    // Set after the grid has opened, so that the single report expected below can come from the
    // choice alone.
    grid->setDelegate(&reports);
    const QVariantList values = grid->values();
    ASSERT_FALSE(values.isEmpty());
    // Calls the selection handler directly instead of tapping, which leaves touch handling out of
    // this test. Row 0 exists because the values were found not to be empty.
    grid->didSelectItemAtIndexPath(grid->collectionView(), { 0, 0 });
    ASSERT_EQ(reports.reports.size(), 1);
    EXPECT_EQ(reports.reports[0][0], "quality");
    EXPECT_EQ(reports.reports[0][1], "unheard-of");
    // Compared with what the print info holds after the choice and not with values[0], because
    // validation may settle on another value than the one picked.
    EXPECT_EQ(reports.reports[0][2], info->valueForKey("quality"));
}

// Follows one touch from press to lifting outside the tile, then presses the chosen tile.
// Selection and highlight are checked apart: a press highlights, and the selection stays where it
// was.
TEST_F(SettingGridTest, TouchingAnotherTileKeepsTheChosenOneAndFadesItsOwnBackgroundIn)
{
    const auto made = settingsPrinter("T1", { "wifi" });
    manager.setCurrentPrinter(made);
    auto info = printInfoFor("everyday", made);
    showTablet(info);
    KRSettingGridViewController *grid = openSetting("cPaper", "cSource");
    ASSERT_TRUE(grid);
    // A second value is needed so that there is a tile to touch besides the chosen one.
    ASSERT_GE(grid->values().size(), 2);
    const std::vector<IndexPath> chosen = selectedTiles(grid);
    ASSERT_EQ(chosen.size(), 1u);
    const int other = chosen[0].row == 0 ? 1 : 0;
    KRSettingValueCell *touched = tile(grid, other);
    platform::ui::View *background = touched->selectedBackgroundView();
    ASSERT_TRUE(background);

    // Converting to a null view gives window coordinates, which is what press() takes along with
    // the window.
    const QPointF centre = touched->convertRectToView(touched->bounds(), nullptr).center();
    testsupport::press(*window, centre);
    EXPECT_TRUE(tile(grid, chosen[0].row)->isSelected());
    EXPECT_TRUE(touched->isHighlighted());
    // Read straight after the press, when the fade has hardly begun, so the shown alpha is still
    // about 0. After settle() it has reached about 1. The 0.05 leaves room for the little time
    // that passes in between.
    EXPECT_NEAR(background->presentationAlpha(), 0, 0.05);
    settle();
    EXPECT_NEAR(background->presentationAlpha(), 1, 0.05);
    // Leaving the tile fades it out again; lifting elsewhere chooses nothing.
    testsupport::move(*window, QPointF(2, centre.y()));
    settle();
    EXPECT_FALSE(touched->isHighlighted());
    EXPECT_NEAR(background->alpha(), 0, 0.05);
    // Lifts where the move ended: at the tile's height but at x 2, by the left edge of the window
    // and off the tile.
    testsupport::release(*window, QPointF(2, centre.y()));
    flush();
    EXPECT_EQ(selectedTiles(grid), chosen);

    // Touching the chosen tile leaves its background as it is.
    KRSettingValueCell *chosenTile = tile(grid, chosen[0].row);
    const QPointF chosenCentre = chosenTile->convertRectToView(chosenTile->bounds(), nullptr).center();
    testsupport::press(*window, chosenCentre);
    // Read with no settle() and compared exactly: the background of a chosen tile is already fully
    // shown, so a fade restarted by the press would show up here as a value below 1.
    EXPECT_EQ(chosenTile->selectedBackgroundView()->presentationAlpha(), 1);
    EXPECT_FALSE(chosenTile->isHighlighted());
    // Ends the touch so that none is left down when the test finishes.
    testsupport::release(*window, chosenCentre);
    flush();
}

// The controller is asked with a null grid, so its answers have to come from the value and the
// print info's printer.
TEST_F(SettingGridTest, TwoSidedTitlesFollowWhetherThePrinterPrintsThroughTheCloud)
{
    // The same titles the picture table gives, reached through the printer's current service.
    struct Case
    {
        QString serviceType;
        const char *off;
        const char *on;
    };
    // The title for "on" is the same in both rows. The one for "off" is not: c2SidedOff for the
    // first service, cQualityNormal for the second.
    const QList<Case> cases {
        { GBPrintService::GBCPPrintServiceType, "c2SidedOff", "c2SidedOn" },
        { GBPrintService::TRAKPrintServiceType, "cQualityNormal", "c2SidedOn" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.serviceType.toStdString());
        auto service = std::make_shared<FakePrintService>(c.serviceType, "DX-" + c.serviceType);
        auto made = GBPrinter::printerWithPrintService(service);
        auto info = printInfoFor("everyday", made);
        auto duplex = KRPrintConfigurationController::create<KRPrintConfigurationDuplexController>(info);
        EXPECT_EQ(duplex->settingGridViewControllerRequiresTitleForValue(nullptr, "off"), text(c.off));
        EXPECT_EQ(duplex->settingGridViewControllerRequiresTitleForValue(nullptr, "on"), text(c.on));
        // Checks that there is a picture, not which one.
        EXPECT_FALSE(duplex->settingGridViewControllerRequiresImageForValue(nullptr, "on").isNull());
    }
}

// Each row after the first, except the last, changes one thing from the first, so a failing row
// points to its cause. The last row builds on the one before it by also taking duplex-mode from
// the printer.
TEST_F(SettingGridTest, SettingsOfferedByPrinterPresetOptionsAndOrientationMode)
{
    // Keeps the entries that are not exactly "duplex-mode". The $ inside the lookahead means that
    // a longer name with the same beginning would stay.
    const QStringList withoutDuplex = QStringList(kEverySetting).filter(QRegularExpression("^(?!duplex-mode$)"));
    struct Case
    {
        const char *what;
        const char *preset;
        bool monochrome;
        // Handed to all three groups. With 1 the colour setting can be offered, with 0 it is left
        // out even on a colour printer.
        quint64 options;
        // With 1 cOrientation can be offered, with 0 it is not.
        quint64 orientationMode;
        QStringList changeable;
        QStringList colorAndQuality;
        QStringList paper;
        QStringList layout; // empty: the layout group is not offered
    };
    // A group with no setting left is not offered itself. Mode 0 alone leaves the layout group
    // cTwoSided; without duplex-mode as well nothing remains and the group goes. The photo row
    // loses the layout group although its printer and mode allow both settings.
    const Case cases[] = {
        { "colour everyday", "everyday", false, 1, 1, kEverySetting, { "cQuality", "cColor" }, { "cSize", "cSource" },
            { "cOrientation", "cTwoSided" } },
        { "monochrome printer", "everyday", true, 1, 1, kEverySetting, { "cQuality" }, { "cSize", "cSource" },
            { "cOrientation", "cTwoSided" } },
        { "colour not asked for", "everyday", false, 0, 1, kEverySetting, { "cQuality" }, { "cSize", "cSource" },
            { "cOrientation", "cTwoSided" } },
        { "photo", "photo", false, 1, 1, kEverySetting, { "cQuality", "cColor" }, { "cSize", "cSource", "cType" }, {} },
        { "fixed orientation", "everyday", false, 1, 0, kEverySetting, { "cQuality", "cColor" }, { "cSize", "cSource" },
            { "cTwoSided" } },
        { "fixed orientation, one-sided printer", "everyday", false, 1, 0, withoutDuplex, { "cQuality", "cColor" },
            { "cSize", "cSource" }, {} },
    };
    // Collects the titles in the order the group gives its controllers, so the comparisons below
    // check order too. The cast relies on each available child having a setting item.
    const auto offered = [](KRPrintConfigurationGroupController &group) {
        QStringList titles;
        for (const auto &child : group.availableConfiqurationControllers())
            titles << static_cast<KRPrintSettingTabBarItemBase *>(child->tabBarItem())->titleLabel()->text();
        return titles;
    };
    const auto texts = [](const QStringList &keys) {
        QStringList out;
        for (const QString &key : keys)
            out << platform::localizedString(key);
        return out;
    };
    int serial = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("AV%1").arg(++serial);
        const auto made = settingsPrinter(name, { "wifi" }, c.changeable);
        // The name doubles as the key of the fake service. The flag is set before the controllers
        // are made, so they never see the printer as a colour one.
        services[name]->monochrome = c.monochrome;
        auto info = printInfoFor(c.preset, made);
        info->setPrintOrientationMode(c.orientationMode);
        const auto colorAndQuality
            = KRPrintConfigurationController::create<KRPrintConfigurationColorAndQualityController>(info);
        const auto paper = KRPrintConfigurationController::create<KRPrintConfigurationPaperController>(info);
        const auto layout = KRPrintConfigurationController::create<KRPrintConfigurationLayoutController>(info);
        // The list type is spelled out because the three get() calls return different pointer
        // types, from which no common element type could be deduced.
        for (KRPrintConfigurationGroupController *group : std::initializer_list<KRPrintConfigurationGroupController *> {
                 colorAndQuality.get(), paper.get(), layout.get() })
            group->setConfigurationOptions(c.options);
        EXPECT_EQ(offered(*colorAndQuality), texts(c.colorAndQuality));
        EXPECT_EQ(offered(*paper), texts(c.paper));
        EXPECT_EQ(layout->isAvailable(), !c.layout.isEmpty());
        if (!c.layout.isEmpty()) {
            EXPECT_EQ(offered(*layout), texts(c.layout));
        }
    }
}

// Opening a setting has to report exactly two screens, the group's and then the setting's.
TEST_F(SettingGridTest, EachGroupAndSettingReportsItsScreenWhenOpened)
{
    struct Case
    {
        const char *preset;
        const char *group;
        const char *setting;
        QStringList screens;
    };
    // The cType row uses the photo preset because the everyday one offers just cSize and cSource
    // under cPaper.
    const Case cases[] = {
        { "everyday", "cColorAndQuality", "cQuality", { "/preview/color-quality", "/preview/color-quality/quality" } },
        { "everyday", "cColorAndQuality", "cColor", { "/preview/color-quality", "/preview/color-quality/color" } },
        { "everyday", "cPaper", "cSize", { "/preview/paper", "/preview/paper/size" } },
        { "everyday", "cPaper", "cSource", { "/preview/paper", "/preview/paper/source" } },
        { "photo", "cPaper", "cType", { "/preview/paper", "/preview/paper/type" } },
        { "everyday", "cLayout", "cOrientation", { "/preview/layout", "/preview/layout/orientation" } },
        { "everyday", "cLayout", "cTwoSided", { "/preview/layout", "/preview/layout/two-sided" } },
    };
    int serial = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.group) + " " + c.setting);
        const auto made = settingsPrinter(QStringLiteral("AN%1").arg(++serial), { "wifi" });
        manager.setCurrentPrinter(made);
        auto info = printInfoFor(c.preset, made);
        // With mode 0 the layout group would hold no cOrientation, and that row would find nothing
        // to tap.
        info->setPrintOrientationMode(1);
        showTablet(info);
        // Drops what earlier rows and the showing of the tablet have reported, since the whole
        // list is compared below.
        analytics->clear();
        EXPECT_TRUE(openSetting(c.group, c.setting));
        QStringList expected;
        for (const QString &screen : c.screens)
            expected << "screen " + screen;
        EXPECT_EQ(screensReported(), expected);
    }
}
