/*
 * Checks the sections, cells and search bars of the printers list one by one, without a list
 * controller. Sections are asked directly for rows, cells and heights, and small delegates log
 * what is reported back. Where touch, keyboard focus or animation matters, the view is put in the
 * fixture's window and time is moved on before the checks. Tablet variants depend on calling
 * setTablet() before the object is created.
 */
#include "PrintersFixture.h"

#include "Sources/printers/KRPrintersListSearchBar.h"
#include "Sources/printers/KRPrintersTableViewSection.h"
#include "Sources/printers/KRRefreshTableViewSection.h"
#include "Sources/printers/KRSearchBarTableViewSection.h"
#include "Sources/printers/KRSearchPrintersTableViewSection.h"
#include "Sources/ui/KRLinkLabel.h"
#include "Sources/ui/KRTextField.h"
#include "Sources/ui/MPActivityView.h"
#include "foundation/KRObjectsListBase.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include "ui/InputSynthesis.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

using namespace printerstest;

namespace {

// A fixed list of printers.
class FixedPrintersList : public KRObjectsListBase<GBPrinter::Ptr>
{
public:
    explicit FixedPrintersList(QList<GBPrinter::Ptr> printers)
        : m_printers(std::move(printers))
    { }
    // The content is set at construction and never changes, so the sections get no change notices
    // from this list.
    QList<GBPrinter::Ptr> objects() override { return m_printers; }

private:
    QList<GBPrinter::Ptr> m_printers;
};

class RefreshLog : public KRRefreshTableViewSectionDelegate
{
public:
    void refreshTableViewSectionDidRefresh(KRRefreshTableViewSection *) override { ++refreshes; }
    int refreshes = 0;
};

class BarLog : public KRSearchBarDelegate
{
public:
    // Keeps the reported texts in order, so a test can check what was reported after each
    // keystroke.
    void searchBarTextDidChange(KRSearchBar *, const QString &text) override { changes << text; }
    void searchBarCancelButtonClicked(KRSearchBar *) override { ++cancels; }
    QStringList changes;
    int cancels = 0;
};

class KRPrintersSectionsTest : public PrintersUITest
{
};

} // namespace

TEST_F(KRPrintersSectionsTest, PrinterRowsTickTheCurrentPrinterAndSearchRowsForbidSwiping)
{
    GBPrintersManager manager;
    const auto wifi = printer(QStringLiteral("W1"), { "wifi" });
    const auto other = printer(QStringLiteral("O1"));
    manager.registerPrintService(services.value("W1"));
    // The manager makes its own printer object from the service, so the current printer is taken
    // from the manager's list and not from the fixture's object.
    manager.setCurrentPrinter(manager.printers().value(0));
    const auto current = manager.currentPrinter();
    ASSERT_TRUE(current);
    auto list = std::make_shared<FixedPrintersList>(QList<GBPrinter::Ptr> { current, other });
    KRPrintersTableViewSection section(list);
    section.setPrintersManager(&manager);
    EXPECT_EQ(section.numberOfRows(), 2u);
    // These cells are asked for without a table, so the test takes ownership of them.
    std::unique_ptr<platform::ui::TableViewCell> first(section.cellForRowIndex(0, nullptr));
    std::unique_ptr<platform::ui::TableViewCell> second(section.cellForRowIndex(1, nullptr));
    auto *firstCell = qobject_cast<KRPrinterCell *>(first.get());
    auto *secondCell = qobject_cast<KRPrinterCell *>(second.get());
    ASSERT_TRUE(firstCell && secondCell);
    // The cell's class follows the kind of printer: one marked as wifi gets the Wi-Fi cell.
    EXPECT_STREQ(firstCell->metaObject()->className(), "KRWiFiPrinterCell");
    // The single icon is the tick of the current printer. The other row must have none.
    EXPECT_EQ(firstCell->printerIconsHolder()->printerIconViews().size(), 1);
    EXPECT_TRUE(secondCell->printerIconsHolder()->printerIconViews().isEmpty());
    EXPECT_TRUE(firstCell->canShowRightButtons());
    EXPECT_EQ(section.cellHeightForRowIndex(1, nullptr), 81);
    // Two rows mean indexes 0 and 1. An index past the end gives null instead of a cell.
    EXPECT_EQ(section.cellForRowIndex(2, nullptr), nullptr);

    // Without keywords a search keeps every printer.
    auto search = std::make_shared<KRSearchPrintersList>(list);
    // Fills the results from the source list, and has to run before the section is asked for its
    // rows.
    search->refresh();
    KRSearchPrintersTableViewSection results(search);
    results.setPrintersManager(&manager);
    ASSERT_EQ(results.numberOfRows(), 2u);
    std::unique_ptr<platform::ui::TableViewCell> row(results.cellForRowIndex(0, nullptr));
    auto *cell = qobject_cast<KRPrinterCell *>(row.get());
    ASSERT_TRUE(cell);
    // The same printer could be swiped in the plain section above. The search section turns that
    // off but keeps the tick and the row height.
    EXPECT_FALSE(cell->canShowRightButtons());
    EXPECT_EQ(cell->printerIconsHolder()->printerIconViews().size(), 1);
    EXPECT_EQ(results.cellHeightForRowIndex(1, nullptr), 81);
}

