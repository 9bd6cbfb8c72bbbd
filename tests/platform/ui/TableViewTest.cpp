/*
 * Checks that a table's cells, selection and editing stay in step with its data. One object serves
 * as data source and delegate: it holds the row texts, hands out cells and records what the table
 * reports. Tests change its lists first and then tell the table, because the table asks for counts
 * and texts again while it updates. After most changes a shared helper compares the cells in view
 * with the lists, by text and by place. Taps and drags go through the window, so row positions are
 * converted to window points first.
 */
#include "UITestFixture.h"

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <QtCore/QStringList>

using namespace platform::ui;

namespace {

// Rows of text in sections; records what the table asks and tells.
class Rows : public TableViewDataSource, public TableViewDelegate
{
public:
    // The outer list is the sections, each inner list the texts of its rows; an index path reads
    // it as sections[section][row].
    QList<QStringList> sections;
    std::vector<IndexPath> selected;
    std::vector<IndexPath> deselected;
    // Counts only cells built anew, not those taken from the reuse queue. A count that stays the
    // same across a scroll or reload proves reuse.
    int cellsMade = 0;
    bool refuseSelection = false;

    int numberOfSectionsInTableView(TableView *) override { return int(sections.size()); }
    int numberOfRowsInSection(TableView *, int section) override { return int(sections[section].size()); }
    TableViewCell *cellForRowAtIndexPath(TableView *table, const IndexPath &path) override
    {
        TableViewCell *cell = table->dequeueReusableCellWithIdentifier(QStringLiteral("row"));
        if (!cell) {
            cell = new TableViewCell(TableViewCell::Style::Default, QStringLiteral("row"));
            ++cellsMade;
        }
        // Set for new and reused cells alike: a reused one still carries the text of the row it
        // showed before.
        cell->textLabel()->setText(sections[path.section][path.row]);
        return cell;
    }
    std::optional<IndexPath> willSelectRowAtIndexPath(TableView *, const IndexPath &path) override
    {
        // An empty result refuses the selection; returning the path unchanged allows it.
        return refuseSelection ? std::nullopt : std::optional<IndexPath>(path);
    }
    void didSelectRowAtIndexPath(TableView *, const IndexPath &path) override { selected.push_back(path); }
    void didDeselectRowAtIndexPath(TableView *, const IndexPath &path) override { deselected.push_back(path); }
    void commitEditingStyle(TableView *table, TableViewCell::EditingStyle, const IndexPath &path) override
    {
        // The data goes first: the table compares its new row count with the data source, and in
        // the other order the two would disagree.
        sections[path.section].removeAt(path.row);
        table->deleteRowsAtIndexPaths({ path });
    }
};

// Makes distinct texts that tell a row's original place: "a" and 3 give a0, a1, a2.
QStringList numbered(const QString &prefix, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << prefix + QString::number(i);
    return list;
}

class TableViewTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        table = new TableView(window->bounds());
        rows.sections = { numbered(QStringLiteral("a"), 3), numbered(QStringLiteral("b"), 30) };
        table->setDataSource(&rows);
        table->setDelegate(&rows);
        window->addSubview(table);
        // Lays the table out now, so that the cells exist before a test asks for them.
        window->layoutIfNeeded();
    }

    // Every visible cell shows the data source's text for its row, at its row's place.
    void expectCellsMatchData()
    {
        // Without this check a table showing no cells would pass, as the loop below would have
        // nothing to compare.
        ASSERT_FALSE(table->visibleCells().empty());
        for (const IndexPath &path : table->indexPathsForVisibleRows()) {
            TableViewCell *cell = table->cellForRowAtIndexPath(path);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->textLabel()->text(), rows.sections[path.section][path.row])
                << path.section << "/" << path.row;
            EXPECT_EQ(cell->frame(), table->rectForRowAtIndexPath(path));
        }
    }

    QPointF pointOfRow(const IndexPath &path)
    {
        return table->convertPointToView(table->rectForRowAtIndexPath(path).center(), nullptr);
    }

    Rows rows;
    TableView *table = nullptr;
};

} // namespace

TEST_F(TableViewTest, OnlyVisibleRowsHaveCellsAndScrolledAwayCellsAreReused)
{
    // 33 rows of 44 points: the 667-point window shows 16 of them.
    EXPECT_EQ(table->visibleCells().size(), 16u);
    // 667 / 44 is about 15.2, so the sixteenth row is cut off yet still needs a cell. The height
    // is 1452 points, for rows alone.
    EXPECT_EQ(table->contentSize().height(), 33 * 44);
    expectCellsMatchData();
    const int made = rows.cellsMade;
    // Ten whole rows, so again 16 are in view, rows 10 to 25. An offset such as 40 would touch 17
    // rows and could rightly need one more cell.
    table->setContentOffset(QPointF(0, 44 * 10));
    expectCellsMatchData();
    EXPECT_EQ(rows.cellsMade, made);
}

