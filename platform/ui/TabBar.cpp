/*
 * Splits the bar into equal cells, one for each item, and uses the same cells for drawing and for
 * hit testing. The bar watches its items, so a changed title, image or badge repaints it and a
 * destroyed item drops out of the row. A tap selects first and tells the delegate afterwards, so
 * the delegate already sees the new selection.
 */
#include "TabBar.h"

#include "Font.h"
#include "TabBarItem.h"

#include <QtGui/QPainter>

namespace platform::ui {

TabBar::TabBar(const QRectF &frame)
    : View(frame)
{ }

void TabBar::setItems(const std::vector<TabBarItem *> &items, bool)
{
    // Items that leave the bar must no longer repaint it, and items that stay would otherwise be
    // connected twice.
    for (TabBarItem *item : m_items)
        if (item)
            disconnect(item, nullptr, this, nullptr);
    m_items.clear();
    for (TabBarItem *item : items) {
        if (!item)
            continue;
        m_items.push_back(item);
        connect(item, &TabBarItem::changed, this, [this] { update(); });
        // The bar holds plain pointers, so a dying item has to be taken out. Its address is only
        // compared here, since the item is already being destroyed.
        connect(item, &QObject::destroyed, this, [this, item] {
            m_items.erase(std::remove(m_items.begin(), m_items.end(), item), m_items.end());
            update();
        });
    }
    // A selection that is not among the new items is dropped.
    if (m_selected && std::find(m_items.begin(), m_items.end(), m_selected.data()) == m_items.end())
        m_selected = nullptr;
    update();
}

void TabBar::setSelectedItem(TabBarItem *item)
{
    // Sets the highlight without telling the delegate; only a tap does that.
    m_selected = item;
    update();
}

QRectF TabBar::rectForItem(int index) const
{
    if (m_items.empty() || index < 0 || index >= int(m_items.size()))
        return QRectF();
    const QRectF b = bounds();
    // Four items in a bar 320 wide get 80 each.
    const qreal w = b.width() / m_items.size();
    return QRectF(b.left() + index * w, b.top(), w, b.height());
}

TabBarItem *TabBar::itemAt(const QPointF &point) const
{
    for (int i = 0; i < int(m_items.size()); ++i)
        if (rectForItem(i).contains(point))
            return m_items[i];
    return nullptr;
}

QSizeF TabBar::sizeThatFits(const QSizeF &size) const
{
    return QSizeF(size.width(), Height);
}

void TabBar::touchesEnded(const Touch &touch)
{
    TabBarItem *item = itemAt(touch.locationInView(this));
    // A disabled item still fills its cell but ignores taps.
    if (!item || !item->isEnabled())
        return;
    setSelectedItem(item);
    if (m_delegate)
        m_delegate->tabBarDidSelectItem(this, item);
}

void TabBar::drawRect(QPainter &painter, const QRectF &rect)
{
    painter.fillRect(rect, m_barTintColor);
    painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), 0.5), QColor(0, 0, 0, 77));
    // Without a valid colour of its own the bar uses the view's tint.
    const QColor selected = m_selectedTint.isValid() ? m_selectedTint : tintColor();
    for (int i = 0; i < int(m_items.size()); ++i) {
        TabBarItem *item = m_items[i];
        const QRectF r = rectForItem(i);
        const bool isSelected = item == m_selected;
        // An item without a selected image keeps its normal one when selected.
        const QImage image = isSelected && !item->selectedImage().isNull() ? item->selectedImage() : item->image();
        if (!image.isNull()) {
            const QSizeF s = image.deviceIndependentSize().boundedTo(QSizeF(30, 30));
            painter.drawImage(QRectF(r.center().x() - s.width() / 2, r.top() + 5, s.width(), s.height()), image);
        }
        painter.setFont(Font::systemFont(10));
        painter.setPen(isSelected ? selected : QColor(146, 146, 146));
        painter.drawText(
            QRectF(r.left(), r.bottom() - 16, r.width(), 14), Qt::AlignHCenter | Qt::AlignVCenter, item->title());
        if (!item->badgeValue().isEmpty()) {
            // The badge grows with its text but never gets narrower than its height: one character
            // gives 18, three give 29.
            const QRectF badge(
                r.center().x() + 6, r.top() + 2, std::max<qreal>(18, 8 + 7 * item->badgeValue().size()), 18);
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(QColor(255, 59, 48));
            painter.setPen(Qt::NoPen);
            painter.drawRoundedRect(badge, 9, 9);
            painter.setPen(Qt::white);
            painter.drawText(badge, Qt::AlignCenter, item->badgeValue());
            painter.restore();
        }
    }
}

} // namespace platform::ui