// A table of one printers section that records taps on its rows.
class OneSectionTable : public platform::ui::TableViewDataSource, public platform::ui::TableViewDelegate
{
public:
    // The section is borrowed, so it must outlive this object and the table's use of it.
    explicit OneSectionTable(KRTableViewSection &section)
        : m_section(section)
    { }
    int numberOfRowsInSection(platform::ui::TableView *, int) override { return int(m_section.numberOfRows()); }
    platform::ui::TableViewCell *cellForRowAtIndexPath(
        platform::ui::TableView *table, const platform::ui::IndexPath &path) override
    {
        // Passes the real table on to the section, unlike the direct calls with null in the other
        // tests.
        return m_section.cellForRowIndex(quint64(path.row), table);
    }
    std::optional<qreal> heightForRowAtIndexPath(
        platform::ui::TableView *table, const platform::ui::IndexPath &path) override
    {
        return m_section.cellHeightForRowIndex(quint64(path.row), table);
    }
    void didSelectRowAtIndexPath(platform::ui::TableView *, const platform::ui::IndexPath &path) override
    {
        taps << path.row;
    }
    QList<int> taps;

private:
    KRTableViewSection &m_section;
};

TEST_F(KRPrintersSectionsTest, ARowThatDeselectedItselfIsNotLeftSelectedInTheTable)
{
    GBPrintersManager manager;
    auto list = std::make_shared<FixedPrintersList>(
        QList<GBPrinter::Ptr> { printer(QStringLiteral("T1")), printer(QStringLiteral("T2")) });
    KRPrintersTableViewSection section(list);
    section.setPrintersManager(&manager);
    OneSectionTable rows(section);
    auto *table = new platform::ui::TableView(QRectF(0, 0, 375, 400));
    table->setDataSource(&rows);
    table->setDelegate(&rows);
    window->addSubview(table);
    // Lays the rows out first, so there is a cell under the point that is tapped.
    window->layoutIfNeeded();
    // Rows are 81 high, so row 1 runs from 81 to 162 and the point at 121 lies near its middle.
    testsupport::tap(*window, QPointF(200, 81 + 40));
    // Gives the tap time to be delivered and the cell time to drop its selection.
    advance(200);
    EXPECT_EQ(rows.taps, QList<int>({ 1 }));
    auto *cell = qobject_cast<KRPrinterCell *>(table->cellForRowAtIndexPath(platform::ui::IndexPath { 0, 1 }));
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->isSelected());
    // The cell let go of its selection; the table's own bookkeeping still holds the row.
    EXPECT_FALSE(table->indexPathsForSelectedRows().empty());
    // Updating the cell brings the table in line with it: the cell is not selected, so the table's
    // record of row 1 is cleared.
    section.updateCell(cell, 1);
    EXPECT_TRUE(table->indexPathsForSelectedRows().empty());
    // Tapping the same row again must be reported again, which shows that the row is not stuck as
    // selected.
    testsupport::tap(*window, QPointF(200, 81 + 40));
    advance(200);
    EXPECT_EQ(rows.taps, QList<int>({ 1, 1 }));
}

