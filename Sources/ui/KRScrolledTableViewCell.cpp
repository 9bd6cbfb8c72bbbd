/*
 * Implements the sliding cell by moving the cell's content view into a horizontal scroll view,
 * with the button holder lying beneath it. The content offset is the state the rest hangs on: 0 is
 * closed, buttonsWidth() is fully open, and scrollViewDidScroll fits the holder to the values
 * between. When a drag is released, scrollViewWillEndDragging picks one of these two rests, and
 * movementDidEnd later gives back the scrolling and gestures switched off on the way. Taps and
 * long presses report the row to the table's delegate from here.
 */
#include "KRScrolledTableViewCell.h"

#include "KRNotMovedLongGestureRecognizer.h"
#include "KRScrollButtonsHolder.h"
#include "KRTableViewCellScrollView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <chrono>

using namespace platform::ui;

namespace {
// How long a tapped row stays highlighted before the table's delegate hears of the selection.
constexpr std::chrono::milliseconds SelectionDelay(100);
constexpr double MinimumPressDuration = 0.1;
} // namespace

KRScrolledTableViewCell::KRScrolledTableViewCell(Style style, const QString &reuseIdentifier)
    : KRTableViewCell(style, reuseIdentifier)
{
    textLabel()->setBackgroundColor(Qt::transparent);
    initializeScroll();
}

// The scheduled closures capture this, and the scroll view and recognisers have the cell as their
// delegate, so these ties are cut before the members go.
KRScrolledTableViewCell::~KRScrolledTableViewCell()
{
    auto &scheduler = platform::Scheduler::current();
    if (m_selectTimer)
        scheduler.cancel(m_selectTimer);
    if (m_closeTimer)
        scheduler.cancel(m_closeTimer);
    m_scrollView->setDelegate(nullptr);
    m_tapGestureRecognizer->setDelegate(nullptr);
    m_longPressGestureRecognizer->setDelegate(nullptr);
}

void KRScrolledTableViewCell::initializeScroll()
{
    m_scrollView = new KRTableViewCellScrollView(bounds());
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setDelegate(this);
    m_scrollView->setScrollsToTop(false);
    // Just a starting value: layoutSubviews sets it from m_canShowRightButtons at each layout.
    m_scrollView->setScrollEnabled(editingStyle() != EditingStyle::None);
    // The cell places the carrier and the content itself at each layout.
    m_scrollView->setAutoresizesSubviews(false);

    m_scrollViewContentView = new View(m_scrollView->frame());
    m_scrollViewContentView->setAutoresizesSubviews(false);
    m_scrollView->addSubview(m_scrollViewContentView);
    insertSubview(m_scrollView, 0);
    // Taking the content view out of the cell and into the carrier is what makes it move with the
    // scroll offset.
    m_scrollViewContentView->addSubview(contentView());

    m_tapGestureRecognizer = new TapGestureRecognizer([this](GestureRecognizer *r) { tap(r); });
    m_tapGestureRecognizer->setCancelsTouchesInView(false);
    m_tapGestureRecognizer->setDelegate(this);
    m_scrollView->addGestureRecognizer(m_tapGestureRecognizer);

    m_longPressGestureRecognizer = new KRNotMovedLongGestureRecognizer([this](GestureRecognizer *r) { longPress(r); });
    m_longPressGestureRecognizer->setDelegate(this);
    m_longPressGestureRecognizer->setCancelsTouchesInView(false);
    m_longPressGestureRecognizer->setMinimumPressDuration(MinimumPressDuration);
    m_scrollView->addGestureRecognizer(m_longPressGestureRecognizer);
}

QList<Button *> KRScrolledTableViewCell::rightButtons() const
{
    return m_buttonsHolder ? m_buttonsHolder->buttons() : QList<Button *>();
}

