/*
 * Declares the bar and the delegate that hears about taps. The bar does not own its items or its
 * delegate, and it acts only when a touch ends.
 */
#pragma once

#include "View.h"

#include <QtCore/QPointer>

#include <vector>

namespace platform::ui {

class TabBar;
class TabBarItem;

class TabBarDelegate
{
public:
    virtual ~TabBarDelegate() = default;
    // Called after the bar has selected the item, and also when the tapped item was already
    // selected.
    virtual void tabBarDidSelectItem(TabBar *, TabBarItem *) { }
};

// A row of items at the bottom of the screen; a tap selects one and tells the delegate.
class TabBar : public View
{
    Q_OBJECT

public:
    explicit TabBar(const QRectF &frame = QRectF());

    // Also used by the controller to place the bar and to work out the space above it.
    static constexpr qreal Height = 49;

    const std::vector<TabBarItem *> &items() const { return m_items; }
    void setItems(const std::vector<TabBarItem *> &items, bool animated = false);
    TabBarItem *selectedItem() const { return m_selected; }
    void setSelectedItem(TabBarItem *item);
    TabBarDelegate *delegate() const { return m_delegate; }
    void setDelegate(TabBarDelegate *delegate) { m_delegate = delegate; }
    QColor barTintColor() const { return m_barTintColor; }
    void setBarTintColor(const QColor &c)
    {
        m_barTintColor = c;
        update();
    }
    QColor selectedImageTintColor() const { return m_selectedTint; }
    void setSelectedImageTintColor(const QColor &c)
    {
        m_selectedTint = c;
        update();
    }

    // The item under a point in the bar's bounds.
    TabBarItem *itemAt(const QPointF &point) const;
    QRectF rectForItem(int index) const;

    QSizeF sizeThatFits(const QSizeF &size) const override;
    void touchesEnded(const Touch &touch) override;
    // Empty on purpose: the row needs only the end of a touch.
    void touchesBegan(const Touch &) override { }
    void touchesMoved(const Touch &) override { }
    void drawRect(QPainter &painter, const QRectF &rect) override;

private:
    std::vector<TabBarItem *> m_items;
    // Clears itself when the item is destroyed, unlike the plain pointers in m_items.
    QPointer<TabBarItem> m_selected;
    TabBarDelegate *m_delegate = nullptr;
    QColor m_barTintColor = QColor(247, 247, 247);
    // Left invalid until set, which makes drawing fall back to the view's tint.
    QColor m_selectedTint;
};

} // namespace platform::ui