TEST_F(TableViewTest, TapOnRowSelectsItAndTellsTheDelegate)
{
    testsupport::tap(*window, pointOfRow({ 1, 2 }));
    ASSERT_EQ(rows.selected.size(), 1u);
    EXPECT_EQ(rows.selected[0], (IndexPath { 1, 2 }));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath { 1, 2 }));
    EXPECT_TRUE(table->cellForRowAtIndexPath({ 1, 2 })->isSelected());

    // Selecting another row deselects the first.
    testsupport::tap(*window, pointOfRow({ 0, 0 }));
    EXPECT_EQ(rows.deselected, std::vector<IndexPath>({ { 1, 2 } }));
    EXPECT_FALSE(table->cellForRowAtIndexPath({ 1, 2 })->isSelected());
    EXPECT_EQ(table->indexPathsForSelectedRows(), std::vector<IndexPath>({ { 0, 0 } }));

    rows.refuseSelection = true;
    testsupport::tap(*window, pointOfRow({ 0, 1 }));
    // Still the two earlier selections: the refused tap adds none and leaves the old row selected.
    EXPECT_EQ(rows.selected.size(), 2u);
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath { 0, 0 }));
}

TEST_F(TableViewTest, DragDoesNotSelect)
{
    // The finger starts 200 points below the row and moves up to it, which scrolls the content.
    // The press must neither select a row nor leave one highlighted.
    testsupport::drag(*window, pointOfRow({ 0, 2 }) + QPointF(0, 200), pointOfRow({ 0, 2 }), 10, &clock);
    EXPECT_TRUE(rows.selected.empty());
    EXPECT_GT(table->contentOffset().y(), 0);
    for (TableViewCell *cell : table->visibleCells())
        EXPECT_FALSE(cell->isHighlighted());
}

TEST_F(TableViewTest, InsertAndDeleteKeepCellsInStepWithTheData)
{
    table->selectRowAtIndexPath(IndexPath { 0, 2 }, false, TableView::ScrollPosition::None);
    rows.sections[0].insert(0, QStringLiteral("new0"));
    rows.sections[0].insert(2, QStringLiteral("new2"));
    // Inserted paths count in the finished list. Section 0 is now new0, a0, new2, a1, a2, so the
    // new rows are at 0 and 2, and the selected a2 has moved from 2 to 4.
    table->insertRowsAtIndexPaths({ { 0, 0 }, { 0, 2 } });
    settle();
    expectCellsMatchData();
    // The selection moves with its row.
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath { 0, 4 }));

    // The batch lets the table compare counts once all changes are announced. The delete alone
    // would leave section 1 at 29 rows while the data already has 30.
    table->beginUpdates();
    rows.sections[0].removeAt(1);
    rows.sections[1].removeAt(0);
    rows.sections[1].append(QStringLiteral("b-last"));
    // Deleted paths count in the list before the batch, inserted ones in the list after it. Row 29
    // of section 1 was b29; with b0 gone that is at 28, and b-last takes 29.
    table->deleteRowsAtIndexPaths({ { 0, 1 }, { 1, 0 } });
    table->insertRowsAtIndexPaths({ { 1, 29 } });
    table->endUpdates();
    settle();
    expectCellsMatchData();
    EXPECT_EQ(table->numberOfRowsInSection(0), 4);
    // Section 0 is now new0, new2, a1, a2: removing a0 above the selected a2 moves it from 4 to 3.
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath { 0, 3 }));
    EXPECT_EQ(table->contentSize().height(), (4 + 30) * 44);
}

TEST_F(TableViewTest, UpdateThatDisagreesWithTheDataReloadsInstead)
{
    rows.sections[0].append(QStringLiteral("x"));
    rows.sections[0].append(QStringLiteral("y"));
    // Only one of the two new rows is announced.
    table->insertRowsAtIndexPaths({ { 0, 3 } });
    // The three old rows and the one announced make 4, but the data has 5; the table has to take
    // the data's count.
    EXPECT_EQ(table->numberOfRowsInSection(0), 5);
    expectCellsMatchData();
    // A row that does not exist.
    table->deleteRowsAtIndexPaths({ { 7, 0 } });
    expectCellsMatchData();
}

