/*
 * Styles the home screen's table: setupCell picks backgrounds by section, with an image card for
 * section 0, images chosen by row for section 1 and a plain cell for later ones.
 */
#include "KRHomeScreenUIBuilder.h"

#include "platform/ui/View.h"

#include "KRGroupedTableViewUIBuilder.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

using namespace platform::ui;

void KRHomeScreenUIBuilder::setupHolderView(View *view)
{
    if (view)
        view->setBackgroundColor(Qt::white);
}

void KRHomeScreenUIBuilder::setupTableView(TableView *tableView)
{
    if (!tableView)
        return;
    // The base styling goes first so that the settings below override it.
    KRUIBuilder::setupTableView(tableView);
    tableView->setBackgroundView(nullptr);
    tableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    tableView->setSeparatorColor(Qt::transparent);
}

View *KRHomeScreenUIBuilder::blueSelectedBackground(TableViewCell *cell)
{
    // Takes the content view's frame as it is now; setupCell hands the new view to the cell.
    auto *view = new View(cell->contentView()->frame());
    view->setBackgroundColor(blueBackgroundColor());
    return view;
}

void KRHomeScreenUIBuilder::setupCell(TableViewCell *cell, TableView *tableView, const IndexPath &indexPath)
{
    if (!cell)
        return;
    cell->setBackgroundColor(Qt::transparent);
    // An unknown row count is treated as 0. Such a cell keeps only its transparent background and
    // gets no arrow.
    if (KRGroupedTableViewUIBuilder::rowsInSection(tableView, indexPath.section).value_or(0) <= 0)
        return;
    if (indexPath.section == 0) {
        cell->setBackgroundView(new ImageView(stretchableImage(QStringLiteral("Home_printer_cell"))));
        cell->setSelectedBackgroundView(new ImageView(stretchableImage(QStringLiteral("Home_printer_cell_pressed"))));
        // Clearing the type here also keeps the arrow block at the end from applying to section 0.
        cell->setAccessoryType(TableViewCell::AccessoryType::None);
    } else if (indexPath.section == 1) {
        cell->textLabel()->setTextColor(Qt::black);
        if (cell->detailTextLabel())
            cell->detailTextLabel()->setTextColor(lightBlueTextColor());
        // Row 0 has its own top image; the rows after it share one.
        cell->setBackgroundView(new ImageView(
            stretchableImage(indexPath.row == 0 ? QStringLiteral("HomeScreenCellTop") : QStringLiteral("HomeScreenCell"))));
        cell->setSelectedBackgroundView(blueSelectedBackground(cell));
    } else {
        cell->setBackgroundView(nullptr);
        cell->setSelectedBackgroundView(blueSelectedBackground(cell));
    }
    // Replaces the standard disclosure mark with the image arrow; cells with another accessory
    // type are left alone.
    if (cell->accessoryType() == TableViewCell::AccessoryType::DisclosureIndicator)
        cell->setAccessoryView(KRGroupedTableViewUIBuilder::accessoryImageView(
            QStringLiteral("Forward_arrow"), QStringLiteral("Forward_arrow-pressed")));
}
