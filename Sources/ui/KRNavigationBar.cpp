/*
 * Rebuilds and lays out the bar for the top item of its stack. Stack changes, a move to a
 * superview and the item's notifications go through updateWithItem(), which drops the old cells
 * and title view, becomes the item's delegate, builds new cells and ends in layoutSubviews().
 * Layout places the cells from both edges first and then fits the title between the innermost
 * ones. A changed title view is the exception: it goes through setTitleView(), which keeps the
 * cells.
 */
#include "KRNavigationBar.h"

#include "KRNavigationBarCell.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Label.h"

#include <algorithm>

using platform::ui::roundHalfAway;

namespace {
// The gap between two neighbouring cells, and between the cells and the title.
constexpr qreal kItemSpacing = 8;
} // namespace

KRNavigationBar::KRNavigationBar(const QRectF &frame)
    : View(frame)
    , m_titleFont(platform::ui::Font::boldSystemFont(20))
{
}

KRNavigationBar::~KRNavigationBar()
{
    // The item may outlive the bar through other shared pointers, so it must not keep a pointer to
    // it. A delegate that someone else has set since is left in place.
    if (m_currentItem && m_currentItem->delegate() == this)
        m_currentItem->setDelegate(nullptr);
    // Hands the item's title view back to it.
    if (m_titleView && !m_ownsTitleView)
        m_titleView->removeFromSuperview();
}

void KRNavigationBar::setItems(const QList<ItemPtr> &items)
{
    m_navigationItems = items;
    updateWithItem(topItem(), false);
}

void KRNavigationBar::pushNavigationItem(const ItemPtr &item, bool animated)
{
    if (!item)
        return;
    m_navigationItems.append(item);
    updateWithItem(topItem(), animated);
}

KRNavigationBar::ItemPtr KRNavigationBar::popNavigationItemAnimated(bool animated)
{
    // An empty stack gives null, and the bar is refreshed all the same.
    ItemPtr popped = m_navigationItems.isEmpty() ? nullptr : m_navigationItems.takeLast();
    updateWithItem(topItem(), animated);
    return popped;
}

QList<KRNavigationBar::ItemPtr> KRNavigationBar::popToNavigationItem(const ItemPtr &item, bool animated)
{
    QList<ItemPtr> removed;
    // The check keeps last() from being called on an emptied list. With A, B, C, D on the stack,
    // popping to B returns D, C; an item that is on the stack twice is found at its topmost place.
    if (m_navigationItems.contains(item)) {
        while (m_navigationItems.last() != item)
            removed.append(m_navigationItems.takeLast());
    }
    updateWithItem(topItem(), animated);
    return removed;
}

void KRNavigationBar::setMinBarButtonItemWidth(qreal width)
{
    if (width == m_minBarButtonItemWidth)
        return;
    m_minBarButtonItemWidth = width;
    layoutSubviews();
}

void KRNavigationBar::setMaxBarButtonItemWidth(qreal width)
{
    if (width == m_maxBarButtonItemWidth)
        return;
    m_maxBarButtonItemWidth = width;
    layoutSubviews();
}

platform::ui::Label *KRNavigationBar::labelForTitleView() const
{
    auto *label = new platform::ui::Label;
    label->setAutoresizingMask(platform::ui::FlexibleWidth);
    label->setFont(m_titleFont);
    label->setTextColor(m_titleTextColor);
    label->setShadowColor(m_titleShadowColor);
    label->setShadowOffset(m_titleShadowOffset);
    label->setTextAlignment(platform::ui::TextAlignment::Center);
    label->setBackgroundColor(Qt::transparent);
    return label;
}

void KRNavigationBar::removeTitleView()
{
    if (!m_titleView)
        return;
    // Only the bar's own label is deleted; an item's view is just detached, since the item can
    // show it again.
    if (m_ownsTitleView)
        delete m_titleView.data();
    else
        m_titleView->removeFromSuperview();
    m_titleView = nullptr;
    m_ownsTitleView = false;
}

void KRNavigationBar::updateWithItem(const ItemPtr &item, bool animated)
{
    if (animated && superview()) {
        // A fade from the old look to the new one.
        setAlpha(0.0);
        platform::ui::Animation::animate(platform::ui::Animation::DefaultDuration, [this] { setAlpha(1.0); });
    }
    // The cells hand their custom views back to the items as they go.
    qDeleteAll(m_leftItemCells);
    qDeleteAll(m_rightItemCells);
    m_leftItemCells.clear();
    m_rightItemCells.clear();
    removeTitleView();

    // The previous item stops reporting to this bar. On a rebuild for the same item the delegate
    // stays as it is.
    if (m_currentItem && m_currentItem != item && m_currentItem->delegate() == this)
        m_currentItem->setDelegate(nullptr);
    m_currentItem = item;
    if (!item) {
        layoutSubviews();
        return;
    }
    item->setDelegate(this);

    // Items without a custom view yield no cell and take up no space.
    for (const auto &barItem : item->leftBarButtonItems())
        if (KRNavigationBarCell *cell = KRNavigationBarCell::navigationBarCellForItem(barItem)) {
            m_leftItemCells.append(cell);
            addSubview(cell);
        }
    for (const auto &barItem : item->rightBarButtonItems())
        if (KRNavigationBarCell *cell = KRNavigationBarCell::navigationBarCellForItem(barItem)) {
            m_rightItemCells.append(cell);
            addSubview(cell);
        }

    // A title view wins over a title text; with neither, the middle stays empty.
    if (item->titleView()) {
        m_titleView = item->titleView();
        m_ownsTitleView = false;
    } else if (!item->title().isEmpty()) {
        platform::ui::Label *label = labelForTitleView();
        label->setText(item->title());
        label->sizeToFit();
        m_titleView = label;
        m_ownsTitleView = true;
    }
    if (m_titleView)
        addSubview(m_titleView);
    layoutSubviews();
}

