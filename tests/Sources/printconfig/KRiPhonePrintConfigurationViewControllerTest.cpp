/*
 * Drives the print settings screen as a user would, by tapping rows and going back, and checks the
 * rows it lists, the print info it writes and the calls it makes to the preview. The suite name is
 * an alias of a shared fixture, which supplies the printer manager, the fake printer services, the
 * recording preview and the navigation helpers. Tests typically make a printer, set it as current,
 * build a print info for a category and pass it to show() with an options number. That order
 * matters, because fake constraints and the current printer have to be in place before the rows
 * are built. Rows are looked up by section index and element name, since their positions shift
 * with category, options and disclosure.
 */
#include "PrintConfigScreenFixture.h"

#include "Sources/printconfig/GBPapersTableViewController.h"
#include "Sources/printconfig/GBSettingTableViewController.h"
#include "Sources/printconfig/KREditRangeCell.h"
#include "Sources/printconfig/KRPrintSettingPageRangeTableViewController.h"
#include "Sources/printconfig/KRPrintSettingsTableViewSection.h"
#include "Sources/printers/KRPrinterCell.h"
#include "Sources/shell/KRCurrentPrinterTableViewSection.h"
#include "Sources/ui/KRNumbersControlCell.h"
#include "Sources/ui/KRSegmentedControl.h"
#include "Sources/ui/KRTabBar.h"
#include "platform/Bundle.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextField.h"
#include "ui/RecordingInterface.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

using namespace printconfigtest;

namespace {

// Taken from the element class rather than written as a literal, so the expected row lists follow
// the class if its name changes.
const QString kSettingsScreenDisclosureRow = KRDisclosureTableViewSectionElement::elementName();

using KRiPhonePrintConfigurationViewControllerTest = PrintConfigScreenTest;

} // namespace

// The disclosure row toggles in place: it stays last in the section while the optional rows come
// and go above it, so its own index changes between the two taps.
TEST_F(KRiPhonePrintConfigurationViewControllerTest, MoreOptionsInsertsTheOptionalRowsAboveItselfAndHidingRemovesThem)
{
    const auto a = settingsPrinter("A");
    manager.setCurrentPrinter(a);
    show(printInfoFor("everyday", a), 10);
    ASSERT_EQ(screen->sections().size(), 2);
    EXPECT_NE(qobject_cast<KRCurrentPrinterTableViewSection *>(screen->sections()[0].get()), nullptr);
    EXPECT_EQ(rowNames(1), (QStringList { "numberOfCopies", "paper-option", kSettingsScreenDisclosureRow }));
    EXPECT_EQ(screensReported(), QStringList { "screen /print-settings" });

    // Index 2 is the disclosure row while the section is closed. Opening inserts four rows before
    // it, which is why the closing tap further down uses index 6.
    tapRow(1, 2);
    const QStringList disclosed = { "numberOfCopies", "paper-option", "quality", "duplex-mode", "paperSource",
        "orientation", kSettingsScreenDisclosureRow };
    EXPECT_EQ(rowNames(1), disclosed);
    // The section's elements and the table view keep separate row counts. Both are checked because
    // an insertion that reaches only one of them would leave later index paths pointing at the
    // wrong rows.
    EXPECT_EQ(table()->numberOfRowsInSection(1), disclosed.size());
    // The tap must expand the section without pushing another screen.
    EXPECT_TRUE(screen->navigationController()->topViewController() == screen.get());

    tapRow(1, 6);
    EXPECT_EQ(rowNames(1), (QStringList { "numberOfCopies", "paper-option", kSettingsScreenDisclosureRow }));
    EXPECT_EQ(table()->numberOfRowsInSection(1), 3);
}

