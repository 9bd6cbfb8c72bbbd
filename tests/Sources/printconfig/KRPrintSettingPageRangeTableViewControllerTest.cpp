/*
 * Drives the page-range screen the way a user does. The fixture's open() pushes the screen for a
 * given print info, the tests tap rows and type keys, and the outcome is read from the print info,
 * the change recorder and the recorded alerts. A stored GBRange is a start counted from 0 and a
 * length, while the fields show first and last page counted from 1, so { 1, 4 } reads as 2 to 5.
 */
#include "Sources/printconfig/KRPrintSettingPageRangeTableViewController.h"

#include "Sources/ui/KRGroupedTableViewUIBuilder.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/KRSegmentedControl.h"
#include "Sources/ui/MPUIManager.h"
#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "tests/Sources/ui/UIFixture.h"

#include "platform/Bundle.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/Toolbar.h"
#include "ui/InputSynthesis.h"
#include "ui/RecordingInterface.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

using namespace platform::ui;

namespace {

// One reported change. The values stay variants, so a test can read them back as a GBRange.
struct PageRangeChange
{
    QString setting;
    QVariant from;
    QVariant to;
};

// Keeps the begin notices apart from the completed changes, because opening the screen already
// sends a begin notice before anything is edited.
class PageRangeScreenRecorder : public MPSettingsChangeNotifierDelegate
{
public:
    void settingsChangeNotifierWillBeginSettingChange(MPSettingsChangeNotifier *, const QString &setting) override
    {
        begun << setting;
    }
    void settingsChangeNotifierDidChangeSetting(
        MPSettingsChangeNotifier *, const QString &setting, const QVariant &from, const QVariant &to) override
    {
        changes.push_back({ setting, from, to });
    }
    QStringList begun;
    std::vector<PageRangeChange> changes;
};

class KRPrintSettingPageRangeTableViewControllerTest : public KRUITest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, and the builder is registered here under the screen's
        // meta-object so that it is in place before open() creates the screen.
        KRUITest::SetUp();
        // As the settings screen registers it at start-up.
        MPUIManager::sharedManager().setUIBuilder(
            KRUIBuilder::initForDeviceIdiom<KRGroupedTableViewUIBuilder>(KRUIBuilder::currentDeviceIdiom()),
            &KRPrintSettingPageRangeTableViewController::staticMetaObject);
    }
    void TearDown() override
    {
        // The keyboard is reached through static calls and shared between tests, so one left
        // showing would carry over into the next.
        platform::ui::Keyboard::hide();
        // Drops the fixture's references to the controllers before the base class tears down its
        // part.
        navigation.reset();
        screen.reset();
        KRUITest::TearDown();
    }

    // Pushes the screen for a document of that many pages with a stored range (none: all pages).
    void open(quint64 pages, std::optional<GBRange> stored = std::nullopt)
    {
        // Every call builds a new print info and navigation stack, so a test can open the screen
        // repeatedly. The recorder and the list of alerts are not reset and keep growing.
        info = GBPrintInfo::defaultEverydayProfilePrintInfo();
        info->setDocumentPageCount(pages);
        if (stored)
            info->selectPagesInRange(*stored);
        // A plain root lies under the screen, so going back has somewhere to land and shows as a
        // different top controller.
        auto root = std::make_shared<KRTableViewController>(1);
        navigation = std::make_shared<KRNavigationController>(root);
        window->setRootViewController(navigation);
        settle();
        screen = std::make_shared<KRPrintSettingPageRangeTableViewController>(info);
        // Set before the push, so that notices sent while the screen comes up reach the recorder
        // too.
        screen->setDelegate(&recorder);
        navigation->pushViewController(screen, false);
        settle();
        // tapRow() works out its touch point from row rectangles, so the layout has to be finished
        // before a test goes on.
        window->layoutIfNeeded();
    }
    TableViewCell *row(int index)
    {
        return screen->cellForRowAtIndexPath(screen->tableView(), IndexPath::forRow(index, 0));
    }
    // The two fields sit below the third choice, so they are row 3 only while that choice is
    // checked. For any other kind of cell the cast gives null.
    KREditRangeCell *rangeCell() { return dynamic_cast<KREditRangeCell *>(row(3)); }
    // A finger on the row.
    void tapRow(int index)
    {
        TableView *table = screen->tableView();
        const QRectF row = table->rectForRowAtIndexPath(IndexPath::forRow(index, 0));
        // The rectangle is in table coordinates but the tap needs window coordinates, hence the
        // conversion with a null target view.
        testsupport::tap(*window, table->convertRectToView(row, nullptr).center());
        settle();
    }
    // Types into a field as the user does, key by key.
    static void typeInto(TextField *field, const QString &text)
    {
        // Uses key events and not setText(), so that each intermediate text passes the field's own
        // checks: "10" is seen first as "1", then as "10". The old text is removed first, or the
        // new digits would join it.
        field->becomeFirstResponder();
        field->lineEdit()->selectAll();
        QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(field->lineEdit(), text);
    }

    testsupport::RecordingInterface interface;
    PageRangeScreenRecorder recorder;
    // Shared with the screen, so tests read here what the screen has stored.
    std::shared_ptr<GBPrintInfo> info;
    std::shared_ptr<KRNavigationController> navigation;
    std::shared_ptr<KRPrintSettingPageRangeTableViewController> screen;
};

} // namespace

