/*
 * Shows a row of equally wide items and keeps at most one of them selected. A tap is resolved to
 * an item, which choose() selects and reports through the control event and the delegate. Setting
 * the selection directly changes the highlight without reporting it. The item classes draw a
 * background with a centred title or image and pass the highlight on to their parts.
 */
#include "KRTabBar.h"

#include "platform/ui/TapGestureRecognizer.h"

#include <cmath>

using namespace platform::ui;

KRTabBarItem::KRTabBarItem(const QRectF &frame) : View(frame)
{
    m_backgroundImageView = new ImageView(bounds());
    addSubview(m_backgroundImageView);
    setEnabled(true);
}

void KRTabBarItem::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    m_backgroundImageView->setHighlighted(highlighted);
}

// Checked for taps only; selectItemAtIndex can select an item that fails this test.
bool KRTabBarItem::isCanBeHighlighted() const
{
    return isUserInteractionEnabled() && m_enabled && !m_ignoreTouches;
}

void KRTabBarItem::layoutSubviews()
{
    View::layoutSubviews();
    m_backgroundImageView->setFrame(bounds());
}

namespace {

// Centred in the bounds at its fitted size, on whole points.
QRectF centredFrame(const QRectF &bounds, const QSizeF &size)
{
    // Only the position is rounded, the size stays as given. A size of 31 by 20 in bounds of 100
    // by 40 gives x = 50 - 15.5 = 34.5, rounded to 35, and y = 10.
    return QRectF(std::round(bounds.center().x() - size.width() / 2), std::round(bounds.center().y() - size.height() / 2),
        size.width(), size.height());
}

} // namespace

KRTitleTabBarItem::KRTitleTabBarItem(const QRectF &frame) : KRTabBarItem(frame)
{
    m_titleLabel = new Label();
    m_titleLabel->setBackgroundColor(Qt::transparent);
    addSubview(m_titleLabel);
}

void KRTitleTabBarItem::setHighlighted(bool highlighted)
{
    KRTabBarItem::setHighlighted(highlighted);
    m_titleLabel->setHighlighted(highlighted);
}

void KRTitleTabBarItem::layoutSubviews()
{
    KRTabBarItem::layoutSubviews();
    m_titleLabel->setFrame(centredFrame(bounds(), m_titleLabel->sizeThatFits(bounds().size())));
}

QSizeF KRTitleTabBarItem::sizeThatFits(const QSizeF &size) const
{
    // The extra 16 leaves 8 on each side of the centred title.
    return m_titleLabel->sizeThatFits(size) + QSizeF(16, 0);
}

KRImageTabBarItem::KRImageTabBarItem(const QRectF &frame) : KRTabBarItem(frame)
{
    m_imageView = new ImageView();
    m_imageView->setBackgroundColor(Qt::transparent);
    addSubview(m_imageView);
}

void KRImageTabBarItem::setHighlighted(bool highlighted)
{
    KRTabBarItem::setHighlighted(highlighted);
    m_imageView->setHighlighted(highlighted);
}

void KRImageTabBarItem::layoutSubviews()
{
    KRTabBarItem::layoutSubviews();
    m_imageView->setFrame(centredFrame(bounds(), m_imageView->sizeThatFits(bounds().size())));
}

QSizeF KRImageTabBarItem::sizeThatFits(const QSizeF &size) const
{
    return m_imageView->sizeThatFits(size) + QSizeF(16, 0);
}

KRTabBar::KRTabBar(const QRectF &frame) : Control(frame)
{
    setup();
}

// Leaves out the tap recognizer, so taps select nothing until setup() is called.
KRTabBar::KRTabBar(const QRectF &frame, WithoutSetup) : Control(frame)
{
}

void KRTabBar::setup()
{
    auto *recognizer = new TapGestureRecognizer([this](GestureRecognizer *r) { tap(r); });
    // Lets the views under the finger keep receiving their touches while the recognizer watches.
    recognizer->setCancelsTouchesInView(false);
    addGestureRecognizer(recognizer);
}