// Each case pairs a preset category, an options number and printer kinds with the exact row order
// expected once the section is disclosed. An option alone is not enough for a row: with 15, the
// mixed category still has no selectedPageRange, and neither does everyday on a cloud printer.
TEST_F(KRiPhonePrintConfigurationViewControllerTest, RowsByPresetCategoryOptionsAndPrinterKind)
{
    struct Case
    {
        const char *what;
        QString category;
        // Combined as bits. In these tests 1 goes with colorMode, 4 with selectedPageRange, 8 with
        // the leading printer section and 32 with numberOfImages, each subject to the category.
        // For example 42 is 32 + 8 + 2, and 15 is 8 + 4 + 2 + 1.
        quint64 options;
        QStringList kinds;
        QStringList rows; // with the optional rows shown
    } cases[] = {
        { "photo", "photo", 10, { "wifi" },
            { "numberOfCopies", "paper-option", "media", "paperSource", kSettingsScreenDisclosureRow } },
        { "photo, images per sheet", "photo", 42, { "wifi" },
            { "numberOfCopies", "paper-option", "media", "paperSource", "numberOfImages",
                kSettingsScreenDisclosureRow } },
        { "mixed", "mixed", 15, { "wifi" },
            { "numberOfCopies", "colorMode", "paper-option", "paperSource", kSettingsScreenDisclosureRow } },
        { "everyday, colour and page range", "everyday", 15, { "wifi" },
            { "numberOfCopies", "colorMode", "paper-option", "quality", "selectedPageRange", "duplex-mode",
                "paperSource", "orientation", kSettingsScreenDisclosureRow } },
        { "everyday on a cloud printer: no page range", "everyday", 15, { "cloud" },
            { "numberOfCopies", "colorMode", "paper-option", "quality", "duplex-mode", "paperSource", "orientation",
                kSettingsScreenDisclosureRow } },
        { "without the printer section", "everyday", 6, { "wifi" },
            { "numberOfCopies", "paper-option", "quality", "selectedPageRange", "duplex-mode", "paperSource",
                "orientation", kSettingsScreenDisclosureRow } },
    };
    int serial = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new name per case, P1, P2 and so on, keeps the cases apart, because last-used settings
        // are found again by any printer object of the same name.
        const auto p = settingsPrinter(QStringLiteral("P%1").arg(++serial), c.kinds);
        manager.setCurrentPrinter(p);
        show(printInfoFor(c.category, p), c.options);
        // Serves both as the number of printer sections and as the index of the settings section.
        // Options 15 contain 8, so the settings are section 1; options 6 do not, so they move up
        // to section 0.
        const int settings = (c.options & 8) ? 1 : 0;
        // A cloud printer's e-mail section follows the settings.
        const int email = c.kinds.contains("cloud") ? 1 : 0;
        // For the cloud case this is 1 + 1 + 1 = 3 sections; for options 6 on a wifi printer it is
        // 0 + 1 + 0 = 1.
        ASSERT_EQ(screen->sections().size(), settings + 1 + email);
        screen->printSettingsTableViewSection()->setDisclosed(true, false);
        EXPECT_EQ(rowNames(settings), c.rows);
    }
}

// The duplex-mode row depends on the chosen paper as well as on the category. All papers are tried
// on one screen, with the letter size last, so the row must also come back after having been
// removed.
TEST_F(KRiPhonePrintConfigurationViewControllerTest, TwoSidedRowGoneOnSmallPhotoPapers)
{
    const auto a = settingsPrinter("A");
    manager.setCurrentPrinter(a);
    auto info = printInfoFor("everyday", a);
    show(info, 10);
    screen->printSettingsTableViewSection()->setDisclosed(true, false);
    const QList<std::pair<QString, bool>> cases = { { "photo-4x6-10x15", false }, { "photo-l-35x5", false },
        { "photo-5x7-13x18", false }, { "na-letter", true } };
    for (const auto &[paper, shown] : cases) {
        SCOPED_TRACE(paper.toStdString());
        info->setPaper(genericPaper(paper));
        // Confirms that the print info accepted the paper; otherwise a missing row could be put
        // down to the wrong size.
        ASSERT_EQ(info->paperOption()->name(), paper);
        // The paper was set directly on the print info, not through a row, so the screen has to be
        // told to work out its rows again.
        screen->update();
        EXPECT_EQ(rowNames(1).contains("duplex-mode"), shown);
    }
}

