/*
 * Supplies default answers for a table section backed by a fixed list of cells, and forwards its
 * changes to an optional delegate. Row count and row lookup both go through the virtual cells(),
 * so a subclass that overrides it changes both together. The section owns the cells given to
 * setCells, but holds them through QPointers, so one deleted elsewhere drops out of the list.
 */
#include "KRTableViewSection.h"

#include "MPUIManager.h"

using platform::ui::TableView;
using platform::ui::TableViewCell;

KRTableViewSection::KRTableViewSection() = default;

KRTableViewSection::~KRTableViewSection()
{
    // An entry whose cell is already deleted reads null, and deleting null does nothing. This also
    // covers a cell listed twice.
    for (const auto &cell : m_cells)
        delete cell.data();
}

// Skips deleted cells, so the rows after one move up: if the second of three is gone, the third
// answers as row 1.
QList<TableViewCell *> KRTableViewSection::cells() const
{
    QList<TableViewCell *> cells;
    for (const auto &cell : m_cells)
        if (cell)
            cells.append(cell.data());
    return cells;
}

void KRTableViewSection::setCells(const QList<TableViewCell *> &cells)
{
    // The old list is kept until the new one is in place, so that cells present in both are left
    // alone and only the dropped ones are deleted.
    QList<QPointer<TableViewCell>> old = m_cells;
    m_cells.clear();
    for (TableViewCell *cell : cells)
        if (cell) {
            // The section deletes its cells itself, so each is marked as kept by an owner. Null
            // entries are left out and take no row.
            cell->setKeptByOwner(true);
            m_cells.append(cell);
        }
    for (const auto &cell : old)
        if (cell && !cells.contains(cell.data())) {
            // The table may still show it: it goes on the next turn of the loop.
            cell->removeFromSuperview();
            cell->deleteLater();
        }
}

std::shared_ptr<MPUIBuilder> KRTableViewSection::UIBuilder() const
{
    // The leading :: reaches the free function, which this member of the same name would otherwise
    // hide.
    return ::UIBuilder(this);
}

void KRTableViewSection::updateAnimated(bool) { }

quint64 KRTableViewSection::numberOfRows() const
{
    return quint64(cells().size());
}

TableViewCell *KRTableViewSection::cellForRowIndex(quint64 row, TableView *)
{
    const auto list = cells();
    // With three cells, rows 0 to 2 give a cell and row 3 gives null. The range check precedes the
    // cast to a signed index.
    return row < quint64(list.size()) ? list[qsizetype(row)] : nullptr;
}

qreal KRTableViewSection::cellHeightForRowIndex(quint64, TableView *tableView)
{
    // Without a table there is no default to read, so the height is 0; the header and footer
    // heights do the same.
    return tableView ? tableView->rowHeight() : 0;
}

void KRTableViewSection::updateCell(TableViewCell *, quint64) { }

bool KRTableViewSection::canSelectCellatIndex(quint64, TableView *)
{
    return true;
}

bool KRTableViewSection::canEditCellAtIndex(quint64, TableView *)
{
    return true;
}

void KRTableViewSection::commitEditingStyle(TableViewCell::EditingStyle, quint64, TableView *) { }

TableViewCell::EditingStyle KRTableViewSection::editingStyleForCellAtIndex(quint64, TableView *)
{
    return TableViewCell::EditingStyle::Delete;
}

qreal KRTableViewSection::heightForHeaderInTableView(TableView *tableView, qint64)
{
    return tableView ? tableView->sectionHeaderHeight() : 0;
}

qreal KRTableViewSection::heightForFooterInTableView(TableView *tableView, qint64)
{
    return tableView ? tableView->sectionFooterHeight() : 0;
}

platform::ui::View *KRTableViewSection::headerView()
{
    return nullptr;
}

platform::ui::View *KRTableViewSection::footerView()
{
    return nullptr;
}

std::shared_ptr<platform::ui::ViewController> KRTableViewSection::contentViewControllerForRowAtIndex(quint64)
{
    return nullptr;
}

bool KRTableViewSection::contentViewControllerForRowAtIndexIsModal(quint64)
{
    return false;
}

// Like the other notify methods, does nothing without a delegate. The pointer is not owned, so a
// delegate that goes away first must be unset with setDelegate(nullptr).
void KRTableViewSection::notifyDelegateDidReloadRowsAtIndexes(const KRIndexSet &rows)
{
    if (m_delegate)
        m_delegate->tableViewSectionDidReloadRowsAtIndexes(this, rows);
}

void KRTableViewSection::notifyDelegateDidInsertRowsAtIndexes(const KRIndexSet &rows)
{
    if (m_delegate)
        m_delegate->tableViewSectionDidInsertRowsAtIndexes(this, rows);
}

void KRTableViewSection::notifyDelegateDidRemoveRowsAtIndexes(const KRIndexSet &rows)
{
    if (m_delegate)
        m_delegate->tableViewSectionDidRemoveRowsAtIndexes(this, rows);
}

void KRTableViewSection::notifyDelegateNeedsReload()
{
    if (m_delegate)
        m_delegate->tableViewSectionNeedsReload(this);
}

void KRTableViewSection::notifyDelegateNeedsShowViewController(
    const std::shared_ptr<platform::ui::ViewController> &viewController)
{
    if (m_delegate)
        m_delegate->tableViewSectionNeedsShowViewController(this, viewController);
}

void KRTableViewSection::notifyDelegateShouldDismissContentViewController(bool dismiss)
{
    if (m_delegate)
        m_delegate->tableViewSectionShouldDismissContentViewController(this, dismiss);
}
