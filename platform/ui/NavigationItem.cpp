/*
 * Holds what one controller contributes to a navigation bar and emits changed() when a setter
 * alters it. The left and right bar button items are watched too, so a change inside one of them
 * is passed on as this item's own changed(). The single-item setters wrap their argument in a list
 * and use the list setters.
 */
#include "NavigationItem.h"

#include "View.h"

namespace platform::ui {

NavigationItem::NavigationItem(const QString &title)
    : m_title(title)
{ }

NavigationItem::~NavigationItem()
{
    // A title view that sits in a superview is left to it. The QPointer is null if the view was
    // already deleted.
    if (m_titleView && !m_titleView->superview())
        delete m_titleView.data();
}

void NavigationItem::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit changed();
}

void NavigationItem::setPrompt(const QString &prompt)
{
    m_prompt = prompt;
    emit changed();
}

void NavigationItem::setTitleView(View *view)
{
    if (view == m_titleView)
        return;
    if (m_titleView && !m_titleView->superview())
        delete m_titleView.data();
    m_titleView = view;
    emit changed();
}

void NavigationItem::watch(const std::vector<ItemPtr> &items)
{
    // The unique connection keeps an item listed twice from emitting changed() twice.
    for (const auto &item : items)
        if (item)
            connect(item.get(), &BarButtonItem::changed, this, &NavigationItem::changed, Qt::UniqueConnection);
}

void NavigationItem::setLeftBarButtonItem(const ItemPtr &item, bool animated)
{
    setLeftBarButtonItems(item ? std::vector<ItemPtr> { item } : std::vector<ItemPtr> {}, animated);
}

void NavigationItem::setLeftBarButtonItems(const std::vector<ItemPtr> &items, bool)
{
    // Items are shared and may live on elsewhere, so the replaced ones are disconnected or they
    // would still trigger changed() here.
    for (const auto &old : m_left)
        if (old)
            disconnect(old.get(), nullptr, this, nullptr);
    m_left = items;
    watch(m_left);
    emit changed();
}

void NavigationItem::setRightBarButtonItem(const ItemPtr &item, bool animated)
{
    setRightBarButtonItems(item ? std::vector<ItemPtr> { item } : std::vector<ItemPtr> {}, animated);
}

void NavigationItem::setRightBarButtonItems(const std::vector<ItemPtr> &items, bool)
{
    for (const auto &old : m_right)
        if (old)
            disconnect(old.get(), nullptr, this, nullptr);
    m_right = items;
    watch(m_right);
    emit changed();
}

void NavigationItem::setBackBarButtonItem(const ItemPtr &item)
{
    m_back = item;
    emit changed();
}

void NavigationItem::setHidesBackButton(bool hides, bool)
{
    m_hidesBackButton = hides;
    emit changed();
}

void NavigationItem::setLeftItemsSupplementBackButton(bool v)
{
    m_supplement = v;
    emit changed();
}

} // namespace platform::ui