// Follows a setting with several allowed values through the whole trip: row, value screen,
// immediate write to the print info, and the refreshed row after going back.
TEST_F(KRiPhonePrintConfigurationViewControllerTest, DefaultRowOpensItsValueScreenWhichWritesAtOnce)
{
    const auto a = settingsPrinter("A");
    manager.setCurrentPrinter(a);
    auto constrains = std::make_shared<FakeConstrains>();
    // The order of this list is the row order on the value screen: color is row 0 and
    // black-and-white is row 1. Two values are also what makes the row open a screen at all.
    constrains->allowed.insert("colorMode", { "color", "black-and-white" });
    services["A"]->constrains = constrains;
    auto info = printInfoFor("everyday", a);
    info->setColorMode("color");
    show(info, 11);
    const int row = rowOf(1, "colorMode");
    ASSERT_GE(row, 0);
    auto *cell = cellAt(1, row);
    EXPECT_EQ(cell->accessoryType(), platform::ui::TableViewCell::AccessoryType::DisclosureIndicator);
    EXPECT_EQ(cell->detailTextLabel()->textColor(), QColor::fromRgbF(0.22, 0.33, 0.53));
    // Taken before the value screen opens, so the later comparison covers everything from the
    // opening tap to the chosen value.
    const int updates = preview.updates;

    tapRow(1, row);
    auto colours = std::dynamic_pointer_cast<GBSettingTableViewController>(screen->settingViewController());
    ASSERT_TRUE(colours);
    EXPECT_EQ(navigation->topViewController(), colours.get());
    EXPECT_EQ(colours->delegate(), screen.get());
    EXPECT_EQ(colours->title(), "Color");
    EXPECT_EQ(screensReported().last(), "screen /print-settings/color");
    ASSERT_EQ(colours->tableView()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(colours->tableView()->cellForRowAtIndexPath(platform::ui::IndexPath::forRow(0, 0))->accessoryType(),
        platform::ui::TableViewCell::AccessoryType::Checkmark);

    // The value is written by the tap itself. The checks that follow run while the value screen is
    // still on top, before anything has gone back.
    tapValueRow(colours.get(), 1);
    EXPECT_EQ(info->colorMode(), "black-and-white");
    EXPECT_GT(preview.updates, updates);
    EXPECT_TRUE(screen->changedSettingsNames().contains("colorMode"));
    // The cell is fetched again after the tap, because the checkmark and the highlight colour have
    // to move to the new value while the screen stays open.
    const auto *chosen = colours->tableView()->cellForRowAtIndexPath(platform::ui::IndexPath::forRow(1, 0));
    EXPECT_EQ(chosen->accessoryType(), platform::ui::TableViewCell::AccessoryType::Checkmark);
    EXPECT_EQ(chosen->textLabel()->textColor(), QColor::fromRgbF(0.2, 0.3, 0.5));

    goBack();
    // The settings screen must let go of the value screen once it has been left, so a null here
    // also means that no setting is being edited.
    EXPECT_EQ(screen->settingViewController(), nullptr);
    EXPECT_EQ(cellAt(1, rowOf(1, "colorMode"))->detailTextLabel()->text(), "Black Only");
}

// With a single allowed value there is nothing to choose, so the row shows it in grey without an
// indicator and a tap leaves the navigation stack alone.
TEST_F(KRiPhonePrintConfigurationViewControllerTest, RowWithOneValueIsGreyAndOpensNothing)
{
    const auto a = settingsPrinter("A");
    manager.setCurrentPrinter(a);
    auto constrains = std::make_shared<FakeConstrains>();
    constrains->allowed.insert("colorMode", { "black-and-white" });
    services["A"]->constrains = constrains;
    show(printInfoFor("everyday", a), 11);
    const int row = rowOf(1, "colorMode");
    auto *cell = cellAt(1, row);
    EXPECT_EQ(cell->accessoryType(), platform::ui::TableViewCell::AccessoryType::None);
    EXPECT_EQ(cell->accessoryView(), nullptr);
    EXPECT_EQ(cell->detailTextLabel()->textColor(), QColor(Qt::gray));
    tapRow(1, row);
    EXPECT_EQ(navigation->topViewController(), screen.get());
    EXPECT_EQ(screen->settingViewController(), nullptr);
}

// Copies and images per sheet are edited by a stepper inside the cell instead of a value screen.
// The test runs each to its limits and checks that the segment which could go further is disabled
// there.
TEST_F(KRiPhonePrintConfigurationViewControllerTest, SteppersChangeInPlaceWithinTheirBounds)
{
    const auto a = settingsPrinter("A");
    manager.setCurrentPrinter(a);
    auto info = printInfoFor("photo", a);
    show(info, 42);
    screen->printSettingsTableViewSection()->setDisclosed(true, false);
    // Read after the optional rows are shown, so updates caused by building or disclosing the
    // section are not blamed on the stepper.
    const int updates = preview.updates;
    auto *copies = qobject_cast<KRNumbersControlCell *>(cellAt(1, rowOf(1, "numberOfCopies")));
    ASSERT_TRUE(copies);
    // Segment 0 steps down and segment 1 steps up. The selection is cleared afterwards so that a
    // repeated tap on the same segment starts from an unselected control.
    const auto tap = [](KRNumbersControlCell *cell, int segment) {
        cell->stepper()->setSelectedSegmentIndex(segment);
        cell->segmentControlTap();
        cell->stepper()->setSelectedItem(nullptr);
    };
    // Returns the state of the down and up segments in that order. At one copy the pair is (false,
    // true), at the upper limit (true, false).
    const auto enabled = [](KRNumbersControlCell *cell) {
        return std::make_pair(cell->stepper()->items()[0]->isEnabled(), cell->stepper()->items()[1]->isEnabled());
    };
    EXPECT_EQ(copies->titleText(), "1 Copy");
    EXPECT_EQ(enabled(copies), std::make_pair(false, true));
    tap(copies, 1);
    EXPECT_EQ(copies->titleText(), "2 Copies");
    // Twelve more taps from 2 would give 14. The count stops at 10 after eight of them and the
    // other four have no effect.
    for (int i = 0; i < 12; ++i)
        tap(copies, 1);
    EXPECT_EQ(info->numberOfCopies(), 10u);
    EXPECT_EQ(copies->titleText(), "10 Copies");
    EXPECT_EQ(enabled(copies), std::make_pair(true, false));
    // Changed in place: the preview was not told of an update.
    EXPECT_EQ(preview.updates, updates);
    EXPECT_TRUE(screen->changedSettingsNames().contains("numberOfCopies"));

    auto *images = qobject_cast<KRNumbersControlCell *>(cellAt(1, rowOf(1, "numberOfImages")));
    ASSERT_TRUE(images);
    // Starts with the current value and adds one entry per tap until the up segment is disabled,
    // so the list records the exact sequence. It goes 1, 2, then in twos up to 20; 3 is never
    // offered.
    QList<quint64> up { info->numberOfImages() };
    while (enabled(images).second) {
        tap(images, 1);
        up << info->numberOfImages();
    }
    EXPECT_EQ(up, (QList<quint64> { 1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20 }));
    EXPECT_EQ(images->titleText(), platform::localizedString("cNumberPhotos").arg(20));
    QList<quint64> down;
    // Going down must retrace the same values, including the last step from 2 to 1 rather than to
    // 0.
    while (enabled(images).first) {
        tap(images, 0);
        down << info->numberOfImages();
    }
    EXPECT_EQ(down, (QList<quint64> { 18, 16, 14, 12, 10, 8, 6, 4, 2, 1 }));
    EXPECT_EQ(images->titleText(), platform::localizedString("cOnePhoto"));
}

// The preview is asked for new attributes only when the page-range screen opens after a change of
// paper or orientation, not at the change itself nor on each opening. The counter is cumulative,
// so the expected results run 0, 1, 1, 2.
TEST_F(KRiPhonePrintConfigurationViewControllerTest, PreviewRecomputesOnceAfterPaperOrOrientationBeforePageRange)
{
    const auto a = settingsPrinter("A");
    manager.setCurrentPrinter(a);
    auto info = printInfoFor("everyday", a);
    info->setPaper(genericPaper("na-letter"));
    info->setDocumentPageCount(10);
    info->setPrintOrientationMode(1);
    show(info, 14);
    screen->printSettingsTableViewSection()->setDisclosed(true, false);
    // Each time the page-range screen is opened: the attributes updates asked for by the time it is on screen.
    const auto openPageRange = [&] {
        tapRow(1, rowOf(1, "selectedPageRange"));
        auto stand = pageRangeScreen.lock();
        // One appearance on each opening shows that the page-range screen is made anew every time
        // instead of being reused.
        EXPECT_TRUE(stand && stand->appearances == 1);
        EXPECT_EQ(screen->settingViewController(), stand);
        EXPECT_EQ(screensReported().last(), "screen /print-settings/page-range");
        // Read before going back, so only requests made by the time the screen is showing are
        // counted.
        const int asked = preview.attributesUpdates;
        goBack();
        return asked;
    };
    EXPECT_EQ(openPageRange(), 0);

    tapRow(1, rowOf(1, "paper-option"));
    auto papers = std::dynamic_pointer_cast<GBPapersTableViewController>(screen->settingViewController());
    ASSERT_TRUE(papers);
    EXPECT_EQ(papers->title(), "Paper Size");
    // The row is looked up because the position of A4 depends on the paper list; a negative result
    // means the paper is not offered.
    const int a4 = paperRow(info, "iso-a4");
    ASSERT_GE(a4, 0);
    tapValueRow(papers.get(), a4);
    EXPECT_EQ(info->paperOption()->name(), "iso-a4");
    goBack();

    EXPECT_EQ(openPageRange(), 1);
    // Nothing changed since the previous opening, so the total stays at 1.
    EXPECT_EQ(openPageRange(), 1);

    tapRow(1, rowOf(1, "orientation"));
    auto orientation = screen->settingViewController();
    ASSERT_TRUE(orientation);
    EXPECT_EQ(screensReported().last(), "screen /print-settings/paper-orientation");
    // Picks the row of the other orientation, row 1 when the current one is 0 and row 0 otherwise,
    // so the tap is certain to be a change.
    tapValueRow(orientation.get(), info->printOrientation() == 0 ? 1 : 0);
    goBack();
    EXPECT_EQ(openPageRange(), 2);
}

// Uses the real page-range screen to check both the stored range and the guard on its back button,
// which must hold the user there while the numbers are reversed.
TEST_F(KRiPhonePrintConfigurationViewControllerTest, PageRangeRowOpensThePageRangeScreenWhichRefusesToLeaveOnAnInvalidRange)
{
    // The screen the product registers, not the stand-in.
    KRPrintSettingPageRangeSectionElement::setPageRangeViewControllerFactory(savedPageRangeFactory);
    testsupport::RecordingInterface interface;
    const auto a = settingsPrinter("A");
    manager.setCurrentPrinter(a);
    auto info = printInfoFor("everyday", a);
    info->setDocumentPageCount(10);
    show(info, 14);
    screen->printSettingsTableViewSection()->setDisclosed(true, false);
    tapRow(1, rowOf(1, "selectedPageRange"));
    auto pageRange = std::dynamic_pointer_cast<KRPrintSettingPageRangeTableViewController>(
        screen->settingViewController());
    ASSERT_TRUE(pageRange);
    EXPECT_EQ(navigation->topViewController(), pageRange.get());
    EXPECT_EQ(pageRange->printInfo(), info);
    EXPECT_EQ(pageRange->delegate(), screen.get());

    // The typed run: 3 to 7 is stored; 7 then 3 is not, and the back button keeps the screen with the alert.
    const auto typeInto = [](platform::ui::TextField *field, const QString &text) {
        field->becomeFirstResponder();
        field->lineEdit()->selectAll();
        QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(field->lineEdit(), text);
    };
    tapValueRow(pageRange.get(), 2);
    // Row 2 is tapped first, and the cell with the two number fields is then read from the row
    // below it, row 3.
    auto *range = dynamic_cast<KREditRangeCell *>(
        pageRange->cellForRowAtIndexPath(pageRange->tableView(), platform::ui::IndexPath::forRow(3, 0)));
    ASSERT_TRUE(range);
    typeInto(range->rangeBeginValueTextField(), "3");
    typeInto(range->rangeEndValueTextField(), "7");
    // Pages are typed from 1 but stored as a zero-based start and a length: 3 to 7 becomes start 2
    // and length 7 - 3 + 1 = 5.
    EXPECT_EQ(info->selectedPageRange(), (GBRange { 2, 5 }));
    // After this line the fields read 7 to 7, which is still in order. Only the 3 typed next puts
    // the end before the beginning.
    typeInto(range->rangeBeginValueTextField(), "7");
    typeInto(range->rangeEndValueTextField(), "3");
    const auto back = pageRange->navigationItem()->leftBarButtonItem();
    ASSERT_TRUE(back);
    // Calls the button's own action, since the check on the range belongs to it; going back by
    // another route would not prove the guard.
    back->action()(back.get());
    settle();
    ASSERT_FALSE(interface.alerts.empty());
    EXPECT_EQ(interface.alerts.back().message, platform::localizedString("cSecondNumberBigger"));
    EXPECT_EQ(navigation->topViewController(), pageRange.get());
    // The keyboard is shared by the whole process and a text field was just being edited, so it is
    // put away before the next test.
    platform::ui::Keyboard::hide();
}

// Replacing the print info while a value screen is open must reach that screen too, so that later
// taps write to the new object and nothing keeps the old one alive.
TEST_F(KRiPhonePrintConfigurationViewControllerTest, NewPrintInfoFromThePreviewReachesTheOpenValueScreen)
{
    const auto a = settingsPrinter("A");
    manager.setCurrentPrinter(a);
    auto constrains = std::make_shared<FakeConstrains>();
    constrains->allowed.insert("colorMode", { "color", "black-and-white" });
    services["A"]->constrains = constrains;
    auto first = printInfoFor("everyday", a);
    first->setColorMode("color");
    show(first, 11);
    tapRow(1, rowOf(1, "colorMode"));
    auto colours = std::dynamic_pointer_cast<GBSettingTableViewController>(screen->settingViewController());
    ASSERT_TRUE(colours);

    // The preview reloads its content and replaces its print info; the old one goes away.
    auto second = printInfoFor("everyday", a);
    second->setColorMode("black-and-white");
    // A weak pointer watches the old object without owning it. Once the test drops its own
    // reference, expiry proves that neither the settings screen nor the open value screen still
    // holds it.
    const std::weak_ptr<GBPrintInfo> old = first;
    screen->setPrintInfo(second);
    screen->updateConfiguration();
    first.reset();
    EXPECT_TRUE(old.expired());
    EXPECT_EQ(colours->printInfo(), second);
    // Row 1 is black-and-white, the value of the new print info. The checkmark was on row 0 for
    // the old one.
    EXPECT_EQ(colours->tableView()->cellForRowAtIndexPath(platform::ui::IndexPath::forRow(1, 0))->accessoryType(),
        platform::ui::TableViewCell::AccessoryType::Checkmark);

    tapValueRow(colours.get(), 0);
    EXPECT_EQ(second->colorMode(), "color");
    goBack();
    EXPECT_EQ(cellAt(1, rowOf(1, "colorMode"))->detailTextLabel()->text(), "Color");
}

TEST_F(KRiPhonePrintConfigurationViewControllerTest, NewOptionsRebuildTheSectionsAndDropTheRightButton)
{
    const auto a = settingsPrinter("A");
    manager.setCurrentPrinter(a);
    show(printInfoFor("everyday", a), 10);
    // A copy, so the old sections stay alive and a rebuilt one cannot appear equal by reusing a
    // freed address.
    const auto before = screen->sections();
    screen->navigationItem()->setRightBarButtonItem(std::make_shared<platform::ui::BarButtonItem>(
        QStringLiteral("Edit"), platform::ui::BarButtonItem::Style::Plain));
    // Setting the value already in force must do nothing: the section objects and the right button
    // both stay. The change to 11 below adds bit 1, so the sections are rebuilt with colorMode.
    screen->setConfigurationOptions(10);
    EXPECT_EQ(screen->sections(), before);
    EXPECT_NE(screen->navigationItem()->rightBarButtonItem(), nullptr);
    screen->setConfigurationOptions(11);
    EXPECT_NE(screen->sections(), before);
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItem(), nullptr);
    EXPECT_EQ(
        rowNames(1), (QStringList { "numberOfCopies", "colorMode", "paper-option", kSettingsScreenDisclosureRow }));
}

