/*
 * Answers the lookups a section of printer rows needs: which manager to ask, which printer is
 * current and which printer a row shows. Nothing is cached, so each answer follows the present
 * state of the manager and the objects list.
 */
#include "KRPrintersListTableViewSection.h"

#include "platform/ui/TableView.h"

KRPrintersListTableViewSection::KRPrintersListTableViewSection(
    std::shared_ptr<KRObjectsList<GBPrinter::Ptr>> objectsList)
    : KRPrintersListTableViewSectionBase(std::move(objectsList))
{ }

GBPrintersManager *KRPrintersListTableViewSection::printersManager() const
{
    return m_printersManager ? m_printersManager : &GBPrintersManager::defaultManager();
}

GBPrinter::Ptr KRPrintersListTableViewSection::currentPrinter() const
{
    return printersManager()->currentPrinter();
}

GBPrinter::Ptr KRPrintersListTableViewSection::printerAtIndex(quint64 row) const
{
    if (!objectsList())
        return nullptr;
    const QList<GBPrinter::Ptr> printers = objectsList()->objects();
    // The unsigned row is compared before it is narrowed: with 3 printers, row 3 gives null and
    // at() is not called.
    return row < quint64(printers.size()) ? printers.at(qsizetype(row)) : nullptr;
}

bool KRPrintersListTableViewSection::isCurrentPrinter(const GBPrinter::Ptr &printer) const
{
    const GBPrinter::Ptr current = currentPrinter();
    // Separate objects count as one printer when isEqual says so; a missing printer on either side
    // gives false.
    return printer && current && (printer == current || printer->isEqual(*current));
}

void KRPrintersListTableViewSection::forgetSelectionOfDeselectedCell(
    platform::ui::TableView *tableView, platform::ui::TableViewCell *cell)
{
    if (!tableView || !cell)
        return;
    if (cell->isSelected())
        return;
    if (const auto path = tableView->indexPathForCell(cell)) {
        const auto selected = tableView->indexPathsForSelectedRows();
        if (std::find(selected.begin(), selected.end(), *path) != selected.end())
            tableView->deselectRowAtIndexPath(*path, false);
    }
}
