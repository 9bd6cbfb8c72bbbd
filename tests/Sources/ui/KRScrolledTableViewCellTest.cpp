/*
 * Sends touches through a real window to a table of swipeable rows and follows what opens, closes,
 * highlights or gets selected. The fixture is the table's data source and delegate, and it writes
 * row callbacks and button presses into one list, so a test can compare both their content and
 * their order. Opening and closing a row show up as the table's editing callbacks. Many results
 * arrive later than the touch, so tests step the clock with advance() or let animations finish
 * with settle() before they look.
 */
#include "UIFixture.h"

#include "Sources/ui/KRNotMovedLongGestureRecognizer.h"
#include "Sources/ui/KRScrollButtonsHolder.h"
#include "Sources/ui/KRScrolledTableViewCell.h"
#include "Sources/ui/KRTableViewCellScrollView.h"

#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <QtCore/QStringList>

using namespace platform::ui;

namespace {

// Three swipeable rows of a 320-point table, each with two buttons whose handlers are recorded,
// and a delegate that records the row callbacks.
class KRScrolledTableViewCellTest : public KRUITest, public TableViewDataSource, public TableViewDelegate
{
protected:
    void SetUp() override
    {
        KRUITest::SetUp();
        table = new TableView(QRectF(0, 0, 320, 480));
        table->setDataSource(this);
        table->setDelegate(this);
        window->addSubview(table);
        // Layout makes the table create its rows; without it cell() would have nothing to find.
        window->layoutIfNeeded();
    }

    int numberOfRowsInSection(TableView *, int) override { return 3; }
    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &path) override
    {
        auto *cell = new KRScrolledTableViewCell(TableViewCell::Style::Default, "swipe");
        cell->setTableView(tableView);
        QList<Button *> buttons;
        for (const QString &title :
            { QStringLiteral("Remove this printer for good"), QStringLiteral("Printer details") }) {
            auto *button = new Button;
            button->setTitle(title);
            // Path and title are captured by value because the handler runs long after this loop
            // and its variables are gone.
            button->addTarget(
                [this, path, title](Control *) { calls << QStringLiteral("button %1 %2").arg(path.row).arg(title); },
                Control::TouchUpInside);
            buttons << button;
        }
        cell->setRightButtons(buttons);
        return cell;
    }
    void didSelectRowAtIndexPath(TableView *, const IndexPath &path) override
    {
        calls << QStringLiteral("select %1").arg(path.row);
    }
    void willBeginEditingRowAtIndexPath(TableView *, const IndexPath &path) override
    {
        calls << QStringLiteral("open %1").arg(path.row);
    }
    void didEndEditingRowAtIndexPath(TableView *, const IndexPath &path) override
    {
        calls << QStringLiteral("close %1").arg(path.row);
    }

    KRScrolledTableViewCell *cell(int row)
    {
        // Gives null when the table has no such cell or the cell is of another type; the tests use
        // it for rows that are on screen.
        return qobject_cast<KRScrolledTableViewCell *>(table->cellForRowAtIndexPath(IndexPath { 0, row }));
    }
    qreal offset(int row) { return cell(row)->scrollView()->contentOffset().x(); }
    // Rows are 44 points high, so the middle of row 1 is at 1 x 44 + 22 = 66. The default x of 60
    // lies left of the buttons of an open row.
    QPointF rowPoint(int row, qreal x = 60) { return QPointF(x, row * 44 + 22); }

    // Drags the row's content dx points to the left (negative: to the right), holds still so
    // nothing is flung, and lets go.
    void drag(int row, qreal dx)
    {
        // Starting at 250 leaves room on the left: a drag of 200 ends at 250 - 10 - 200 = 40,
        // still inside the row.
        const QPointF start = rowPoint(row, 250);
        window->sendTouch(Touch::Phase::Began, start);
        advance(16);
        window->sendTouch(Touch::Phase::Moved, start - QPointF(10, 0)); // past the pan's hysteresis
        advance(16);
        // The first 10 points only get the pan going, so they are added on top of dx and the
        // content itself moves by dx.
        const QPointF end = start - QPointF(10 + dx, 0);
        window->sendTouch(Touch::Phase::Moved, end);
        // The pause and the repeated position bring the speed down to zero, so only the distance
        // decides where the row settles.
        advance(200);
        window->sendTouch(Touch::Phase::Moved, end);
        // Read before the finger lifts, because the release lets the row move on to its resting
        // place.
        dragOffsetBeforeRelease = offset(row);
        window->sendTouch(Touch::Phase::Ended, end);
    }
    void tap(const QPointF &point)
    {
        window->sendTouch(Touch::Phase::Began, point);
        window->sendTouch(Touch::Phase::Ended, point);
    }

    TableView *table = nullptr;
    QStringList calls;
    qreal dragOffsetBeforeRelease = 0;
};

} // namespace