// A section cannot present a screen itself, so it asks the settings screen, which presents it in
// the current context and blocks its own table meanwhile.
TEST_F(KRiPhonePrintConfigurationViewControllerTest, SectionAskingToShowAScreenGetsItPresentedOverTheSettings)
{
    const auto a = settingsPrinter("A");
    manager.setCurrentPrinter(a);
    show(printInfoFor("everyday", a), 10);
    auto shown = std::make_shared<platform::ui::ViewController>();
    screen->tableViewSectionNeedsShowViewController(screen->sections()[1].get(), shown);
    settle();
    EXPECT_EQ(shown->modalPresentationStyle(), platform::ui::ViewController::ModalPresentationStyle::CurrentContext);
    EXPECT_NE(shown->presentingViewController(), nullptr);
    EXPECT_FALSE(table()->isUserInteractionEnabled());
    // Dismissed before the test ends so that no presented screen is left over the settings while
    // the fixture is torn down.
    shown->presentingViewController()->dismissViewControllerAnimated(false);
    settle();
}

// A change of current printer has to run in order: save the settings for the old printer, bind the
// print info to the new one, then merge what was last used there. Merging before saving would
// store B's best quality as A's.
TEST_F(KRiPhonePrintConfigurationViewControllerTest, ChangeOfCurrentPrinterSavesRebindsAndMerges)
{
    const auto a = settingsPrinter("A");
    const auto b = settingsPrinter("B");
    // What was last used on B, stored through another object of the same printer.
    {
        // The print info and the printer object live only in this block, so what the screen finds
        // later must come from the stored settings.
        auto onB = printInfoFor("everyday", b);
        onB->setQuality("best");
        settingsPrinter("B")->savePrintInfoAsLastUsed(*onB);
    }
    manager.setCurrentPrinter(a);
    auto info = printInfoFor("everyday", a);
    info->setQuality("draft");
    show(info, 10);

    manager.setCurrentPrinter(b);
    EXPECT_EQ(info->printer(), b);
    EXPECT_EQ(screen->printer(), b);
    EXPECT_EQ(info->quality(), "best");
    // Read through a new object for A, which shows that draft was really stored and not just kept
    // by the first object.
    EXPECT_EQ(settingsPrinter("A")->lastUsedPrintInfoForCategory("everyday")->quality(), "draft");
    EXPECT_EQ(rowNames(1), (QStringList { "numberOfCopies", "paper-option", kSettingsScreenDisclosureRow }));

    // Leaving stores the settings as B's.
    info->setQuality("normal");
    goBack();
    EXPECT_EQ(settingsPrinter("B")->lastUsedPrintInfoForCategory("everyday")->quality(), "normal");
}

