/*
 * Holds the title, title view and bar buttons of one screen and reports changes to a single
 * delegate. The setters store the new value before calling the delegate, so it can read the result
 * back through the getters. Both button lists go through observe(), which ties each item's changed
 * signal to this object, and stopObserving(), which undoes those ties before a list is replaced.
 */
#include "KRNavigationItem.h"

#include "platform/ui/View.h"

KRNavigationItem::KRNavigationItem(const QString &title)
    : m_title(title)
{
}

KRNavigationItem::~KRNavigationItem()
{
    // Members are destroyed before QObject's own destructor drops connections, so items that
    // outlive this object must be disconnected first.
    stopObserving(m_mutableLeftBarButtonItems);
    stopObserving(m_mutableRightBarButtonItems);
    if (m_titleView && !m_titleView->superview())
        delete m_titleView.data();
}

void KRNavigationItem::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    if (m_delegate)
        m_delegate->navigationItemTitleDidChange(this);
}

void KRNavigationItem::setBackBarButtonItem(const ItemPtr &item)
{
    if (item == m_backBarButtonItem)
        return;
    m_backBarButtonItem = item;
    if (m_delegate)
        m_delegate->navigationItemBackBarButtonItemDidChange(this);
}

void KRNavigationItem::setTitleView(platform::ui::View *view, bool animated)
{
    if (view == m_titleView)
        return;
    // Must run before the pointer is overwritten, or a detached old view would leak.
    if (m_titleView && !m_titleView->superview())
        delete m_titleView.data();
    m_titleView = view;
    if (m_delegate)
        m_delegate->navigationItemTitleViewDidChange(this, animated);
}

KRNavigationItem::ItemPtr KRNavigationItem::leftBarButtonItem() const
{
    return m_mutableLeftBarButtonItems.isEmpty() ? nullptr : m_mutableLeftBarButtonItems.first();
}

KRNavigationItem::ItemPtr KRNavigationItem::rightBarButtonItem() const
{
    return m_mutableRightBarButtonItems.isEmpty() ? nullptr : m_mutableRightBarButtonItems.first();
}

void KRNavigationItem::setLeftBarButtonItem(const ItemPtr &item, bool animated)
{
    setLeftBarButtonItems(item ? QList<ItemPtr> { item } : QList<ItemPtr> {}, animated);
}

void KRNavigationItem::setRightBarButtonItem(const ItemPtr &item, bool animated)
{
    setRightBarButtonItems(item ? QList<ItemPtr> { item } : QList<ItemPtr> {}, animated);
}

void KRNavigationItem::setLeftBarButtonItems(const QList<ItemPtr> &items, bool animated)
{
    observe(m_mutableLeftBarButtonItems, items);
    if (m_delegate)
        m_delegate->navigationItemLeftBarButtonItemsDidChange(this, animated);
}

void KRNavigationItem::setRightBarButtonItems(const QList<ItemPtr> &items, bool animated)
{
    observe(m_mutableRightBarButtonItems, items);
    if (m_delegate)
        m_delegate->navigationItemRightBarButtonItemDidChange(this, animated);
}

void KRNavigationItem::stopObserving(QList<ItemPtr> &list)
{
    // A lambda slot can't be named here, so the null slot drops every link from the item's signal
    // to this object.
    for (const ItemPtr &item : list)
        if (item)
            QObject::disconnect(item.get(), &platform::ui::BarButtonItem::changed, this, nullptr);
    list.clear();
}

void KRNavigationItem::observe(QList<ItemPtr> &list, const QList<ItemPtr> &items)
{
    stopObserving(list);
    for (const ItemPtr &item : items) {
        // Null entries are dropped, so the stored list can be shorter than the one passed in.
        if (!item)
            continue;
        list.append(item);
        // Only a change of title is news to the bar.
        auto lastTitle = std::make_shared<QString>(item->title());
        // Capturing the shared pointer instead would let the item's own connection keep the item
        // alive.
        platform::ui::BarButtonItem *raw = item.get();
        // With the title "Edit", a change of another property is ignored, while a change to "Done"
        // is remembered and reported once.
        connect(raw, &platform::ui::BarButtonItem::changed, this, [this, raw, lastTitle] {
            if (raw->title() == *lastTitle)
                return;
            *lastTitle = raw->title();
            if (m_delegate)
                m_delegate->navigationItemDidChange(this, false);
        });
    }
}
