/*
 * Loads a table wired to the controller and passes appearance and editing changes on to it through
 * tableView(), whose null result, for a view of another type, makes them skip the table.
 */
#include "TableViewController.h"

#include "platform/Device.h"

namespace platform::ui {

TableViewController::TableViewController(TableView::Style style)
    : m_style(style)
{ }

TableView *TableViewController::tableView()
{
    return dynamic_cast<TableView *>(view());
}

void TableViewController::setTableView(TableView *tableView)
{
    setView(tableView);
}

void TableViewController::loadView()
{
    // The table starts at the size of the main screen; m_style has no setter, so it is settled by
    // now.
    auto *table = new TableView(QRectF(QPointF(), Device::current().mainScreenSize()), m_style);
    table->setDataSource(this);
    table->setDelegate(this);
    setView(table);
}

void TableViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    TableView *table = tableView();
    if (!table)
        return;
    table->layoutIfNeeded();
    if (m_clearsSelection)
        for (const IndexPath &path : table->indexPathsForSelectedRows())
            table->deselectRowAtIndexPath(path, animated);
}

void TableViewController::setEditing(bool editing, bool animated)
{
    ViewController::setEditing(editing, animated);
    if (TableView *table = tableView())
        table->setEditing(editing, animated);
}

} // namespace platform::ui