// Losing the current printer still saves the settings for the old one, but with no new printer
// there is nothing to merge, so the print info keeps its draft quality.
TEST_F(KRiPhonePrintConfigurationViewControllerTest, NoCurrentPrinterBindsToNoneAndMergesNothing)
{
    const auto a = settingsPrinter("A");
    manager.setCurrentPrinter(a);
    auto info = printInfoFor("everyday", a);
    info->setQuality("draft");
    show(info, 10);
    manager.setCurrentPrinter(nullptr);
    EXPECT_EQ(info->printer(), nullptr);
    EXPECT_EQ(screen->printer(), nullptr);
    EXPECT_EQ(info->quality(), "draft");
    EXPECT_EQ(settingsPrinter("A")->lastUsedPrintInfoForCategory("everyday")->quality(), "draft");
    goBack();
}

TEST_F(KRiPhonePrintConfigurationViewControllerTest, WithoutFollowingTheCurrentPrinterTheScreenKeepsItsOwn)
{
    const auto a = settingsPrinter("A");
    const auto b = settingsPrinter("B");
    manager.setCurrentPrinter(a);
    auto info = printInfoFor("everyday", a);
    // Options 8 lack bit 2, which the options of 10 used elsewhere include. Without it the screen
    // ignores a change of current printer and reports no screen name.
    show(info, 8);
    manager.setCurrentPrinter(b);
    EXPECT_EQ(info->printer(), a);
    EXPECT_EQ(screen->printer(), a);
    auto *cell = qobject_cast<KRPrinterCell *>(cellAt(0, 0));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->printer(), a);
    EXPECT_TRUE(screensReported().isEmpty());
}