TEST_F(KRPrintSettingPageRangeTableViewControllerTest, OpensOnTheStoredChoice)
{
    struct OpeningCase
    {
        std::optional<GBRange> stored;
        int checkedRow;
        int rows;
    };
    // Without a stored range all ten pages are chosen and there is no extra row. { 4, 1 } has
    // length 1 and checks the single-page choice, { 1, 4 } checks the range choice, and each of
    // these adds one row for its input, giving 4.
    const QList<OpeningCase> cases = {
        { std::nullopt, 0, 3 },
        { GBRange { 4, 1 }, 1, 4 },
        { GBRange { 1, 4 }, 2, 4 },
    };
    for (const OpeningCase &c : cases) {
        open(10, c.stored);
        EXPECT_EQ(screen->numberOfRowsInSection(screen->tableView(), 0), c.rows);
        // In the single-page case row 2 is the wheel and not a choice, and it must carry no
        // checkmark either.
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(row(r)->accessoryType() == TableViewCell::AccessoryType::Checkmark, r == c.checkedRow) << r;
    }
    // The last case: the fields show pages 2 to 5.
    ASSERT_TRUE(rangeCell());
    EXPECT_EQ(rangeCell()->rangeBeginValueTextField()->text(), "2");
    EXPECT_EQ(rangeCell()->rangeEndValueTextField()->text(), "5");
    EXPECT_EQ(rangeCell()->labelText(), platform::localizedString("cToLowerCase"));
    EXPECT_EQ(recorder.begun.last(), "selectedPageRange");

    // Start 6 with length 1 is page 7. The wheel counts from 0 as the range does, so its row 6 of
    // 10 is selected. It appears as row 2, directly under the checked row 1.
    open(10, GBRange { 6, 1 });
    auto *wheel = row(2)->contentView()->findChild<PickerView *>();
    ASSERT_TRUE(wheel);
    EXPECT_EQ(wheel->selectedRowInComponent(0), 6);
    EXPECT_EQ(wheel->numberOfRowsInComponent(0), 10);
    EXPECT_EQ(screen->heightForRowAtIndexPath(screen->tableView(), IndexPath::forRow(2, 0)), PickerView::DefaultHeight);
}

TEST_F(KRPrintSettingPageRangeTableViewControllerTest, TypedRangeIsStoredAndReported)
{
    open(10);
    tapRow(2);
    ASSERT_TRUE(rangeCell());
    // The fields open on all pages.
    EXPECT_EQ(rangeCell()->rangeEndValueTextField()->text(), "10");
    // Discards whatever choosing the row has reported, so the checks below see the typing alone.
    recorder.changes.clear();
    typeInto(rangeCell()->rangeBeginValueTextField(), "3");
    typeInto(rangeCell()->rangeEndValueTextField(), "7");
    // Pages 3 to 7 are stored as start 3 - 1 = 2 and length 7 - 3 + 1 = 5.
    EXPECT_EQ(info->selectedPageRange(), (GBRange { 2, 5 }));
    ASSERT_FALSE(recorder.changes.empty());
    // Only the last report is compared, since the fields are edited key by key and may report on
    // the way.
    EXPECT_EQ(recorder.changes.back().setting, "selectedPageRange");
    EXPECT_EQ(recorder.changes.back().to.value<GBRange>(), (GBRange { 2, 5 }));

    // 7 then 3: with the last page at 3 nothing more is stored, and the back button shows the alert and stays.
    typeInto(rangeCell()->rangeBeginValueTextField(), "7");
    // Taken after the first field has changed to 7, so the comparison covers the edit of the
    // second field alone.
    const GBRange before = info->selectedPageRange();
    const size_t reported = recorder.changes.size();
    typeInto(rangeCell()->rangeEndValueTextField(), "3");
    EXPECT_EQ(info->selectedPageRange(), before);
    EXPECT_EQ(recorder.changes.size(), reported);
    const auto back = screen->navigationItem()->leftBarButtonItem();
    ASSERT_TRUE(back);
    // Runs the button's action directly with the button as sender. The screen stays on top because
    // the range 7 to 3 is refused.
    back->action()(back.get());
    settle();
    ASSERT_FALSE(interface.alerts.empty());
    EXPECT_EQ(interface.alerts.back().message, platform::localizedString("cSecondNumberBigger"));
    EXPECT_EQ(interface.alerts.back().title, platform::localizedString("cOops"));
    EXPECT_EQ(navigation->topViewController(), screen.get());

    // Dismissed, then all pages: the picker row goes and the whole document is stored.
    ASSERT_TRUE(interface.tapAlertButton(0));
    settle();
    tapRow(0);
    EXPECT_EQ(screen->numberOfRowsInSection(screen->tableView(), 0), 3);
    EXPECT_EQ(info->selectedPageRange(), (GBRange { 0, 10 }));
    // The same action now leaves the screen, because choosing all pages has replaced the reversed
    // range.
    back->action()(back.get());
    settle();
    EXPECT_NE(navigation->topViewController(), screen.get());
}

