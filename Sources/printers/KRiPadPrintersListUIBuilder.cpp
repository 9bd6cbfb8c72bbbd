/*
 * Styles the printers list on top of the tablet's column builder: the table and cell setups let
 * the base apply its look first, then override parts of it. The holder view gets just a white
 * background.
 */
#include "KRiPadPrintersListUIBuilder.h"

#include "KRRefreshCell.h"

#include "Sources/ui/KRLinkLabel.h"
#include "Sources/ui/MPActivityView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

void KRiPadPrintersListUIBuilder::setupHolderView(platform::ui::View *view)
{
    if (view)
        view->setBackgroundColor(Qt::white);
}

void KRiPadPrintersListUIBuilder::setupTableView(platform::ui::TableView *tableView)
{
    KRiPadColumnUIBuilder::setupTableView(tableView);
    // The base is called even for a null table; the null check guards the settings made here.
    if (!tableView)
        return;
    tableView->setBackgroundColor(Qt::white);
    tableView->setSeparatorStyle(platform::ui::TableView::SeparatorStyle::None);
}

std::shared_ptr<platform::ui::BarButtonItem> KRiPadPrintersListUIBuilder::setupNavigationBarButtonItem(
    std::shared_ptr<platform::ui::BarButtonItem> item, int)
{
    // The caller's number is ignored: each item is set up with 1 and 0.
    return KRiPadColumnUIBuilder::setupNavigationBarButtonItem(std::move(item), 1, 0);
}

QColor KRiPadPrintersListUIBuilder::borderColor()
{
    return QColor::fromRgbF(187.0 / 255, 187.0 / 255, 187.0 / 255);
}

void KRiPadPrintersListUIBuilder::setupCell(
    platform::ui::TableViewCell *cell, platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath)
{
    KRiPadColumnUIBuilder::setupCell(cell, tableView, indexPath);
    // Other cells keep the base's look. The new font changes the size of the refresh cell's texts,
    // so it must be laid out again.
    auto *refresh = qobject_cast<KRRefreshCell *>(cell);
    if (!refresh)
        return;
    const QFont font = defaultFontOfSize(16);
    refresh->linkLabel()->setFont(font);
    refresh->activityView()->textLabel()->setFont(font);
    refresh->setNeedsLayout();
}
