/*
 * Shows the top item of a navigation stack as cells for its bar button items and one title view.
 * The bar makes itself the shown item's delegate, so later changes to that item arrive through the
 * navigationItem overrides and update the display. Items are shared, whereas cells are raw
 * pointers that the bar deletes at each rebuild. Title colours, shadow and font are only stored by
 * their setters and are read when the next title label is built.
 */
#pragma once

#include "KRNavigationItem.h"

#include "platform/ui/View.h"

#include <QtGui/QColor>
#include <QtGui/QFont>

class KRNavigationBarCell;

namespace platform::ui {
class Label;
}

// The application's own navigation bar: a stack of KRNavigationItem; the top item's left and
// right items laid out from the edges inwards, its title centred between them.
class KRNavigationBar : public platform::ui::View, public KRNavigationItemDelegate
{
    Q_OBJECT

public:
    using ItemPtr = std::shared_ptr<KRNavigationItem>;

    explicit KRNavigationBar(const QRectF &frame = QRectF());
    ~KRNavigationBar() override;

    QList<ItemPtr> items() const { return m_navigationItems; }
    void setItems(const QList<ItemPtr> &items);
    ItemPtr topItem() const { return m_navigationItems.isEmpty() ? nullptr : m_navigationItems.last(); }
    ItemPtr currentItem() const { return m_currentItem; }
    void pushNavigationItem(const ItemPtr &item, bool animated);
    ItemPtr popNavigationItemAnimated(bool animated);
    // The removed items, topmost first; none when the item is not on the stack.
    QList<ItemPtr> popToNavigationItem(const ItemPtr &item, bool animated);

    // The cells are replaced at each rebuild, so the pointers must not be kept across a change of
    // the stack or the item.
    const QList<KRNavigationBarCell *> &leftItemCells() const { return m_leftItemCells; }
    const QList<KRNavigationBarCell *> &rightItemCells() const { return m_rightItemCells; }
    platform::ui::View *titleView() const { return m_titleView; }
    void setTitleView(platform::ui::View *view, bool animated);

    QColor titleTextColor() const { return m_titleTextColor; }
    void setTitleTextColor(const QColor &c) { m_titleTextColor = c; }
    QColor titleShadowColor() const { return m_titleShadowColor; }
    void setTitleShadowColor(const QColor &c) { m_titleShadowColor = c; }
    QFont titleFont() const { return m_titleFont; }
    void setTitleFont(const QFont &f) { m_titleFont = f; }
    QSizeF titleShadowOffset() const { return m_titleShadowOffset; }
    void setTitleShadowOffset(const QSizeF &s) { m_titleShadowOffset = s; }

    qreal minBarButtonItemWidth() const { return m_minBarButtonItemWidth; }
    void setMinBarButtonItemWidth(qreal width);
    qreal maxBarButtonItemWidth() const { return m_maxBarButtonItemWidth; }
    void setMaxBarButtonItemWidth(qreal width);
    qreal itemsOffset() const { return m_itemsOffset; }
    // Only stored; the next layout applies it, whereas the width setters lay out at once.
    void setItemsOffset(qreal offset) { m_itemsOffset = offset; }

    // Returns a new label without text that the caller must take over.
    platform::ui::Label *labelForTitleView() const;
    // Relies on the cells having been laid out; gives an empty rectangle without a title view.
    QRectF frameForTitleView();

    void layoutSubviews() override;
    void didMoveToSuperview() override;

    void navigationItemDidChange(KRNavigationItem *item, bool animated) override;
    void navigationItemTitleDidChange(KRNavigationItem *item) override;
    void navigationItemTitleViewDidChange(KRNavigationItem *item, bool animated) override;
    void navigationItemBackBarButtonItemDidChange(KRNavigationItem *item) override;
    void navigationItemLeftBarButtonItemsDidChange(KRNavigationItem *item, bool animated) override;
    void navigationItemRightBarButtonItemDidChange(KRNavigationItem *item, bool animated) override;

private:
    void updateWithItem(const ItemPtr &item, bool animated);
    void removeTitleView();
    // x is both input and output: the edge for this cell, then the edge for the next one.
    void layoutCell(KRNavigationBarCell *cell, qreal &x, bool fromRight);

    QList<ItemPtr> m_navigationItems;
    // Holds the shown item even after it has left the stack, so that its delegate can still be
    // cleared.
    ItemPtr m_currentItem;
    QList<KRNavigationBarCell *> m_leftItemCells;
    QList<KRNavigationBarCell *> m_rightItemCells;
    // Turns null by itself if the view is deleted elsewhere, as an item's own view may be.
    QPointer<platform::ui::View> m_titleView;
    // Whether the shown title view is the bar's own label (else it belongs to the item).
    bool m_ownsTitleView = false;
    QColor m_titleTextColor;
    QColor m_titleShadowColor;
    QFont m_titleFont;
    QSizeF m_titleShadowOffset;
    qreal m_minBarButtonItemWidth = 0;
    qreal m_maxBarButtonItemWidth = 150;
    // Margin at both ends of the bar, also used as the title's limit on a side without cells.
    qreal m_itemsOffset = 8;
};