TEST_F(KRPrintersSectionsTest, RefreshCellShowsItsThreeStates)
{
    KRRefreshCell cell;
    cell.setFrame(QRectF(0, 0, 375, 44));
    cell.setStringForActiveState(QStringLiteral("Refreshing"));
    cell.setStringForInactiveState(QStringLiteral("Refresh"));
    EXPECT_EQ(cell.linkLabel()->superview(), &cell);
    EXPECT_EQ(cell.linkLabel()->linkText(), QStringLiteral("Refresh"));
    EXPECT_TRUE(cell.linkLabel()->isEnabled());
    EXPECT_EQ(cell.selectionStyle(), platform::ui::TableViewCell::SelectionStyle::None);

    // The link is taken out of the cell and the activity view put in its place, so the two are not
    // shown together.
    cell.setRefreshing(true);
    EXPECT_EQ(cell.linkLabel()->superview(), nullptr);
    EXPECT_EQ(cell.activityView()->superview(), &cell);
    EXPECT_EQ(cell.activityView()->textLabel()->text(), QStringLiteral("Refreshing"));
    const QRectF shown = cell.activityView()->frame();
    // Centred and rounded to a whole position: a view 100 wide would give 137.5 and so start at
    // 138.
    EXPECT_EQ(shown.x(), std::round((375 - shown.width()) / 2));
    EXPECT_GE(shown.y(), 2);

    // Setting a state to the value it has sets nothing up again.
    cell.setRefreshing(false);
    // A marker text: if the cell set its link up again, "Refresh" would overwrite it.
    cell.linkLabel()->setLinkText(QStringLiteral("changed by hand"));
    cell.setRefreshing(false);
    cell.setEnabled(true);
    EXPECT_EQ(cell.linkLabel()->linkText(), QStringLiteral("changed by hand"));

    // Disabled without a text of its own: the inactive text, plain and untappable.
    cell.setEnabled(false);
    EXPECT_EQ(cell.linkLabel()->text(), QStringLiteral("Refresh"));
    // No attributed string means that the text is no longer styled as a link.
    EXPECT_FALSE(cell.linkLabel()->attributedString().has_value());
    EXPECT_FALSE(cell.linkLabel()->isEnabled());
    // The cell is already disabled, so the new text has to appear at once, without another change
    // of state.
    cell.setStringForDisabledState(QStringLiteral("Not now"));
    EXPECT_EQ(cell.linkLabel()->text(), QStringLiteral("Not now"));
}

TEST_F(KRPrintersSectionsTest, RefreshSectionTellsItsDelegateAndTakesTheTabletClassOnTablets)
{
    auto section = KRRefreshTableViewSection::create();
    EXPECT_STREQ(section->metaObject()->className(), "KRRefreshTableViewSection");
    EXPECT_EQ(section->numberOfRows(), 1u);
    // The row itself cannot be selected. A refresh is started through the link inside it.
    EXPECT_FALSE(section->canSelectCellatIndex(0, nullptr));
    auto *cell = section->cellForRowIndex(0, nullptr);
    EXPECT_EQ(cell, section->refreshCell());
    EXPECT_EQ(section->cellForRowIndex(0, nullptr), cell); // one cell for its life

    // A delegate without the refresh callback makes the link do nothing.
    KRTableViewSectionDelegate plain;
    section->setDelegate(&plain);
    // Must pass quietly, since this delegate has no method to receive the refresh.
    section->refreshCell()->linkLabel()->onClick();
    RefreshLog log;
    section->setDelegate(&log);
    section->refreshCell()->linkLabel()->onClick();
    // One and not two: the first click went to the plain delegate.
    EXPECT_EQ(log.refreshes, 1);
    // The section hands the state on to its cell.
    section->setRefreshing(true);
    EXPECT_TRUE(section->refreshCell()->isRefreshing());

    setTablet();
    auto tablet = KRRefreshTableViewSection::create();
    EXPECT_STREQ(tablet->metaObject()->className(), "KRiPadRefreshTableViewSection");
    // Applies the tablet font and colour, which are checked next.
    tablet->update();
    EXPECT_EQ(tablet->refreshCell()->linkLabel()->font(), UIBuilderOrPlain(tablet.get())->defaultFontOfSize(12));
    EXPECT_EQ(tablet->refreshCell()->activityView()->textLabel()->textColor(), QColor(118, 118, 118));
    // A subclass made on a tablet keeps its class.
    class MailboxesRefresh : public KRRefreshTableViewSection
    {
    };
    // The tablet class replaces the plain refresh section made by create(), not a subclass that is
    // asked for by its own type.
    auto subclass = KRTableViewSection::section<MailboxesRefresh>();
    EXPECT_EQ(dynamic_cast<KRiPadRefreshTableViewSection *>(subclass.get()), nullptr);
}