// An unavailable printer empties the settings section but does not remove it, so section indexes
// hold steady and the disclosed state survives until the printer returns.
TEST_F(KRiPhonePrintConfigurationViewControllerTest, UnavailablePrinterLosesItsRowsAndGetsThemBackDisclosed)
{
    const auto a = settingsPrinter("A");
    manager.setCurrentPrinter(a);
    show(printInfoFor("everyday", a), 10);
    screen->printSettingsTableViewSection()->setDisclosed(true, false);
    const QStringList all = rowNames(1);

    services["A"]->available = false;
    // The service flag only changes what the printer answers. The screen reacts to this
    // notification, so the flag has to be set first.
    screen->printersManagerPrinterAvailabilityDidChange(&manager, a, GBPrintersManager::AvailabilityChanged);
    EXPECT_EQ(screen->sections().size(), 2);
    EXPECT_TRUE(rowNames(1).isEmpty());

    services["A"]->available = true;
    screen->printersManagerPrinterAvailabilityDidChange(&manager, a, GBPrintersManager::AvailabilityChanged);
    EXPECT_EQ(rowNames(1), all);
    EXPECT_EQ(table()->numberOfRowsInSection(1), all.size());

    // Another printer's availability is none of the screen's business.
    const auto sectionsBefore = screen->sections();
    screen->printersManagerPrinterAvailabilityDidChange(&manager, settingsPrinter("B"), 2);
    EXPECT_EQ(screen->sections(), sectionsBefore);
}

