/*
 * Styles the list in one pass: the table setup hands on to the view setup, and each ignores null.
 */
#include "KRPreviewHolderListUIBuilder.h"

#include "platform/ui/TableView.h"

void KRPreviewHolderListUIBuilder::setupTableView(platform::ui::TableView *tableView)
{
    if (!tableView)
        return;
    tableView->setBackgroundView(nullptr);
    setupHolderView(tableView);
}

void KRPreviewHolderListUIBuilder::setupHolderView(platform::ui::View *view)
{
    if (view)
        view->setBackgroundColor(Qt::white);
}
