/*
 * Gives each row of the add-account table one fixed height and centres its title.
 */
#include "KRiPadAddEmailAccountBuilder.h"

#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

qreal KRiPadAddEmailAccountBuilder::heightForRowAtIndexPath(const platform::ui::IndexPath &, platform::ui::TableView *)
{
    return RowHeight;
}

void KRiPadAddEmailAccountBuilder::setupCell(
    platform::ui::TableViewCell *cell, platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath)
{
    if (!cell)
        return;
    // The base sets the cell up first; the centring comes after it so that the base cannot undo
    // it.
    KRiPadGroupedTableViewUIBuilder::setupCell(cell, tableView, indexPath);
    if (platform::ui::Label *text = cell->textLabel())
        text->setTextAlignment(platform::ui::TextAlignment::Center);
}