TEST_F(KRScrolledTableViewCellTest, ButtonsAreSizedFromTheCellWidth)
{
    KRScrolledTableViewCell *first = cell(0);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->canShowRightButtons());
    EXPECT_EQ(first->scrollView()->parentWidget(), first);
    EXPECT_EQ(first->contentView()->superview(), first->scrollViewContentView());
    // 320 / 2 = 160, held to 320 x 110 / 320.
    EXPECT_EQ(first->buttonsHolder()->maxButtonWidth(), 110);
    // Both titles are long enough to reach the maximum width, so the pair takes 2 x 110 = 220, and
    // the scrolled content is 320 + 220 = 540 wide.
    EXPECT_EQ(first->buttonsHolder()->minButtonWidth(), 44);
    EXPECT_EQ(first->buttonsHolder()->buttonsWidth(), 220);
    EXPECT_EQ(first->scrollView()->contentSize(), QSizeF(540, 44));
    EXPECT_EQ(first->rightButtons().size(), 2);

    QList<Button *> four;
    for (int i = 0; i < 4; ++i) {
        four << new Button;
        four.last()->setTitle(QStringLiteral("A long enough title %1").arg(i));
    }
    first->setRightButtons(four);
    // 320 / 4 = 80 is now below the limit of 110, and 320 + 4 x 80 gives a content width of 640.
    EXPECT_EQ(first->buttonsHolder()->maxButtonWidth(), 80);
    EXPECT_EQ(first->rightButtons(), four);
    EXPECT_EQ(first->scrollView()->contentSize(), QSizeF(640, 44));
}

TEST_F(KRScrolledTableViewCellTest, ReleasePastHalfTheButtonsOpensAndClosesTheOthers)
{
    // Row 1 is opened first so that opening row 0 has another open row to close.
    cell(1)->showRightButtonsAnimated(false);
    ASSERT_EQ(offset(1), 220);

    struct Case
    {
        qreal share;
        qreal settled;
        QStringList calls;
    };
    // Half of 220 is 110. A share of 0.49 pulls 107.8 points and falls back, which is still
    // reported as a close; 0.51 pulls 112.2 and opens fully.
    for (const Case &c : { Case { 0.49, 0, { "close 0" } }, Case { 0.51, 220, { "open 0" } } }) {
        SCOPED_TRACE(c.share);
        calls.clear();
        drag(0, 220 * c.share);
        EXPECT_NEAR(dragOffsetBeforeRelease, 220 * c.share, 0.5);
        settle();
        EXPECT_EQ(offset(0), c.settled);
        EXPECT_EQ(calls, c.calls);
    }
    // Opening row 0 closed row 1 without a row callback.
    EXPECT_EQ(offset(1), 0);
    EXPECT_FALSE(cell(1)->isContentScrolled());
    EXPECT_TRUE(cell(0)->isContentScrolled());

    // The buttons sit at the right edge, fully uncovered.
    KRScrollButtonsHolder *holder = cell(0)->buttonsHolder();
    // The left edge is at 320 - 220 = 100.
    EXPECT_EQ(holder->convertRectToView(holder->bounds(), table), QRectF(100, 0, 220, 44));
    // Scrolling and the recognisers are back once the content rests.
    EXPECT_TRUE(cell(0)->scrollView()->isScrollEnabled());
    EXPECT_TRUE(cell(0)->tapGestureRecognizer()->isEnabled());
    // The long press stays off while the row is open; it serves closed rows only.
    EXPECT_FALSE(cell(0)->longPressGestureRecognizer()->isEnabled());
}

TEST_F(KRScrolledTableViewCellTest, DraggingRightSnapsBackAtOnceAndDisabledCellsStayPut)
{
    drag(0, -40);
    // Even with the finger still down the content has not followed to the right, so there is no
    // bounce at that edge.
    EXPECT_EQ(dragOffsetBeforeRelease, 0);
    settle();
    EXPECT_EQ(offset(0), 0);

    cell(2)->setCanShowRightButtons(false);
    window->layoutIfNeeded();
    drag(2, 150);
    EXPECT_EQ(dragOffsetBeforeRelease, 0);
    settle();
    EXPECT_EQ(offset(2), 0);
    EXPECT_FALSE(calls.contains("open 2"));
}

TEST_F(KRScrolledTableViewCellTest, ButtonHandlersRunOnAnOpenCell)
{
    // 200 is past the halfway point of 110, so the row goes on to its full 220.
    drag(1, 200);
    settle();
    ASSERT_EQ(offset(1), 220);
    calls.clear();
    // The first button covers x from 100 to 210 and the second from 210 to 320, so 150 and 260
    // each hit a different one.
    tap(rowPoint(1, 150));
    advance(400);
    tap(rowPoint(1, 260));
    // No "close 1" appears, so pressing a button does not close the row by itself.
    EXPECT_EQ(calls, QStringList({ "button 1 Remove this printer for good", "button 1 Printer details" }));
}