void KRScrolledTableViewCell::setRightButtons(const QList<Button *> &buttons)
{
    // Closing first puts the offset at 0, so the new holder is not laid out against an offset that
    // belonged to the old buttons.
    hideRightButtonsAnimated(false);
    // A button may be replaced from its own handler, so the old ones go once control returns.
    for (Button *old : rightButtons()) {
        old->removeFromSuperview();
        // A button that is also in the new list is detached but kept, as the new holder takes it
        // over.
        if (!buttons.contains(old))
            old->deleteLater();
    }
    if (m_buttonsHolder) {
        m_buttonsHolder->removeFromSuperview();
        m_buttonsHolder->deleteLater();
    }
    m_buttonsHolder = new KRScrollButtonsHolder(buttons);
    m_buttonsHolder->setFrame(bounds());
    // Below the carrier, so that the content covers the buttons until it is scrolled aside.
    m_scrollView->insertSubviewBelow(m_buttonsHolder, m_scrollViewContentView);
    // The layout is forced now because it limits the button widths and widens the content size by
    // buttonsWidth(); showing the buttons straight after this call relies on both.
    setNeedsLayout();
    layoutIfNeeded();
}

qreal KRScrolledTableViewCell::buttonsWidth() const
{
    return m_buttonsHolder ? m_buttonsHolder->buttonsWidth() : 0;
}

bool KRScrolledTableViewCell::isContentScrolled() const
{
    return m_scrollView->contentOffset().x() != 0;
}

void KRScrolledTableViewCell::showRightButtonsAnimated(bool animated)
{
    m_scrollView->setContentOffset(QPointF(buttonsWidth(), 0), animated);
}

void KRScrolledTableViewCell::hideRightButtonsAnimated(bool animated)
{
    setSelected(false);
    // With buttons 220 wide, a cell at offset 220 may slide shut, while one at 90 jumps to 0 even
    // if animated is true.
    const bool open = buttonsWidth() > 0 && m_scrollView->contentOffset().x() >= buttonsWidth();
    const bool animate = animated && open;
    m_scrollView->setContentOffset(QPointF(0, 0), animate);
    // Without an animation no end of movement is reported; a motion this cut short is over too.
    if (!animate)
        movementDidEnd();
}

TableView *KRScrolledTableViewCell::tableView() const
{
    return m_tableView ? m_tableView.data() : TableViewCell::tableView();
}

void KRScrolledTableViewCell::setTableView(TableView *tableView)
{
    if (m_tableView == tableView)
        return;
    m_tableView = tableView;
    if (tableView)
        tableView->setDirectionalLockEnabled(true);
    // An open cell does not carry its uncovered buttons over to another table.
    if (isContentScrolled())
        hideRightButtonsAnimated(false);
}

void KRScrolledTableViewCell::setCanShowRightButtons(bool can)
{
    m_canShowRightButtons = can;
    setNeedsLayout();
}

// Goes to the highlight without calling the base class's setSelected, which matches isSelected()
// reading the highlight back. A force-selected cell refuses to be deselected, and that also holds
// for the calls made by hideRightButtonsAnimated and the tap timer.
void KRScrolledTableViewCell::setSelected(bool selected, bool animated)
{
    if (!selected && isForceSelected())
        return;
    setHighlighted(selected, animated);
}

void KRScrolledTableViewCell::setHighlighted(bool highlighted, bool animated)
{
    KRTableViewCell::setHighlighted(highlighted, animated);
    if (m_buttonsHolder)
        m_buttonsHolder->setHidden(highlighted);
    if (View *background = backgroundView())
        background->setHidden(highlighted);
}

void KRScrolledTableViewCell::setEditing(bool editing, bool animated)
{
    KRTableViewCell::setEditing(editing, animated);
    // Leaving edit mode closes a cell that is even partly open; a closed one tells the delegate
    // nothing.
    if (!editing && isContentScrolled()) {
        hideRightButtonsAnimated(true);
        tellDidEndEditing();
    }
}

