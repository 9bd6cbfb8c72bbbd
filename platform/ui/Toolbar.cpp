/*
 * Turns a list of bar items into a row of views and paints the bar behind them. Setting the items
 * rebuilds a second list, the shown views, with one entry per item and null for spaces, and layout
 * walks both lists by the same index. An item's change signal runs the whole rebuild again, so
 * buttons are replaced rather than updated. Layout only sets frames and relies on the sizes that
 * the rebuild or the custom views brought along.
 */
#include "Toolbar.h"

#include "BarButtonItem.h"
#include "Button.h"
#include "Font.h"
#include "Label.h"

#include <QtGui/QPainter>

namespace platform::ui {

Toolbar::Toolbar(const QRectF &frame)
    : View(frame)
{ }

Toolbar::~Toolbar()
{
    // Detaching clears the Qt parent, so the QWidget destructor, which deletes remaining children,
    // does not take the items' custom views with it. Buttons made in rebuild stay children and go
    // that way.
    for (const auto &item : m_items)
        if (item && item->customView())
            item->customView()->removeFromSuperview();
}

void Toolbar::setItems(const std::vector<std::shared_ptr<BarButtonItem>> &items, bool)
{
    // Old connections go first: an item present in both lists would otherwise be connected twice
    // and rebuild the bar twice per change.
    for (const auto &item : m_items)
        if (item)
            disconnect(item.get(), nullptr, this, nullptr);
    m_items = items;
    for (const auto &item : m_items)
        if (item)
            connect(item.get(), &BarButtonItem::changed, this, &Toolbar::rebuild);
    rebuild();
}

void Toolbar::rebuild()
{
    for (View *v : m_views) {
        if (!v)
            continue;
        const bool borrowed = std::any_of(
            m_items.begin(), m_items.end(), [v](const auto &item) { return item && item->customView() == v; });
        v->removeFromSuperview();
        // Deletion waits for the event loop, because a button's own touch handler can change an
        // item and so lead back here while that button is still running.
        if (!borrowed)
            v->deleteLater();
    }
    m_views.clear();
    for (const auto &item : m_items) {
        View *view = nullptr;
        if (!item || item->systemItem() == BarButtonItem::SystemItem::FlexibleSpace
            || item->systemItem() == BarButtonItem::SystemItem::FixedSpace) {
            // The null entry keeps m_views in step with m_items, which layoutSubviews indexes
            // together.
            m_views.push_back(nullptr);
            continue;
        }
        if (item->customView()) {
            view = item->customView();
        } else {
            auto *button = new Button(Button::Type::System);
            button->titleLabel()->setFont(
                item->style() == BarButtonItem::Style::Done ? Font::boldSystemFont(17) : Font::systemFont(17));
            if (!item->image().isNull())
                button->setImage(item->image());
            else
                button->setTitle(item->title());
            button->setEnabled(item->isEnabled());
            // The button holds its item weakly, so it does not prolong the item's life, and a tap
            // after the item has gone does nothing.
            std::weak_ptr<BarButtonItem> weak = item;
            button->addTarget(
                [weak](Control *) {
                    if (auto i = weak.lock())
                        i->trigger();
                },
                Control::TouchUpInside);
            // The fitted width is what layoutSubviews uses for an item whose own width is not
            // positive.
            button->sizeToFit();
            item->setShownView(button);
            view = button;
        }
        addSubview(view);
        m_views.push_back(view);
    }
    setNeedsLayout();
}

QSizeF Toolbar::sizeThatFits(const QSizeF &size) const
{
    return QSizeF(size.width() > 0 ? size.width() : frame().width(), Height);
}

void Toolbar::layoutSubviews()
{
    const QRectF b = bounds();
    constexpr qreal margin = 12, spacing = 10;
    qreal fixed = 0;
    int flexible = 0;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const auto &item = m_items[i];
        if (item && item->systemItem() == BarButtonItem::SystemItem::FlexibleSpace)
            ++flexible;
        else if (item && item->systemItem() == BarButtonItem::SystemItem::FixedSpace)
            fixed += item->width();
        else if (m_views[i])
            fixed += (item->width() > 0 ? item->width() : m_views[i]->frame().width());
    }
    const int gaps = std::max(0, int(m_items.size()) - 1 - flexible);
    // For a 320 wide bar with a 50 wide button, a flexible space and another 50 wide button, fixed
    // is 100, gaps is 1 and spare is 320 - 24 - 100 - 10 = 186. The buttons land at 12 and 258,
    // the second ending 12 short of the edge. Content that is too wide gives 0 and runs past the
    // right side.
    const qreal spare = std::max<qreal>(0, b.width() - 2 * margin - fixed - gaps * spacing);
    const qreal flex = flexible > 0 ? spare / flexible : 0;
    qreal x = margin;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const auto &item = m_items[i];
        if (item && item->systemItem() == BarButtonItem::SystemItem::FlexibleSpace) {
            x += flex;
            continue;
        }
        if (item && item->systemItem() == BarButtonItem::SystemItem::FixedSpace) {
            x += item->width();
            continue;
        }
        View *v = m_views[i];
        // A null item has a null view too, so item can be used without a check below.
        if (!v)
            continue;
        const qreal w = item->width() > 0 ? item->width() : v->frame().width();
        const qreal h = v->frame().height();
        v->setFrame(QRectF(x, roundHalfAway((b.height() - h) / 2), w, h));
        x += w + spacing;
    }
}

void Toolbar::drawRect(QPainter &painter, const QRectF &rect)
{
    if (!m_background.isNull())
        m_background.draw(painter, rect);
    else
        painter.fillRect(rect, m_barTintColor);
    // The line along the top is one device pixel thick: 0.5 units at a pixel ratio of 2.
    painter.fillRect(
        QRectF(rect.left(), rect.top(), rect.width(), 1.0 / std::max<qreal>(1, painter.device()->devicePixelRatioF())),
        QColor(0, 0, 0, 77));
}

} // namespace platform::ui
