/*
 * Shows each directory list as a row, with the row number used directly as the position in
 * directoryLists(). New and reused cells are filled in cellForRowIndex(), and cells already on
 * show are refreshed in place by updateCell(). Both look the directory up afresh, so no row data
 * is cached here.
 */
#include "KRMSVDirectoriesTableViewSection.h"
#include "KRMSVDirectoryPrinterCell.h"

#include "Sources/ui/MPUIBuilder.h"
#include "platform/ui/TableView.h"

// The base is initialised first and takes a copy of the pointer, so moving it into the member
// afterwards is sound.
KRMSVDirectoriesTableViewSection::KRMSVDirectoriesTableViewSection(
    std::shared_ptr<KRMSVDirectoriesList> directoriesList)
    : KRPrintersListTableViewSection(directoriesList)
    , m_directoriesList(std::move(directoriesList))
{ }

KRMSVDirectoryList::Ptr KRMSVDirectoriesTableViewSection::directoryListAtIndex(quint64 row) const
{
    if (!m_directoriesList)
        return nullptr;
    const auto lists = m_directoriesList->directoryLists();
    // The unsigned comparison comes before the cast to qsizetype, so a huge row number ends as
    // null rather than a negative index.
    return row < quint64(lists.size()) ? lists.at(qsizetype(row)) : nullptr;
}

platform::ui::TableViewCell *KRMSVDirectoriesTableViewSection::cellForRowIndex(
    quint64 row, platform::ui::TableView *tableView)
{
    const KRMSVDirectoryList::Ptr directory = directoryListAtIndex(row);
    if (!directory)
        return nullptr;
    KRMSVDirectoryPrinterCell *cell = nullptr;
    if (tableView)
        cell = qobject_cast<KRMSVDirectoryPrinterCell *>(
            tableView->dequeueReusableCellWithIdentifier(KRMSVDirectoryPrinterCell::cellReuseIdentifier()));
    if (!cell)
        cell = MPUIBuilder::isTablet() ? new KRiPadMSVDirectoryPrinterCell() : new KRMSVDirectoryPrinterCell();
    // updateCell() has no table view argument and reads this one back from the cell.
    cell->setTableView(tableView);
    cell->updateForMSVDirectory(directory);
    forgetSelectionOfDeselectedCell(tableView, cell);
    return cell;
}

void KRMSVDirectoriesTableViewSection::updateCell(platform::ui::TableViewCell *cell, quint64 row)
{
    auto *directoryCell = qobject_cast<KRMSVDirectoryPrinterCell *>(cell);
    const KRMSVDirectoryList::Ptr directory = directoryListAtIndex(row);
    if (!directoryCell || !directory)
        return;
    directoryCell->updateForMSVDirectory(directory);
    forgetSelectionOfDeselectedCell(directoryCell->tableView(), directoryCell);
}

qreal KRMSVDirectoriesTableViewSection::cellHeightForRowIndex(quint64, platform::ui::TableView *)
{
    // The height is the same for each row, so neither argument is needed.
    return KRMSVDirectoryPrinterCell::cellHeight();
}