void KRScrolledTableViewCell::layoutSubviews()
{
    KRTableViewCell::layoutSubviews();
    const QRectF b = bounds();
    const qreal w = b.width(), h = b.height();
    if (m_buttonsHolder) {
        const int count = int(m_buttonsHolder->buttons().size());
        if (count > 0) {
            // The limit is an even share of the width, capped at 110/320 of it: at a width of 320,
            // two buttons may take min(160, 110) = 110 each, four min(80, 110) = 80. The count
            // check keeps the division from meeting zero.
            m_buttonsHolder->setMaxButtonWidth(std::min<qreal>(roundHalfAway(w / count), w * 110 / 320));
            m_buttonsHolder->setMinButtonWidth(h);
        }
        // The strip right of the content, as wide as the scroll has uncovered. It has to agree
        // with scrollViewDidScroll, which gives the same frame for offsets from 0 to
        // buttonsWidth().
        m_buttonsHolder->setFrame(QRectF(w, 0, m_scrollView->contentOffset().x(), h));
        m_buttonsHolder->layoutSubviews();
        m_buttonsHolder->setClipsToBounds(true);
    }
    m_scrollView->setFrame(b);
    // The extra width is the scroll range, so the content comes to rest at buttonsWidth() at the
    // furthest.
    m_scrollView->setContentSize(QSizeF(w + buttonsWidth(), h));
    m_scrollViewContentView->setFrame(b);
    if (View *background = backgroundView()) {
        background->setFrame(b);
        if (View *selected = selectedBackgroundView())
            selected->setFrame(background->frame());
    }
    m_scrollView->setScrollEnabled(m_canShowRightButtons);
}

void KRScrolledTableViewCell::scrollViewDidScroll(ScrollView *scrollView)
{
    const qreal x = scrollView->contentOffset().x();
    const qreal bw = buttonsWidth();
    // A pull to the right, or a cell without buttons, is pushed back to 0. The inner check ends
    // the exchange if that correction reports a scroll of its own.
    if (x < 0 || bw <= 0) {
        if (x != 0)
            scrollView->setContentOffset(QPointF(0, 0), false);
        return;
    }
    if (x == 0) {
        restoreAccessory();
    } else if (!isEditing() && accessoryType() != AccessoryType::None) {
        // Happens on the first step away from 0: the type is None afterwards, so later steps
        // cannot overwrite the saved one.
        m_savedAccessoryType = accessoryType();
        setAccessoryType(AccessoryType::None);
    }
    const qreal w = bounds().width();
    const qreal v = std::min(x, bw);
    const QRectF frame = m_buttonsHolder->frame();
    // Up to the full width the frame starts at the content's right edge, and the bounds show the
    // end of the row first: with w = 320 and bw = 220, x = 60 gives a frame at 320, 60 wide,
    // showing the row from 160 on. Beyond it the row is whole and sticks to the visible right
    // edge: x = 250 gives a frame at 350, 220 wide.
    m_buttonsHolder->setFrame(QRectF(x + w - v, 0, v, frame.height()));
    m_buttonsHolder->setBounds(QRectF(bw - v, 0, v, frame.height()));
}

void KRScrolledTableViewCell::scrollViewWillEndDragging(ScrollView *, const QPointF &, QPointF *targetContentOffset)
{
    if (!targetContentOffset)
        return;
    const qreal t = targetContentOffset->x();
    const qreal bw = buttonsWidth();
    TableView *table = tableView();
    const auto path = table ? table->indexPathForCell(this) : std::nullopt;
    TableViewDelegate *delegate = table ? table->delegate() : nullptr;
    // More than half the buttons' width opens the cell: with 220, a target of 111 becomes 220 and
    // one of 110 becomes 0.
    if (t > bw / 2) {
        targetContentOffset->setX(bw);
        m_longPressGestureRecognizer->setEnabled(false);
        m_tapGestureRecognizer->setEnabled(false);
        if (table) {
            for (TableViewCell *cell : table->visibleCells()) {
                auto *other = qobject_cast<KRScrolledTableViewCell *>(cell);
                if (other && other != this)
                    other->hideRightButtonsAnimated(true);
            }
        }
        if (delegate && path)
            delegate->willBeginEditingRowAtIndexPath(table, *path);
        // No new drag may start while the cell slides open; movementDidEnd allows it again.
        m_scrollView->setScrollEnabled(false);
    } else {
        targetContentOffset->setX(0);
        m_longPressGestureRecognizer->setEnabled(true);
        // With a target other than 0 the content still has to travel, so the tap waits for
        // movementDidEnd.
        m_tapGestureRecognizer->setEnabled(t == 0);
        // Sent for a drag that settles closed even if the cell had not been open before.
        if (delegate && path)
            delegate->didEndEditingRowAtIndexPath(table, *path);
    }
}

void KRScrolledTableViewCell::scrollViewDidEndDragging(ScrollView *, bool willDecelerate)
{
    // Released right on the target: no deceleration follows to report the end.
    if (!willDecelerate)
        movementDidEnd();
}

