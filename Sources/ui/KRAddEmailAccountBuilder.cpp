/*
 * Restyles what the grouped table builder provides instead of building rows from scratch: the base
 * prepares the cell or header view, then font, alignment and colours are changed on top.
 */
#include "KRAddEmailAccountBuilder.h"

#include "platform/ui/View.h"

#include "KRViewWithLabel.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

using namespace platform::ui;

void KRAddEmailAccountBuilder::setupCell(TableViewCell *cell, TableView *tableView, const IndexPath &indexPath)
{
    if (!cell)
        return;
    // The base setup runs first so that the settings below have the last word; called after them,
    // it could replace the font or alignment chosen here.
    KRGroupedTableViewUIBuilder::setupCell(cell, tableView, indexPath);
    Label *text = cell->textLabel();
    text->setBackgroundColor(Qt::transparent);
    text->setHighlightedTextColor(Qt::white);
    text->setFont(defaultFontOfSize(22));
    text->setTextAlignment(TextAlignment::Center);
}

qreal KRAddEmailAccountBuilder::heightForRowAtIndexPath(const IndexPath &, TableView *)
{
    return 65;
}

View *KRAddEmailAccountBuilder::headerForSection(int section, TableView *tableView)
{
    if (!tableView || !tableView->dataSource())
        return nullptr;
    const auto title = tableView->dataSource()->titleForHeaderInSection(tableView, section);
    // A section without a title gets no header view at all, not an empty one.
    if (!title)
        return nullptr;
    KRViewWithLabel *view = viewForHeader();
    view->textLabel()->setText(*title);
    view->textLabel()->setTextAlignment(TextAlignment::Center);
    view->textLabel()->setFont(defaultFontOfSize(16));
    view->sizeToFit();
    return view;
}
