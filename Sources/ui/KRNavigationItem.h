/*
 * Declares the model behind a navigation bar and the delegate that hears of edits to it. The item
 * shares ownership of its bar buttons and watches the left and right ones for title changes. Calls
 * go one way, from the setters and the button signals to the delegate, whose empty default bodies
 * let an implementer override just what it needs.
 */
#pragma once

#include "platform/ui/BarButtonItem.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>

namespace platform::ui {
class View;
}

class KRNavigationItem;

// Told of every change of a navigation item; the bar showing it implements it.
class KRNavigationItemDelegate
{
public:
    virtual ~KRNavigationItemDelegate() = default;
    // Sent when the title of a left or right button changes, with animated false; a replaced list
    // has its own callbacks.
    virtual void navigationItemDidChange(KRNavigationItem *, bool /*animated*/) {}
    virtual void navigationItemTitleDidChange(KRNavigationItem *) {}
    virtual void navigationItemTitleViewDidChange(KRNavigationItem *, bool /*animated*/) {}
    virtual void navigationItemBackBarButtonItemDidChange(KRNavigationItem *) {}
    virtual void navigationItemLeftBarButtonItemsDidChange(KRNavigationItem *, bool /*animated*/) {}
    virtual void navigationItemRightBarButtonItemDidChange(KRNavigationItem *, bool /*animated*/) {}
};

// What KRNavigationBar shows for one screen. Watches its bar button items' titles.
class KRNavigationItem : public QObject
{
    Q_OBJECT

public:
    using ItemPtr = std::shared_ptr<platform::ui::BarButtonItem>;

    explicit KRNavigationItem(const QString &title = QString());
    ~KRNavigationItem() override;

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    ItemPtr backBarButtonItem() const { return m_backBarButtonItem; }
    // The back item is stored but not watched, so a later change of its title isn't reported.
    void setBackBarButtonItem(const ItemPtr &item);
    // The item owns its title view while the view has no superview.
    platform::ui::View *titleView() const { return m_titleView; }
    void setTitleView(platform::ui::View *view, bool animated = false);

    QList<ItemPtr> leftBarButtonItems() const { return m_mutableLeftBarButtonItems; }
    QList<ItemPtr> rightBarButtonItems() const { return m_mutableRightBarButtonItems; }
    ItemPtr leftBarButtonItem() const;
    ItemPtr rightBarButtonItem() const;
    // Replaces the whole left list: null empties it, an item makes it a list of one.
    void setLeftBarButtonItem(const ItemPtr &item, bool animated = false);
    void setRightBarButtonItem(const ItemPtr &item, bool animated = false);
    void setLeftBarButtonItems(const QList<ItemPtr> &items, bool animated = false);
    void setRightBarButtonItems(const QList<ItemPtr> &items, bool animated = false);

    KRNavigationItemDelegate *delegate() const { return m_delegate; }
    // The pointer is not owned, so the delegate must outlive this item or be reset to null first.
    void setDelegate(KRNavigationItemDelegate *delegate) { m_delegate = delegate; }

private:
    void observe(QList<ItemPtr> &list, const QList<ItemPtr> &items);
    void stopObserving(QList<ItemPtr> &list);

    QString m_title;
    ItemPtr m_backBarButtonItem;
    // Turns null by itself when the view is destroyed elsewhere, so the deletion checks don't meet
    // a dangling pointer.
    QPointer<platform::ui::View> m_titleView;
    QList<ItemPtr> m_mutableLeftBarButtonItems;
    QList<ItemPtr> m_mutableRightBarButtonItems;
    KRNavigationItemDelegate *m_delegate = nullptr;
};
