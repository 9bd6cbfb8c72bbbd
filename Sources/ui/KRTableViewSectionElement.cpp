/*
 * Represents a single table row that owns its cell, with default answers a subclass can override.
 */
#include "KRTableViewSectionElement.h"

using platform::ui::TableView;
using platform::ui::TableViewCell;

KRTableViewSectionElement::~KRTableViewSectionElement()
{
    delete m_cell.data();
}

TableViewCell *KRTableViewSectionElement::cell()
{
    return m_cell;
}

void KRTableViewSectionElement::setCell(TableViewCell *cell)
{
    // Setting the same cell again must stop here, or the code below would schedule the cell being
    // kept for deletion.
    if (cell == m_cell)
        return;
    if (m_cell) {
        // The table may still show it: it goes on the next turn of the loop.
        m_cell->removeFromSuperview();
        m_cell->deleteLater();
    }
    m_cell = cell;
    if (cell)
        cell->setKeptByOwner(true);
}

TableViewCell *KRTableViewSectionElement::cellInTableView(TableView *)
{
    // The update comes before the cell is read, so a subclass may create or replace the cell while
    // updating and the table still gets the current one.
    update();
    return cell();
}

void KRTableViewSectionElement::updateAnimated(bool) { }

qreal KRTableViewSectionElement::cellHeightInTableView(TableView *tableView)
{
    return tableView ? tableView->rowHeight() : 0;
}

bool KRTableViewSectionElement::canSelectCellInTableView(TableView *)
{
    return true;
}

TableViewCell::EditingStyle KRTableViewSectionElement::editingStyleForCellInTableView(TableView *)
{
    return TableViewCell::EditingStyle::Delete;
}
