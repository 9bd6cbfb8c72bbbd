/*
 * Styles a printer list on white, ignoring null views. The table and the navigation bar run the
 * common setup first and then replace parts of it, so that order must stay; cells are styled here
 * alone, without the base setup.
 */
#include "KRPrintersListUIBuilder.h"

#include "platform/ui/View.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

using namespace platform::ui;

void KRPrintersListUIBuilder::setupHolderView(View *view)
{
    if (view)
        view->setBackgroundColor(Qt::white);
}

void KRPrintersListUIBuilder::setupTableView(TableView *tableView)
{
    if (!tableView)
        return;
    KRUIBuilder::setupTableView(tableView);
    // Clears any background view and separators left by the common setup, so the white holder can
    // show through.
    tableView->setBackgroundView(nullptr);
    tableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    tableView->setSeparatorColor(Qt::transparent);
}

void KRPrintersListUIBuilder::setupNavigationBar(NavigationBar *bar)
{
    if (!bar)
        return;
    KRUIBuilder::setupNavigationBar(bar);
    bar->setBackgroundImage(stretchableImage(QStringLiteral("Printers_Nav_bar")), NavigationBar::Default);
}

void KRPrintersListUIBuilder::setupCell(TableViewCell *cell, TableView *, const IndexPath &)
{
    if (!cell)
        return;
    cell->setBackgroundColor(Qt::transparent);
    // Cells of other classes just become transparent.
    if (cell->inherits("KRPrinterCell"))
        cell->setBackgroundView(new ImageView(stretchableImage(QStringLiteral("printers-list-cell"))));
}