void KRNavigationBar::layoutCell(KRNavigationBarCell *cell, qreal &x, bool fromRight)
{
    // The cast reaches the custom cell's own sizeToFit(), which is not declared as an override.
    if (auto *custom = qobject_cast<KRNavigationBarCustomViewCell *>(cell))
        custom->sizeToFit();
    else
        cell->sizeToFit();
    const QSizeF size = cell->frame().size();
    // The minimum is applied last, so it wins if it exceeds the maximum. With the defaults 0 and
    // 150, a 200 wide cell becomes 150 and a 60 wide one stays 60.
    const qreal width = std::max(m_minBarButtonItemWidth, std::min(size.width(), m_maxBarButtonItemWidth));
    const qreal y = roundHalfAway((bounds().height() - size.height()) / 2);
    // x is the free edge and moves inwards by the width and the gap. From the right, x = 312 and a
    // width of 60 put the cell at 252 and leave x at 244 for the next one.
    if (fromRight) {
        cell->setFrame(QRectF(x - width, y, width, size.height()));
        x -= width + kItemSpacing;
    } else {
        cell->setFrame(QRectF(x, y, width, size.height()));
        x += width + kItemSpacing;
    }
}

void KRNavigationBar::layoutSubviews()
{
    View::layoutSubviews();
    // Without a frame there is no width to share out; the right cells would start at -8 with the
    // default offset.
    if (frame() == QRectF(0, 0, 0, 0))
        return;
    qreal x = m_itemsOffset;
    for (KRNavigationBarCell *cell : std::as_const(m_leftItemCells))
        layoutCell(cell, x, false);
    x = bounds().width() - m_itemsOffset;
    for (KRNavigationBarCell *cell : std::as_const(m_rightItemCells))
        layoutCell(cell, x, true);
    // Comes after the cells, because frameForTitleView() reads their final frames.
    if (m_titleView)
        m_titleView->setFrame(frameForTitleView());
}

QRectF KRNavigationBar::frameForTitleView()
{
    if (!m_titleView)
        return {};
    const qreal width = bounds().width();
    const qreal height = bounds().height();
    // The last cell on each side is the innermost, as cells are placed from the edge inwards in
    // list order.
    const qreal left = m_leftItemCells.isEmpty() ? m_itemsOffset : m_leftItemCells.last()->frame().right() + kItemSpacing;
    const qreal right
        = m_rightItemCells.isEmpty() ? width - m_itemsOffset : m_rightItemCells.last()->frame().left() - kItemSpacing;

    const QSizeF fitted = m_titleView->sizeThatFits(QSizeF(width, height));
    // Centre on the whole bar first, then shift only as far as the cells demand. In a 320 wide bar
    // with left = 76 and right = 312, a 100 wide title sits centred at 110; a 240 wide one is cut
    // to 236, starts at 42 and is moved to 76.
    const qreal w = std::max<qreal>(0, std::min(fitted.width(), right - left));
    qreal x = roundHalfAway((width - w) / 2);
    if (x + w > right)
        x -= x + w - right;
    // Checked last, so the left limit holds even when the cells leave no room and the width is 0.
    if (x < left)
        x += left - x;
    const qreal y = roundHalfAway((height - fitted.height()) / 2);
    return QRectF(x, y, w, fitted.height());
}

void KRNavigationBar::setTitleView(platform::ui::View *view, bool animated)
{
    if (m_titleView && animated) {
        setAlpha(0.0);
        platform::ui::Animation::animate(platform::ui::Animation::DefaultDuration, [this] { setAlpha(1.0); });
    }
    removeTitleView();
    m_titleView = view;
    m_ownsTitleView = false;
    if (!m_titleView)
        return;
    // Needs m_titleView already set, since the new view itself is measured. The view then starts
    // at the same x just below the bar and moves up to its target.
    const QRectF target = frameForTitleView();
    m_titleView->setFrame(QRectF(QPointF(target.x(), bounds().height()), target.size()));
    addSubview(m_titleView);
    if (animated)
        platform::ui::Animation::animate(platform::ui::Animation::DefaultDuration, [this, target] {
            if (m_titleView)
                m_titleView->setFrame(target);
        });
    else
        m_titleView->setFrame(target);
}

void KRNavigationBar::didMoveToSuperview()
{
    View::didMoveToSuperview();
    updateWithItem(topItem(), false);
}

void KRNavigationBar::navigationItemDidChange(KRNavigationItem *, bool animated)
{
    // The bar is the delegate of the current item only, so m_currentItem stands for the item
    // passed in and supplies the shared pointer that updateWithItem() takes.
    updateWithItem(m_currentItem, animated);
}

void KRNavigationBar::navigationItemTitleDidChange(KRNavigationItem *)
{
    updateWithItem(m_currentItem, false);
}

void KRNavigationBar::navigationItemTitleViewDidChange(KRNavigationItem *item, bool animated)
{
    setTitleView(item->titleView(), animated);
}

void KRNavigationBar::navigationItemBackBarButtonItemDidChange(KRNavigationItem *)
{
    updateWithItem(m_currentItem, false);
}

void KRNavigationBar::navigationItemLeftBarButtonItemsDidChange(KRNavigationItem *, bool animated)
{
    updateWithItem(m_currentItem, animated);
}

void KRNavigationBar::navigationItemRightBarButtonItemDidChange(KRNavigationItem *, bool animated)
{
    updateWithItem(m_currentItem, animated);
}
