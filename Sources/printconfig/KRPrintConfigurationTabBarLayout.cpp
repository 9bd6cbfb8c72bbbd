/*
 * Places a bar's items in one left-to-right pass after measuring them all. The frames written now
 * come from each item's frameWidth, while the width field is a separate result meant for its next
 * sizeToFit. Totals must be complete before placing, because the flexible share, the Done item's
 * shift and the cut for overlong bars depend on them.
 */
#include "KRPrintConfigurationTabBarLayout.h"

#include <cmath>

namespace KRPrintConfigurationTabBarLayout {

namespace {
// Single precision, halves away from zero.
qreal tabBarRounded(qreal value)
{
    return qreal(std::round(float(value)));
}
} // namespace

void layout(QList<Item> &items, const QRectF &content, qreal boundsWidth, bool constrainMaxItemWidth)
{
    const qreal W = content.width();
    qsizetype realItems = 0;
    // With several fixed spaces or Done items, the last one counts.
    qsizetype fixed = -1;
    qsizetype done = -1;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i].kind != Kind::Flexible && items[i].kind != Kind::FixedSpace)
            ++realItems;
        if (items[i].kind == Kind::FixedSpace)
            fixed = i;
        if (items[i].kind == Kind::Done)
            done = i;
    }
    const qreal divisor = realItems >= 2 ? qreal(realItems) : 1;
    if (items.isEmpty() || content.isEmpty())
        return;

    int flexibleCount = 0;
    qreal total = 0;
    for (Item &item : items) {
        if (item.kind == Kind::Flexible) {
            ++flexibleCount;
            continue;
        }
        qreal w = item.frameWidth;
        if (item.kind == Kind::Setting)
            w = qMax(w, item.fitWidth);
        if (constrainMaxItemWidth)
            w = qMin(w, tabBarRounded(W / divisor));
        item.width = w;
        total += item.frameWidth;
    }

    const qreal coreWidth
        = total - (fixed >= 0 ? items[fixed].frameWidth : 0) - (done >= 0 ? items[done].frameWidth : 0);
    qreal shift = 0;
    // Done moves over by the fixed space when it is wider than the margin beside a centred core.
    // With W 320 and a core of 200 the margin is 60, so a Done of 70 shifts by a fixed space of
    // 16, which then gets width 0.
    if (done >= 0) {
        const qreal margin = std::round((W - coreWidth) / 2);
        if (items[done].frameWidth > margin && fixed >= 0) {
            shift = items[fixed].frameWidth;
            items[fixed].width = 0;
        }
    }

    // Only settings wider than an even share give way, in equal parts. In bounds of 300, settings
    // of 150, 100 and 80 make 330; only 150 exceeds 100, so it drops to 120.
    if (coreWidth > boundsWidth) {
        int wide = 0;
        for (const Item &item : items)
            wide += item.kind == Kind::Setting && item.frameWidth > boundsWidth / divisor ? 1 : 0;
        if (wide > 0) {
            const qreal cut = (coreWidth - boundsWidth) / wide;
            for (Item &item : items) {
                if (item.kind == Kind::Setting && item.frameWidth > boundsWidth / divisor)
                    item.frameWidth -= cut;
            }
        }
    }

    qreal flexibleWidth = 0;
    if (flexibleCount > 0)
        flexibleWidth = tabBarRounded(qMax<qreal>(W - total, 0) / flexibleCount);

    qreal x = content.x();
    for (qsizetype i = 0; i < items.size(); ++i) {
        Item &item = items[i];
        const qreal width = item.kind == Kind::Flexible ? flexibleWidth : item.frameWidth;
        item.frame = QRectF(x + (i == done ? shift : 0), content.y(), width, content.height());
        x += width;
    }
}

} // namespace KRPrintConfigurationTabBarLayout