void KRScrolledTableViewCell::scrollViewDidEndDecelerating(ScrollView *)
{
    movementDidEnd();
}

void KRScrolledTableViewCell::scrollViewDidEndScrollingAnimation(ScrollView *)
{
    movementDidEnd();
}

void KRScrolledTableViewCell::movementDidEnd()
{
    m_scrollView->setScrollEnabled(m_canShowRightButtons);
    m_tapGestureRecognizer->setEnabled(true);
    // An open cell needs the tap, which closes it, but the long press stays off until the offset
    // is back at 0.
    if (!isContentScrolled())
        m_longPressGestureRecognizer->setEnabled(true);
}

void KRScrolledTableViewCell::restoreAccessory()
{
    // An accessory set while the buttons were uncovered wins over the saved one.
    if (m_savedAccessoryType == AccessoryType::None || accessoryType() != AccessoryType::None)
        return;
    const AccessoryType saved = m_savedAccessoryType;
    m_savedAccessoryType = AccessoryType::None;
    setAccessoryType(saved);
}

void KRScrolledTableViewCell::tellDidEndEditing()
{
    TableView *table = tableView();
    if (!table || !table->delegate())
        return;
    if (const auto path = table->indexPathForCell(this))
        table->delegate()->didEndEditingRowAtIndexPath(table, *path);
}

void KRScrolledTableViewCell::tap(GestureRecognizer *recognizer)
{
    if (recognizer->state() != GestureRecognizer::Recognized)
        return;
    auto &scheduler = platform::Scheduler::current();
    if (isContentScrolled()) {
        if (m_closeTimer)
            return;
        // The zero delay takes the closing out of the gesture callback. Until it runs,
        // m_closeTimer is nonzero and further taps schedule nothing.
        m_closeTimer = scheduler.schedule(std::chrono::milliseconds(0), this, [this] {
            m_closeTimer = 0;
            hideRightButtonsAnimated(true);
            tellDidEndEditing();
        });
        return;
    }
    TableView *table = tableView();
    if (!table || !table->delegate() || isSelected())
        return;
    setSelected(true);
    // The table records the selection at once; its delegate follows after SelectionDelay, which
    // gives the highlight time to show.
    if (const auto path = table->indexPathForCell(this))
        table->selectRowAtIndexPath(*path, false, TableView::ScrollPosition::None);
    m_selectTimer = scheduler.schedule(SelectionDelay, this, [this] {
        m_selectTimer = 0;
        // The delegate's handler may destroy the cell, so the timer id is cleared before the call
        // and the cell is touched afterwards only if it still exists.
        QPointer<KRScrolledTableViewCell> self(this);
        TableView *table = tableView();
        if (table && table->delegate())
            if (const auto path = table->indexPathForCell(this))
                table->delegate()->didSelectRowAtIndexPath(table, *path);
        if (self)
            setSelected(false);
    });
}

// A press highlights the row when it begins and reports the selection when it ends, without the
// tap's delay or its selectRowAtIndexPath call. Another state arriving while the row is
// highlighted, such as a cancellation, takes the highlight away.
void KRScrolledTableViewCell::longPress(GestureRecognizer *recognizer)
{
    const auto state = recognizer->state();
    if (state == GestureRecognizer::State::Ended) {
        TableView *table = tableView();
        QPointer<KRScrolledTableViewCell> self(this);
        if (!isContentScrolled() && table && table->delegate())
            if (const auto path = table->indexPathForCell(this))
                table->delegate()->didSelectRowAtIndexPath(table, *path);
        if (self)
            setSelected(false);
    } else if (isHighlighted()) {
        setHighlighted(false);
    } else if (state == GestureRecognizer::State::Began && !isContentScrolled()) {
        setHighlighted(true);
    }
}

// Both recognisers ask here. While a visible row is highlighted, this one included, new touches
// are refused, so a second selection does not start on top of a running one.
std::optional<bool> KRScrolledTableViewCell::gestureRecognizerShouldReceiveTouch(GestureRecognizer *, const Touch &)
{
    if (TableView *table = tableView())
        for (TableViewCell *cell : table->visibleCells())
            if (cell->isHighlighted())
                return false;
    return true;
}
