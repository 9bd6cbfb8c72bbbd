#include "KREmailAccountUIBuilder.h"

#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

void KREmailAccountUIBuilder::setupCell(
    platform::ui::TableViewCell *cell, platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath)
{
    if (!cell)
        return;
    KRiPadGroupedTableViewUIBuilder::setupCell(cell, tableView, indexPath);
    if (platform::ui::Label *text = cell->textLabel())
        text->setFont(boldListFontOfSize(text->font().pointSizeF()));
    if (platform::ui::Label *detail = cell->detailTextLabel())
        detail->setFont(listFontOfSize(detail->font().pointSizeF()));
}

QFont KREmailAccountUIBuilder::barButtonItemFont()
{
    return boldDefaultFontOfSize(14);
}
