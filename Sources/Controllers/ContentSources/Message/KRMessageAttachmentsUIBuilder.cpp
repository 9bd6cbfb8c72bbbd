/*
 * Styles an attachments table for the phone list: the holder's background, the table's colours and
 * row height, and every cell's fonts, colours and arrow, with null arguments ignored.
 */
#include "KRMessageAttachmentsUIBuilder.h"

#include "Sources/ui/KRInterfaceConditions.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

void KRMessageAttachmentsUIBuilder::setupHolderView(platform::ui::View *view)
{
    // Grey 186 (0.73 * 255 is 186.15), the same as the row separators: the table starts one point
    // down in the holder, so the strip left above it reads as a line.
    if (view)
        view->setBackgroundColor(grey(qRound(0.73 * 255)));
}

void KRMessageAttachmentsUIBuilder::setupTableView(platform::ui::TableView *tableView)
{
    if (!tableView)
        return;
    tableView->setBackgroundColor(grey(qRound(0.98 * 255)));
    tableView->setSeparatorColor(grey(qRound(0.73 * 255)));
    tableView->setRowHeight(44);
}

void KRMessageAttachmentsUIBuilder::setupCell(
    platform::ui::TableViewCell *cell, platform::ui::TableView *, const platform::ui::IndexPath &)
{
    if (!cell)
        return;
    cell->setBackgroundColor(Qt::transparent);
    cell->textLabel()->setFont(defaultFontOfSize(16));
    cell->textLabel()->setTextColor(grey(qRound(0.2 * 255)));
    cell->detailTextLabel()->setFont(defaultFontOfSize(14));
    cell->detailTextLabel()->setTextColor(lightBlueTextColor());
    // Only a cell that already asks for a disclosure indicator gets the arrow picture. sizeToFit
    // gives the new view the size of its image.
    if (cell->accessoryType() == platform::ui::TableViewCell::AccessoryType::DisclosureIndicator) {
        auto *arrow = new platform::ui::ImageView();
        arrow->setImage(image(QStringLiteral("grouped-list-menu-arrow-normal")));
        arrow->setHighlightedImage(image(QStringLiteral("grouped-list-menu-arrow-pressed")));
        arrow->sizeToFit();
        cell->setAccessoryView(arrow);
    }
}