TEST_F(TableViewTest, AReloadGivesTheCellsInViewTheirRowsAgainWithoutTakingThemOut)
{
    // Keeps the cell of each visible row, to check later that the very same object still serves
    // it.
    std::map<IndexPath, TableViewCell *> before;
    for (const IndexPath &path : table->indexPathsForVisibleRows())
        before[path] = table->cellForRowAtIndexPath(path);
    // Counts each cell's leaving the table and coming back, which a reload need not do.
    int moves = 0;
    // Watches the cells from outside: it counts their changes of parent and returns false, so that
    // the events still reach them.
    struct ParentWatch : QObject
    {
        int *moves;
        bool eventFilter(QObject *, QEvent *event) override
        {
            *moves += event->type() == QEvent::ParentChange;
            return false;
        }
    } watch;
    // Has to be set before the filter is installed, since the first event would already write
    // through it.
    watch.moves = &moves;
    for (const auto &[path, cell] : before)
        cell->installEventFilter(&watch);
    rows.sections[1][2] = QStringLiteral("changed");
    table->reloadData();
    expectCellsMatchData();
    // Checked before the shorter reload below, which does take cells out.
    EXPECT_EQ(moves, 0);
    for (const auto &[path, cell] : before)
        EXPECT_EQ(table->cellForRowAtIndexPath(path), cell) << path.section << "/" << path.row;
    EXPECT_EQ(table->cellForRowAtIndexPath({ 1, 2 })->textLabel()->text(), QStringLiteral("changed"));

    // Fewer rows than cells: the cells no row took leave the view, and come back when rows do.
    const QList<QStringList> all = rows.sections;
    rows.sections = { numbered(QStringLiteral("c"), 2) };
    table->reloadData();
    expectCellsMatchData();
    EXPECT_EQ(table->visibleCells().size(), 2u);
    // The table's own list of visible cells would not show a cell left behind among its subviews,
    // so those are counted too. Of the 16 cells 14 must be gone; the cast gives null for other
    // kinds of view.
    int cellsInView = 0;
    for (View *view : table->subviews())
        cellsInView += qobject_cast<TableViewCell *>(view) != nullptr;
    EXPECT_EQ(cellsInView, 2);
    // Taken after the shrinking, so that growing back to 16 rows has to find its 14 further cells
    // in the reuse queue.
    const int made = rows.cellsMade;
    rows.sections = all;
    table->reloadData();
    expectCellsMatchData();
    EXPECT_EQ(table->visibleCells().size(), 16u);
    EXPECT_EQ(rows.cellsMade, made);
}

TEST_F(TableViewTest, ReloadRowsAsksForNewCells)
{
    rows.sections[0][1] = QStringLiteral("changed");
    table->reloadRowsAtIndexPaths({ { 0, 1 } }, TableView::RowAnimation::None);
    EXPECT_EQ(table->cellForRowAtIndexPath({ 0, 1 })->textLabel()->text(), QStringLiteral("changed"));
}

TEST_F(TableViewTest, EditingDeleteAsksTheDataSourceToCommit)
{
    table->setEditing(true);
    TableViewCell *cell = table->cellForRowAtIndexPath({ 0, 1 });
    ASSERT_TRUE(cell->isEditing());
    // Entering editing changes the cell's layout; its controls must be in place before a tap aims
    // at them.
    window->layoutIfNeeded();
    // The minus control shows the delete button; the delete button commits.
    testsupport::tap(*window, cell->convertPointToView(QPointF(19, 22), nullptr));
    ASSERT_TRUE(cell->showingDeleteConfirmation());
    cell->layoutIfNeeded();
    // Ten points in from the right edge, at half the height of a 44-point row, lies on the delete
    // button.
    testsupport::tap(*window, cell->convertPointToView(QPointF(cell->bounds().width() - 10, 22), nullptr));
    settle();
    EXPECT_EQ(rows.sections[0], QStringList({ "a0", "a2" }));
    expectCellsMatchData();
}

namespace {

// Rows that record the swipe's editing calls; one row offers no delete.
class SwipeRows : public Rows
{
public:
    // While empty it equals no path, so every row offers delete.
    std::optional<IndexPath> undeletable;
    // Holds begin and end in the order they came, each with its row, so that a missing or doubled
    // call shows up.
    QStringList calls;
    std::optional<TableViewCell::EditingStyle> editingStyleForRowAtIndexPath(TableView *, const IndexPath &path) override
    {
        return path == undeletable ? TableViewCell::EditingStyle::None : TableViewCell::EditingStyle::Delete;
    }
    void willBeginEditingRowAtIndexPath(TableView *, const IndexPath &path) override
    {
        calls << QStringLiteral("begin %1").arg(path.row);
    }
    void didEndEditingRowAtIndexPath(TableView *, const IndexPath &path) override
    {
        calls << QStringLiteral("end %1").arg(path.row);
    }
};

} // namespace