// Replaces the items and deletes the ones that are no longer listed, while items present in both
// lists are kept. A selected item that is dropped loses its highlight and the selection becomes
// empty, without a notification.
void KRTabBar::setItems(const std::vector<KRTabBarItem *> &items)
{
    if (m_selectedItem && std::find(items.begin(), items.end(), m_selectedItem) == items.end()) {
        m_selectedItem->setHighlighted(false);
        m_selectedItem = nullptr;
    }
    for (KRTabBarItem *old : m_items) {
        if (std::find(items.begin(), items.end(), old) == items.end())
            discardItem(old);
    }
    m_items = items;
    for (KRTabBarItem *item : m_items)
        addSubview(item);
    setNeedsLayout();
    layoutIfNeeded();
}

void KRTabBar::discardItem(KRTabBarItem *item)
{
    item->removeFromSuperview();
    // Deferred deletion keeps the item valid until control returns to the event loop, for instance
    // when the items are replaced from within a callback.
    item->deleteLater();
}

void KRTabBar::setSelectedItem(KRTabBarItem *item)
{
    if (item == m_selectedItem)
        return;
    // An item that is not in the bar is ignored and the old selection stays. Null is accepted and
    // clears the selection.
    if (item && std::find(m_items.begin(), m_items.end(), item) == m_items.end())
        return;
    if (m_selectedItem)
        m_selectedItem->setHighlighted(false);
    m_selectedItem = item;
    if (m_selectedItem)
        m_selectedItem->setHighlighted(true);
}

// Reports a change of selection, or also a repeated choice if reselecting is allowed. The guarded
// pointer turns null if a listener destroys the bar. If a listener has removed the item from the
// bar, the final setSelectedItem leaves the selection alone.
void KRTabBar::choose(KRTabBarItem *item)
{
    KRTabBarItem *previous = m_selectedItem;
    setSelectedItem(item);
    if (m_canReselectItem || previous != m_selectedItem) {
        QPointer<KRTabBar> self(this);
        notifyDelegateDidSelectItem();
        // The bar's choice stands even when a listener changed it.
        if (self)
            setSelectedItem(item);
    }
}

// Notifies just as a tap does. An index past the end is ignored.
void KRTabBar::selectItemAtIndex(quint64 index)
{
    if (index >= m_items.size())
        return;
    choose(m_items[size_t(index)]);
}

quint64 KRTabBar::selectedItemIndex() const
{
    // Without a selection the pointer is null, matches no item, and the result is NotFound.
    const auto it = std::find(m_items.begin(), m_items.end(), m_selectedItem);
    return it == m_items.end() ? NotFound : quint64(it - m_items.begin());
}

void KRTabBar::notifyDelegateDidSelectItem()
{
    sendActionsForControlEvents(ValueChanged);
    if (m_delegate)
        m_delegate->tabBarDidSelectItem(this, m_selectedItem);
}

KRTabBarItem *KRTabBar::itemAtPoint(const QPointF &point) const
{
    // Climbs from the deepest view hit, such as a title label, up to the item that contains it.
    for (View *view = const_cast<KRTabBar *>(this)->hitTest(point); view && view != this; view = view->superview()) {
        if (auto *item = qobject_cast<KRTabBarItem *>(view))
            return item;
    }
    // The bar takes touches itself: find the item under the point by its frame.
    for (KRTabBarItem *item : m_items) {
        if (!item->isHidden() && item->frame().contains(point))
            return item;
    }
    return nullptr;
}

void KRTabBar::tap(GestureRecognizer *recognizer)
{
    // Acts only once the tap is complete, so earlier recognizer states select nothing.
    if (recognizer->state() != GestureRecognizer::State::Ended)
        return;
    KRTabBarItem *item = itemAtPoint(recognizer->locationInView(this));
    if (item && item->isCanBeHighlighted())
        choose(item);
}

void KRTabBar::layoutSubviews()
{
    Control::layoutSubviews();
    const QRectF area = bounds();
    // Returning on an empty list also avoids dividing by zero below.
    if (m_items.empty() || area.isEmpty())
        return;
    // Widths are whole points: three items in a bar 320 wide get 107 each and start at 0, 107 and
    // 214.
    const qreal width = std::round(area.width() / qreal(m_items.size()));
    qreal x = area.left();
    for (KRTabBarItem *item : m_items) {
        item->setFrame(QRectF(x, area.top(), width, area.height()));
        x += width;
    }
}
