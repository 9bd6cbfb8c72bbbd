/*
 * Makes and refreshes the printer rows, with the shared cell factory choosing the reuse
 * identifier, the new cell and the height from the printer itself. New, reused and already shown
 * cells all pass through updateForPrinter with the current-printer flag, so a row looks the same
 * whichever way it was filled. A row without a printer gives a null cell, is skipped on update and
 * takes the base class's height.
 */
#include "KRPrintersTableViewSection.h"

#include "KRPrinterCellFactory.h"

#include "platform/ui/TableView.h"

using platform::ui::TableView;
using platform::ui::TableViewCell;

TableViewCell *KRPrintersTableViewSection::cellForRowIndex(quint64 row, TableView *tableView)
{
    const GBPrinter::Ptr printer = printerAtIndex(row);
    if (!printer)
        return nullptr;
    const auto &factory = KRPrinterCellFactory::sharedPrinterCellFactory();
    KRPrinterCell *cell = nullptr;
    if (tableView)
        cell = qobject_cast<KRPrinterCell *>(
            tableView->dequeueReusableCellWithIdentifier(factory.cellReuseIdentifierForPrinter(printer)));
    // Reached without a table, with nothing to reuse, or when qobject_cast turns a cell of another
    // class into null.
    if (!cell)
        cell = factory.newCellForPrinter(printer);
    cell->setTableView(tableView);
    if (m_cellDelegate)
        cell->setDelegate(m_cellDelegate);
    cell->updateForPrinter(printer, isCurrentPrinter(printer));
    forgetSelectionOfDeselectedCell(tableView, cell);
    return cell;
}

void KRPrintersTableViewSection::updateCell(TableViewCell *cell, quint64 row)
{
    auto *printerCell = qobject_cast<KRPrinterCell *>(cell);
    const GBPrinter::Ptr printer = printerAtIndex(row);
    if (!printerCell || !printer)
        return;
    printerCell->updateForPrinter(printer, isCurrentPrinter(printer));
    forgetSelectionOfDeselectedCell(printerCell->tableView(), printerCell);
}

qreal KRPrintersTableViewSection::cellHeightForRowIndex(quint64 row, TableView *tableView)
{
    const GBPrinter::Ptr printer = printerAtIndex(row);
    if (!printer)
        return KRPrintersListTableViewSection::cellHeightForRowIndex(row, tableView);
    return qreal(KRPrinterCellFactory::sharedPrinterCellFactory().cellHeightForPrinter(printer));
}
