/*
 * Puts the history list's look on top of the column builder's: the base setup runs first, then the
 * table background and the fonts and greys of history cells are set over it.
 */
#include "KRiPadJobHistoryListUIBuilder.h"

#include "KRPrintJobHistoryCell.h"

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

void KRiPadJobHistoryListUIBuilder::setupTableView(platform::ui::TableView *tableView)
{
    KRiPadColumnUIBuilder::setupTableView(tableView);
    if (tableView)
        tableView->setBackgroundColor(backgroundCellColor());
}

void KRiPadJobHistoryListUIBuilder::setupCell(
    platform::ui::TableViewCell *cell, platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath)
{
    KRiPadColumnUIBuilder::setupCell(cell, tableView, indexPath);
    // Other kinds of cell keep the base styling, and a null cell ends here too, as the cast gives
    // null for it.
    auto *history = qobject_cast<KRPrintJobHistoryCell *>(cell);
    if (!history)
        return;
    history->textLabel()->setFont(listFontOfSize(17));
    history->textLabel()->setTextColor(QColor(93, 93, 93));
    if (platform::ui::Label *detail = history->detailTextLabel()) {
        detail->setFont(listFontOfSize(12));
        detail->setTextColor(QColor(169, 169, 169));
    }
    history->timeLabel()->setFont(listFontOfSize(12));
    history->timeLabel()->setTextColor(QColor(169, 169, 169));
}
