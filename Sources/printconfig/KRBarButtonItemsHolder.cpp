/*
 * Packs several bar button items into one by placing their custom views side by side in a
 * container view. Sizing comes first: each item is fitted and the sizes are added up, then the
 * container is resized and the items are positioned from their fitted sizes. Items that are null
 * or have no custom view are skipped throughout and take up no gap.
 */
#include "KRBarButtonItemsHolder.h"

#include "KRCropGeometry.h"

#include "platform/ui/View.h"

#include <cfloat>

using platform::ui::View;

std::shared_ptr<KRBarButtonItemsHolder> KRBarButtonItemsHolder::holderWithButtonItems(const Items &items)
{
    auto holder = std::make_shared<KRBarButtonItemsHolder>(items);
    holder->sizeToFit();
    return holder;
}

KRBarButtonItemsHolder::KRBarButtonItemsHolder(const Items &items)
    : BarButtonItem(new View())
    , m_items(items)
{
    setup();
}

void KRBarButtonItemsHolder::setup()
{
    customView()->setBackgroundColor(Qt::transparent);
    m_gapWidth = 19;
    for (const auto &item : m_items)
        if (item && item->customView())
            customView()->addSubview(item->customView());
}

// Not a pure calculation: it resizes the items and moves them to the content frame's origin, so
// layoutViews() has to run afterwards to put them in place.
QRectF KRBarButtonItemsHolder::holderFrameForContentFrame(const QRectF &contentFrame)
{
    double width = 0;
    double height = 0;
    int count = 0;
    for (const auto &item : m_items) {
        View *view = item ? item->customView() : nullptr;
        if (!view)
            continue;
        view->setFrame(contentFrame);
        // A nested holder uses its own sizeToFit(), so its gaps and insets are counted and its
        // items laid out.
        if (auto *holder = dynamic_cast<KRBarButtonItemsHolder *>(item.get()))
            holder->sizeToFit();
        else
            view->sizeToFit();
        width += view->frame().width();
        height = std::max(height, view->frame().height());
        ++count;
    }
    if (count > 1)
        width += (count - 1) * m_gapWidth;
    return QRectF(0, 0, width, height);
}

void KRBarButtonItemsHolder::sizeToFit()
{
    const QRectF row = holderFrameForContentFrame(QRectF(0, 0, FLT_MAX, FLT_MAX));
    View *view = customView();
    view->setFrame(QRectF(view->frame().topLeft(),
        QSizeF(row.width() + m_contentInsets.left() + m_contentInsets.right(),
            row.height() + m_contentInsets.top() + m_contentInsets.bottom())));
    layoutViews();
}

void KRBarButtonItemsHolder::layoutViews()
{
    const QRectF area = customView()->bounds().marginsRemoved(m_contentInsets);
    double x = area.left();
    double rowHeight = 0;
    for (const auto &item : m_items)
        if (item && item->customView())
            rowHeight = std::max(rowHeight, item->customView()->frame().height());
    // Centres the row in the area, then each item in the row: with an area 44 high from 0 and a
    // tallest item of 30, the row starts at 7, and an item 20 high is placed at 12.
    const double rowTop = KRCropGeometry::roundPoint(area.top() + (area.height() - rowHeight) / 2);
    for (const auto &item : m_items) {
        View *view = item ? item->customView() : nullptr;
        if (!view)
            continue;
        const QSizeF size = view->frame().size();
        view->setFrame(QRectF(
            x, KRCropGeometry::roundPoint(rowTop + (rowHeight - size.height()) / 2), size.width(), size.height()));
        x += size.width() + m_gapWidth;
    }
}