TEST_F(KRPrintersSectionsTest, SearchBarReportsTextAsItWillBeAndSlidesItsCancelButton)
{
    auto *bar = new KRSearchBar(QRectF(0, 0, 375, 46));
    window->addSubview(bar);
    BarLog log;
    bar->setDelegate(&log);
    // Key events need a focused field, so the bar is put in the window before it is made first
    // responder.
    ASSERT_TRUE(bar->becomeFirstResponder());
    QLineEdit *edit = bar->searchTextField()->lineEdit();
    QTest::keyClicks(edit, QStringLiteral("lab"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    // Pasting covers a change of several characters at once: "la" plus "ser" must be reported as
    // one step to "laser".
    QGuiApplication::clipboard()->setText(QStringLiteral("ser"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    bar->searchTextField()->clearButtonTapped();
    // Three typed letters, the backspace, the paste and the clear button give six reports, each
    // with the text as it stands after the change.
    EXPECT_EQ(log.changes, QStringList({ "l", "la", "lab", "la", "laser", "" }));
    EXPECT_EQ(bar->text(), QString());

    const QRectF field = bar->searchTextField()->frame();
    // In a bar 375 wide the field runs from 8 to 368, which leaves 7 at the right.
    EXPECT_EQ(field, QRectF(8, 8, 360, 28));
    bar->setShowsCancelButton(true, true);
    platform::ui::Button *cancel = bar->cancelButton();
    // Stops partway through the animation, where the button must be half faded in and the field
    // already narrower. The presentation values give what is on screen at that moment.
    advance(150);
    EXPECT_GT(cancel->presentationAlpha(), 0);
    EXPECT_LT(cancel->presentationAlpha(), 1);
    EXPECT_LT(bar->searchTextField()->presentationFrame().width(), field.width());
    settle();
    EXPECT_EQ(cancel->alpha(), 1);
    EXPECT_EQ(cancel->frame().left(), bar->searchTextField()->frame().right() + 10);
    // With a button 50 wide the field would be 360 - 50 - 19 = 291, ending at 299. The button
    // would then run from 309 to 359, 16 short of the bar's edge.
    EXPECT_EQ(bar->searchTextField()->frame().width(), 360 - cancel->frame().width() - 19);
    cancel->sendActionsForControlEvents(platform::ui::Control::TouchUpInside);
    EXPECT_EQ(log.cancels, 1);
    // Without animation the end state is there at once, so nothing has to settle before the
    // checks.
    bar->setShowsCancelButton(false, false);
    EXPECT_EQ(cancel->alpha(), 0);
    EXPECT_EQ(bar->searchTextField()->frame(), field);
    // The bar stays in the fixture's window after the log goes out of scope, so the log is
    // detached first.
    bar->setDelegate(nullptr);
}

TEST_F(KRPrintersSectionsTest, PrintersListSearchBarRunsPastTheEdgeOnTablets)
{
    KRPrintersListSearchBar phone(QRectF(0, 0, 375, 46));
    EXPECT_EQ(phone.searchTextField()->frame(), QRectF(8, 5, 360, 28));
    EXPECT_TRUE(phone.shouldShowTopSeparator());
    // The phone uses the single border even with the top separator turned on. On a tablet the same
    // setting gives the double one.
    EXPECT_TRUE(showsImage(phone.separatorImageView(), QStringLiteral("printers-list-search-bar-single-border")));
    setTablet();
    KRPrintersListSearchBar tablet(QRectF(0, 0, 320, 46));
    // The field runs from 8 to 338 in a bar 320 wide, so it ends 18 past the edge.
    EXPECT_EQ(tablet.searchTextField()->frame(), QRectF(8, 5, 330, 28));
    EXPECT_GT(tablet.searchTextField()->frame().right(), tablet.bounds().right());
    EXPECT_TRUE(showsImage(tablet.separatorImageView(), QStringLiteral("printers-list-search-bar-double-border")));
    tablet.setShouldShowTopSeparator(false);
    EXPECT_TRUE(showsImage(tablet.separatorImageView(), QStringLiteral("printers-list-search-bar-single-border")));
}

TEST_F(KRPrintersSectionsTest, SearchBarSectionKeepsItsPlaceholderAndAsksBeforeEditing)
{
    class Refuses : public KRSearchBarTableViewSectionDelegate
    {
    public:
        // An answer of false forbids editing. The section allows it when it has no delegate or one
        // without this method.
        std::optional<bool> searchBarSectionShouldBeginEditing(KRSearchBarTableViewSection *) override { return false; }
    };
    KRSearchBarTableViewSection section;
    section.setPlaceholder(QStringLiteral("Search mail"));
    // The cell is not made until a row is asked for, so the section has to hold the placeholder
    // and apply it then.
    EXPECT_EQ(section.searchBarCell(), nullptr);
    auto *cell = qobject_cast<KRSearchBarCell *>(section.cellForRowIndex(0, nullptr));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->searchBar()->placeholder(), QStringLiteral("Search mail"));
    // Now that the cell exists, a new placeholder must reach its search bar directly.
    section.setPlaceholder(QStringLiteral("Search"));
    EXPECT_EQ(cell->searchBar()->placeholder(), QStringLiteral("Search"));
    EXPECT_EQ(section.cellHeightForRowIndex(0, nullptr), 46);
    EXPECT_FALSE(section.canSelectCellatIndex(0, nullptr));
    EXPECT_EQ(section.searchBarShouldBeginEditing(cell->searchBar()), true);
    Refuses refuses;
    section.setDelegate(&refuses);
    EXPECT_EQ(section.searchBarShouldBeginEditing(cell->searchBar()), false);
    KRTableViewSectionDelegate plain;
    // A delegate that lacks the question counts as no objection, so editing is allowed again after
    // the refusal.
    section.setDelegate(&plain);
    EXPECT_EQ(section.searchBarShouldBeginEditing(cell->searchBar()), true);
}