TEST_F(KRiPhonePrintConfigurationViewControllerTest, PrintLocationAndCloudPrinterSections)
{
    auto named = [](const QString &title) {
        auto section = std::make_shared<KRTableViewSection>();
        section->setTitle(title);
        return section;
    };
    QStringList legalScreens;
    auto &providers = KRPrintConfigurationTableViewSectionsFactory::providers();
    providers.MSVPrinterInfoSections = [&](const GBPrinter::Ptr &, const QStringList &exclude) {
        EXPECT_EQ(exclude, QStringList { "CONTACT" });
        return KRPrintConfigurationTableViewSectionsFactory::Sections { named("info") };
    };
    providers.MSVPrinterLegalInfoSection = [&](const GBPrinter::Ptr &, const QString &screenName) {
        legalScreens << screenName;
        return named("legal");
    };
    providers.cloudPrinterInfoEmailSection = [&](const GBPrinter::Ptr &) { return named("email"); };
    // The settings section is recognised by its type and listed under a fixed name; the others
    // show their title, which is empty for the printer section.
    const auto titles = [this] {
        QStringList list;
        for (const auto &section : screen->sections())
            list << (qobject_cast<KRPrintSettingsTableViewSection *>(section.get()) ? QStringLiteral("settings")
                                                                                    : section->title());
        return list;
    };

    const auto location = settingsPrinter("L", { "msv" });
    manager.setCurrentPrinter(location);
    show(printInfoFor("photo", location), 42);
    EXPECT_EQ(titles(), (QStringList { "", "info", "legal", "settings" }));
    // At a print location the settings hold just the images row, without even a disclosure row.
    // That row needs both the photo category and bit 32, so the next two calls, each missing one
    // of them, produce no settings section.
    EXPECT_EQ(rowNames(3), QStringList { "numberOfImages" });
    show(printInfoFor("everyday", location), 42);
    EXPECT_EQ(titles(), (QStringList { "", "info", "legal" }));
    show(printInfoFor("photo", location), 8);
    EXPECT_EQ(titles(), (QStringList { "", "info", "legal" }));
    // One entry per call of show() above. With options 42 the legal text belongs to the print
    // settings; with 8 it is reported under the location detail.
    EXPECT_EQ(legalScreens,
        (QStringList {
            "/print-settings/legal", "/print-settings/legal", "/printers/service/map/location-detail/legal" }));

    const auto cloud = settingsPrinter("C", { "cloud" });
    manager.setCurrentPrinter(cloud);
    show(printInfoFor("everyday", cloud), 10);
    EXPECT_EQ(titles(), (QStringList { "", "settings", "email" }));
}

// With no print info there is nothing to set, so only the printer section remains, and leaving the
// screen must not create a last-used entry.
TEST_F(KRiPhonePrintConfigurationViewControllerTest, ScreenWithoutPrintInfoShowsThePrinterAndStoresNothing)
{
    const auto a = settingsPrinter("A");
    manager.setCurrentPrinter(a);
    show(nullptr, 10);
    EXPECT_EQ(screen->sections().size(), 1);
    goBack();
    EXPECT_EQ(a->lastUsedPrintInfoForCategory("everyday"), nullptr);
}
