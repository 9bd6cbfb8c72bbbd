#pragma once

#include "BarButtonItem.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <memory>
#include <vector>

namespace platform::ui {

class View;

// What a navigation bar shows for one controller: title or title view, bar button items on
// either side and the item the next controller's back button shows. changed() tells the bar.
class NavigationItem : public QObject
{
    Q_OBJECT

public:
    using ItemPtr = std::shared_ptr<BarButtonItem>;

    explicit NavigationItem(const QString &title = QString());
    ~NavigationItem() override;

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString prompt() const { return m_prompt; }
    void setPrompt(const QString &prompt);
    // The item owns a title view that has no superview.
    View *titleView() const { return m_titleView; }
    void setTitleView(View *view);

    ItemPtr leftBarButtonItem() const { return m_left.empty() ? nullptr : m_left.front(); }
    void setLeftBarButtonItem(const ItemPtr &item, bool animated = false);
    const std::vector<ItemPtr> &leftBarButtonItems() const { return m_left; }
    void setLeftBarButtonItems(const std::vector<ItemPtr> &items, bool animated = false);
    ItemPtr rightBarButtonItem() const { return m_right.empty() ? nullptr : m_right.front(); }
    void setRightBarButtonItem(const ItemPtr &item, bool animated = false);
    const std::vector<ItemPtr> &rightBarButtonItems() const { return m_right; }
    void setRightBarButtonItems(const std::vector<ItemPtr> &items, bool animated = false);
    ItemPtr backBarButtonItem() const { return m_back; }
    void setBackBarButtonItem(const ItemPtr &item);
    bool hidesBackButton() const { return m_hidesBackButton; }
    void setHidesBackButton(bool hides, bool animated = false);
    bool leftItemsSupplementBackButton() const { return m_supplement; }
    void setLeftItemsSupplementBackButton(bool v);

signals:
    void changed();

private:
    void watch(const std::vector<ItemPtr> &items);

    QString m_title;
    QString m_prompt;
    QPointer<View> m_titleView;
    std::vector<ItemPtr> m_left, m_right;
    ItemPtr m_back;
    bool m_hidesBackButton = false;
    bool m_supplement = false;
};

} // namespace platform::ui
