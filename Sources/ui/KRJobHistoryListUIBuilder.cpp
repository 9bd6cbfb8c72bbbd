/*
 * Draws the job list as image-backed rows on a plain white table. The table setup runs the base
 * version, then removes the background view and separators so that the row images alone shape the
 * list. Cell setup is selective and leaves cells of other classes untouched.
 */
#include "KRJobHistoryListUIBuilder.h"

#include "platform/ui/View.h"

#include "KRGroupedTableViewUIBuilder.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

using namespace platform::ui;

void KRJobHistoryListUIBuilder::setupTableView(TableView *tableView)
{
    if (!tableView)
        return;
    KRUIBuilder::setupTableView(tableView);
    tableView->setBackgroundView(nullptr);
    tableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    tableView->setSeparatorColor(Qt::transparent);
    tableView->setBackgroundColor(Qt::white);
}

qreal KRJobHistoryListUIBuilder::heightForRowAtIndexPath(const IndexPath &, TableView *)
{
    return 65;
}

void KRJobHistoryListUIBuilder::setupCell(TableViewCell *cell, TableView *tableView, const IndexPath &indexPath)
{
    // The class is matched by its Qt meta-object name, so subclasses pass too, but renaming the
    // cell class would silently end the styling.
    if (!cell || !cell->inherits("KRPrintJobHistoryCell"))
        return;
    // An unknown row count is taken as 0, so such a cell stays unstyled.
    if (KRGroupedTableViewUIBuilder::rowsInSection(tableView, indexPath.section).value_or(0) <= 0)
        return;
    cell->setBackgroundView(new ImageView(stretchableImage(QStringLiteral("HomeScreenCell"))));
    cell->setBackgroundColor(Qt::transparent);
    auto *selected = new View(cell->bounds());
    selected->setBackgroundColor(blueBackgroundColor());
    cell->setSelectedBackgroundView(selected);
    if (cell->accessoryType() == TableViewCell::AccessoryType::DisclosureIndicator)
        cell->setAccessoryView(KRGroupedTableViewUIBuilder::accessoryImageView(
            QStringLiteral("Forward_arrow"), QStringLiteral("Forward_arrow-pressed")));
}