TEST_F(TableViewTest, SwipeOnADeletableRowShowsItsDeleteButton)
{
    // Takes the place of the fixture's rows as data source and delegate, starting from a copy of
    // the same texts.
    SwipeRows swipeRows;
    swipeRows.sections = rows.sections;
    swipeRows.undeletable = IndexPath { 0, 2 };
    table->setDataSource(&swipeRows);
    table->setDelegate(&swipeRows);
    table->setSwipeToDeleteEnabled(true);
    table->reloadData();
    window->layoutIfNeeded();
    // A stroke is the way from the middle of the row to where the finger lifts; shown tells
    // whether the delete button must then be out.
    struct Case
    {
        const char *name;
        int row;
        QPointF stroke;
        bool shown;
    };
    const Case cases[] = {
        { "leftwards", 1, { -120, 0 }, true },
        { "rightwards", 1, { 120, 4 }, true },
        { "too short", 1, { -20, 0 }, false },
        { "too steep", 1, { -60, 50 }, false },
        { "no delete on the row", 2, { -120, 0 }, false },
    };
    // Tables that do not ask for it keep their rows.
    table->setSwipeToDeleteEnabled(false);
    // The same stroke as the first case, with the feature off: no button and no editing call may
    // come of it.
    TableViewCell *kept = table->cellForRowAtIndexPath({ 0, 1 });
    const QPointF start = kept->convertPointToView(QPointF(kept->bounds().center().x(), 22), nullptr);
    testsupport::drag(*window, start, start + QPointF(-120, 0));
    settle();
    EXPECT_FALSE(kept->showingDeleteConfirmation());
    EXPECT_TRUE(swipeRows.calls.isEmpty());
    table->setSwipeToDeleteEnabled(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both lists grow with each stroke and tap, so they are emptied for every case to be
        // judged alone.
        swipeRows.calls.clear();
        swipeRows.selected.clear();
        TableViewCell *cell = table->cellForRowAtIndexPath({ 0, c.row });
        ASSERT_TRUE(cell);
        const QPointF from = cell->convertPointToView(QPointF(cell->bounds().center().x(), 22), nullptr);
        testsupport::drag(*window, from, from + c.stroke);
        settle();
        EXPECT_EQ(cell->showingDeleteConfirmation(), c.shown);
        // A swipe edits a single row; the table as a whole must not enter its editing mode.
        EXPECT_FALSE(table->isEditing());
        if (c.shown) {
            // The stroke begins and ends on the table's rows, yet must not count as a tap on one.
            EXPECT_TRUE(swipeRows.selected.empty());
            EXPECT_EQ(swipeRows.calls, QStringList { QStringLiteral("begin %1").arg(c.row) });
            // A touch elsewhere puts the button away and ends the row's editing.
            testsupport::tap(*window, table->convertPointToView(table->rectForRowAtIndexPath({ 1, 5 }).center(), nullptr));
            settle();
            EXPECT_FALSE(cell->showingDeleteConfirmation());
            EXPECT_EQ(swipeRows.calls, QStringList({ QStringLiteral("begin %1").arg(c.row), QStringLiteral("end %1").arg(c.row) }));
        } else {
            EXPECT_TRUE(swipeRows.calls.isEmpty());
        }
    }
    // Tapping the delete button commits the deletion of that row and ends its editing.
    swipeRows.selected.clear();
    swipeRows.calls.clear();
    // Row 0 is still a0, as the cases above only showed and hid buttons. Deleting it leaves a1 and
    // a2.
    TableViewCell *cell = table->cellForRowAtIndexPath({ 0, 0 });
    const QPointF from = cell->convertPointToView(QPointF(cell->bounds().center().x(), 22), nullptr);
    testsupport::drag(*window, from, from + QPointF(-120, 0));
    settle();
    ASSERT_TRUE(cell->showingDeleteConfirmation());
    cell->layoutIfNeeded();
    testsupport::tap(*window, cell->convertPointToView(QPointF(cell->bounds().width() - 10, 22), nullptr));
    settle();
    EXPECT_EQ(swipeRows.sections[0], QStringList({ "a1", "a2" }));
    EXPECT_TRUE(swipeRows.selected.empty());
    // The end call comes even though the row is gone, and names the number it had at the
    // beginning.
    EXPECT_EQ(swipeRows.calls, QStringList({ QStringLiteral("begin 0"), QStringLiteral("end 0") }));
}