TEST_F(KRPrintSettingPageRangeTableViewControllerTest, KeystrokesBeyondTheDocumentAreRefused)
{
    open(9, GBRange { 1, 4 });
    TextField *last = rangeCell()->rangeEndValueTextField();
    typeInto(last, "1");
    // 1 is a page of this document and stays. The 0 would make it 10, so just that key is refused
    // and the field keeps its 1.
    QTest::keyClicks(last->lineEdit(), "0");
    EXPECT_EQ(last->text(), "1") << "10 in a 9-page document";
    // Pasted text mixing digits and letters.
    last->lineEdit()->selectAll();
    QTest::keyClick(last->lineEdit(), Qt::Key_Backspace);
    // insert() delivers both characters as one edit, unlike keyClicks(). The edit is refused as a
    // whole, so the valid 4 is not kept either.
    last->lineEdit()->insert("4a");
    EXPECT_EQ(last->text(), "");
    // Return with an empty field shows the alert and keeps editing.
    QTest::keyClick(last->lineEdit(), Qt::Key_Return);
    ASSERT_FALSE(interface.alerts.empty());
    EXPECT_TRUE(last->isEditing());
}

TEST_F(KRPrintSettingPageRangeTableViewControllerTest, PreviousNextBarRidesOnTheKeyboard)
{
    open(10, GBRange { 1, 4 });
    KREditRangeCell *cell = rangeCell();
    platform::ui::Keyboard::show(216);
    ASSERT_TRUE(cell->becomeFirstResponder());
    Toolbar *bar = cell->accessoryToolbar();
    EXPECT_EQ(bar->window(), window.get());
    // The bar ends where the 216-high keyboard begins: its top is 667 - 216 - 45 = 406.
    EXPECT_EQ(bar->frame(), QRectF(0, 667 - 216 - 45, 375, 45));
    // Previous is off in the first field; next moves to the last field.
    auto *segments = dynamic_cast<KRSegmentedControl *>(cell->segmentedControl());
    ASSERT_TRUE(segments);
    EXPECT_FALSE(segments->items()[0]->isEnabled());
    EXPECT_TRUE(segments->items()[1]->isEnabled());
    // Tapping "Next" on the bar.
    KRTabBarItem *next = segments->items()[1];
    testsupport::tap(*window, next->convertRectToView(next->bounds(), nullptr).center());
    EXPECT_TRUE(cell->rangeEndValueTextField()->isEditing());
    EXPECT_FALSE(cell->rangeBeginValueTextField()->isEditing());
    EXPECT_TRUE(segments->items()[0]->isEnabled());
    EXPECT_FALSE(segments->items()[1]->isEnabled());
    // Called without touching a segment: with the last field active it moves back to the first.
    cell->segmentedControlTap();
    EXPECT_TRUE(cell->rangeBeginValueTextField()->isEditing());
    // Done with a valid range ends editing and takes the bar away.
    bar->items().back()->action()(bar->items().back().get());
    EXPECT_FALSE(cell->rangeBeginValueTextField()->isEditing());
    EXPECT_TRUE(bar->isHidden());
    // The bar must leave the window as well as be hidden.
    EXPECT_NE(bar->superview(), window.get());
    EXPECT_TRUE(interface.alerts.empty());
}

TEST_F(KRPrintSettingPageRangeTableViewControllerTest, WithoutPagesOnlyAllPagesAndLeavingIsFree)
{
    // With no pages, selecting row 1 is refused and row 2 is drawn grey. There is no range to
    // validate, so closing brings no alert.
    open(0);
    EXPECT_TRUE(screen->willSelectRowAtIndexPath(screen->tableView(), IndexPath::forRow(0, 0)));
    EXPECT_FALSE(screen->willSelectRowAtIndexPath(screen->tableView(), IndexPath::forRow(1, 0)));
    EXPECT_EQ(row(2)->textLabel()->textColor(), QColor(Qt::lightGray));
    screen->closePageRangeController();
    settle();
    EXPECT_TRUE(interface.alerts.empty());
    EXPECT_NE(navigation->topViewController(), screen.get());
}

TEST_F(KRPrintSettingPageRangeTableViewControllerTest, ANewPrintInfoRebuildsTheList)
{
    open(10);
    // Differs from the print info on show in both page count and chosen page, so values kept from
    // the old one would fail the checks.
    auto other = GBPrintInfo::defaultEverydayProfilePrintInfo();
    other->setDocumentPageCount(5);
    other->selectPagesInRange({ 2, 1 });
    screen->setPrintInfo(other);
    EXPECT_EQ(screen->section()->maxRange(), (GBRange { 0, 5 }));
    EXPECT_EQ(screen->section()->selectedRange(), (GBRange { 2, 1 }));
    // Choices now go into the new print info.
    tapRow(0);
    // The length 5 comes from the new document. The old one would have given { 0, 10 }.
    EXPECT_EQ(other->selectedPageRange(), (GBRange { 0, 5 }));
}