TEST_F(KRScrolledTableViewCellTest, TapClosesAnOpenCellAndSelectsAClosedOneLater)
{
    cell(0)->showRightButtonsAnimated(false);
    tap(rowPoint(0));
    EXPECT_EQ(offset(0), 220); // closes on the next turn
    // Runs the work queued for the next turn, which starts the closing animation; settle() then
    // finishes it.
    advance(0);
    settle();
    EXPECT_EQ(offset(0), 0);
    EXPECT_EQ(calls, QStringList({ "close 0" }));
    EXPECT_FALSE(table->indexPathForSelectedRow());

    calls.clear();
    tap(rowPoint(2));
    EXPECT_TRUE(cell(2)->isSelected());
    // Asked as a plain table cell, it answers the same.
    EXPECT_TRUE(static_cast<platform::ui::TableViewCell *>(cell(2))->isSelected());
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath { 0, 2 }));
    // The row lights up at once, but the delegate hears of it 100 later: at 99 nothing is
    // recorded, and one more step brings "select 2".
    advance(99);
    EXPECT_TRUE(calls.isEmpty());
    // A touch on another row while this one is lit is ignored.
    tap(rowPoint(1));
    advance(1);
    EXPECT_EQ(calls, QStringList({ "select 2" }));
    EXPECT_FALSE(cell(2)->isSelected());
    EXPECT_FALSE(cell(2)->isHighlighted());
    settle();
    EXPECT_EQ(calls, QStringList({ "select 2" }));
}

TEST_F(KRScrolledTableViewCellTest, LongPressHighlightsAndSelectsUnlessTheTouchMoves)
{
    const QPointF point = rowPoint(1);
    window->sendTouch(Touch::Phase::Began, point);
    // Holding for 100 is enough to light the row, and its buttons are hidden meanwhile.
    advance(100);
    EXPECT_TRUE(cell(1)->isHighlighted());
    EXPECT_FALSE(cell(1)->buttonsHolder()->isVisibleTo(cell(1)));
    // Other rows take no touches while this one is lit.
    EXPECT_EQ(cell(0)->gestureRecognizerShouldReceiveTouch(cell(0)->tapGestureRecognizer(), Touch()), false);
    window->sendTouch(Touch::Phase::Ended, point);
    // After a long press the selection is reported as soon as the finger lifts, without the delay
    // that follows a tap.
    EXPECT_EQ(calls, QStringList({ "select 1" }));
    EXPECT_FALSE(cell(1)->isHighlighted());
    EXPECT_TRUE(cell(1)->buttonsHolder()->isVisibleTo(cell(1)));
    EXPECT_EQ(cell(0)->gestureRecognizerShouldReceiveTouch(cell(0)->tapGestureRecognizer(), Touch()), true);

    calls.clear();
    advance(400);
    window->sendTouch(Touch::Phase::Began, point);
    advance(50);
    // The finger moves 3 points after 50, before the press is recognised, which is enough to make
    // it fail for good in this touch.
    window->sendTouch(Touch::Phase::Moved, point + QPointF(3, 0));
    advance(200);
    EXPECT_FALSE(cell(1)->isHighlighted());
    EXPECT_EQ(cell(1)->longPressGestureRecognizer()->state(), GestureRecognizer::State::Failed);
    window->sendTouch(Touch::Phase::Cancelled, point);
    settle();
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(KRScrolledTableViewCellTest, ReuseEditingEndAndNewButtonsCloseTheCell)
{
    KRScrolledTableViewCell *c = cell(0);
    c->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);

    c->showRightButtonsAnimated(false);
    EXPECT_EQ(c->savedAccessoryType(), TableViewCell::AccessoryType::DisclosureIndicator);
    // An open row shows no accessory; the earlier one is kept aside and comes back when the row
    // closes.
    EXPECT_EQ(c->accessoryType(), TableViewCell::AccessoryType::None);
    c->setEditing(true);
    c->setEditing(false);
    settle();
    EXPECT_FALSE(c->isContentScrolled());
    // There is no "open 0" before it, so opening from code without animation is not reported to
    // the table's delegate.
    EXPECT_EQ(calls, QStringList({ "close 0" }));
    EXPECT_EQ(c->accessoryType(), TableViewCell::AccessoryType::DisclosureIndicator);

    c->showRightButtonsAnimated(false);
    // New buttons close the row immediately, with no settling needed.
    c->setRightButtons({ new Button });
    EXPECT_FALSE(c->isContentScrolled());

    c->showRightButtonsAnimated(false);
    TableView other;
    c->setTableView(&other);
    EXPECT_FALSE(c->isContentScrolled());
    // Handing the cell a table also turns on that table's directional lock.
    EXPECT_TRUE(other.isDirectionalLockEnabled());
    // The local table is destroyed when the test ends, so the cell is first pointed back at the
    // table it belongs to.
    c->setTableView(table);
}
