/*
 * Builds the cells of a search result and gives their heights. Both methods look the printer up by
 * row and let the shared cell factory choose by printer, so a row's height and cell come from the
 * same source. The cell also receives the criteria string and keywords of the search list.
 */
#include "KRSearchPrintersTableViewSection.h"

#include "KRPrinterCellFactory.h"

#include "platform/ui/TableView.h"

using platform::ui::TableView;
using platform::ui::TableViewCell;

KRSearchPrintersTableViewSection::KRSearchPrintersTableViewSection(
    std::shared_ptr<KRSearchPrintersList> searchPrintersList)
    : KRPrintersListTableViewSection(searchPrintersList)
    , m_searchPrintersList(std::move(searchPrintersList))
{ }

TableViewCell *KRSearchPrintersTableViewSection::cellForRowIndex(quint64 row, TableView *tableView)
{
    const GBPrinter::Ptr printer = printerAtIndex(row);
    if (!printer)
        return nullptr;
    const auto &factory = KRPrinterCellFactory::sharedPrinterCellFactory();
    KRPrinterCell *cell = nullptr;
    // Without a table there is nothing to reuse, so a new cell is made. The cast also yields null
    // for a cell of another class.
    if (tableView)
        cell = qobject_cast<KRPrinterCell *>(
            tableView->dequeueReusableCellWithIdentifier(factory.cellReuseIdentifierForPrinter(printer)));
    if (!cell)
        cell = factory.newCellForPrinter(printer);
    cell->setTableView(tableView);
    cell->setCanShowRightButtons(false);
    cell->updateForPrinter(printer, m_searchPrintersList->criteriaStringForPrinter(printer),
        m_searchPrintersList->searchKeywords(), isCurrentPrinter(printer));
    forgetSelectionOfDeselectedCell(tableView, cell);
    return cell;
}

qreal KRSearchPrintersTableViewSection::cellHeightForRowIndex(quint64 row, TableView *tableView)
{
    const GBPrinter::Ptr printer = printerAtIndex(row);
    if (!printer)
        return KRPrintersListTableViewSection::cellHeightForRowIndex(row, tableView);
    return qreal(KRPrinterCellFactory::sharedPrinterCellFactory().cellHeightForPrinter(printer));
}
