/*
 * Adjusts the grouped table style by replacing label fonts and the bar button font.
 */
#include "KREmailAccountUIBuilder.h"

#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

void KREmailAccountUIBuilder::setupCell(
    platform::ui::TableViewCell *cell, platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath)
{
    if (!cell)
        return;
    // The base styling goes first, since the lines below read the point sizes it leaves and keep
    // them, changing only the font itself.
    KRiPadGroupedTableViewUIBuilder::setupCell(cell, tableView, indexPath);
    if (platform::ui::Label *text = cell->textLabel())
        text->setFont(boldListFontOfSize(platform::ui::Font::pointSize(text->font())));
    if (platform::ui::Label *detail = cell->detailTextLabel())
        detail->setFont(listFontOfSize(platform::ui::Font::pointSize(detail->font())));
}

QFont KREmailAccountUIBuilder::barButtonItemFont()
{
    return boldDefaultFontOfSize(14);
}
