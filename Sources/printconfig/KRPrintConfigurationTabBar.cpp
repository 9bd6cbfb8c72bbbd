/*
 * Lays out the print settings bar in three passes: items are measured into records, a separate
 * layout routine turns the records into widths and frames, and these are written back to the
 * views. Records and items share one order, so the write-back pairs them by index. It also decides
 * how an item leaves the bar.
 */
#include "KRPrintConfigurationTabBar.h"

#include "KRPrintConfigurationButtonTabBarItem.h"
#include "KRPrintConfigurationTabBarLayout.h"
#include "KRPrintSettingTabBarItemBase.h"

using namespace platform::ui;
namespace TabBarLayout = KRPrintConfigurationTabBarLayout;

KRPrintConfigurationTabBar::KRPrintConfigurationTabBar(const QRectF &frame)
    : KRTabBar(frame)
{ }

void KRPrintConfigurationTabBar::layoutSubviews()
{
    KRTabBar::layoutSubviews();
    const QRectF content = insetRect(bounds(), m_contentInsets);
    if (items().empty() || content.isEmpty())
        return;
    // Measure: every item but the flexible ones is sized in the content rectangle.
    QList<TabBarLayout::Item> records;
    for (KRTabBarItem *view : items()) {
        auto *item = qobject_cast<KRPrintConfigurationTabBarItem *>(view);
        TabBarLayout::Item record;
        // A flexible space is not measured, but its record is still added so that the indexes keep
        // matching items().
        if (item && item->isFlexible()) {
            record.kind = TabBarLayout::Kind::Flexible;
            records << record;
            continue;
        }
        if (qobject_cast<KRPrintConfigurationFixedSpaceTabBarItem *>(view))
            record.kind = TabBarLayout::Kind::FixedSpace;
        else if (qobject_cast<KRPrintConfigurationDoneTabBarItem *>(view))
            record.kind = TabBarLayout::Kind::Done;
        else if (qobject_cast<KRPrintSettingTabBarItemBase *>(view))
            record.kind = TabBarLayout::Kind::Setting;
        // Sizing starts from the content rectangle because sizeToFit() may keep the height it
        // finds, as the space items do.
        view->setFrame(content);
        if (item)
            item->sizeToFit();
        else
            view->sizeToFit();
        record.frameWidth = view->frame().width();
        // The width the setting would take with no limit, kept beside its fitted width.
        if (record.kind == TabBarLayout::Kind::Setting)
            record.fitWidth = view->sizeThatFits(QSizeF(DBL_MAX, DBL_MAX)).width();
        records << record;
    }
    TabBarLayout::layout(records, content, bounds().width(), m_shouldConstrainMaxItemWidth);
    for (qsizetype i = 0; i < records.size(); ++i) {
        KRTabBarItem *view = items()[size_t(i)];
        // Flexible spaces get a frame but no stored width.
        if (auto *item = qobject_cast<KRPrintConfigurationTabBarItem *>(view);
            item && records[i].kind != TabBarLayout::Kind::Flexible)
            item->setWidth(records[i].width);
        view->setFrame(records[i].frame);
    }
}

void KRPrintConfigurationTabBar::discardItem(KRTabBarItem *item)
{
    // An item its owner keeps is only taken out of the view tree, so that the owner can add it
    // again.
    auto *kept = qobject_cast<KRPrintConfigurationTabBarItem *>(item);
    if (kept && kept->isKeptByOwner())
        item->removeFromSuperview();
    else
        KRTabBar::discardItem(item);
}
