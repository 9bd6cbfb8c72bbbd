/*
 * Restyles the modal table look for job details: the base class sets up each cell and header
 * first, and the colours, font and insets here are laid over its result.
 */
#include "KRJobHistoryInfoUIBuilder.h"

#include "platform/ui/View.h"

#include "KRViewWithLabel.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

using namespace platform::ui;

bool KRJobHistoryInfoUIBuilder::shouldSetupCellFont()
{
    return false;
}

void KRJobHistoryInfoUIBuilder::setupCell(TableViewCell *cell, TableView *tableView, const IndexPath &indexPath)
{
    if (!cell)
        return;
    KRModalTableViewUIBuilder::setupCell(cell, tableView, indexPath);
    // The main text turns grey on tablets only; elsewhere it keeps the colour the base setup left.
    if (isTablet())
        cell->textLabel()->setTextColor(greyTextColor());
    if (cell->detailTextLabel())
        cell->detailTextLabel()->setTextColor(lightGreyTextColor());
}

qreal KRJobHistoryInfoUIBuilder::headerViewTextInset()
{
    return 11;
}

KRViewWithLabel *KRJobHistoryInfoUIBuilder::viewForHeader()
{
    KRViewWithLabel *view = KRModalTableViewUIBuilder::viewForHeader();
    view->textLabel()->setFont(defaultFontOfSize(16));
    view->textLabel()->setTextAlignment(TextAlignment::Left);
    view->setTextInsets(EdgeInsets(11, 0, 11, 0));
    // Fitting comes last, once the font and insets that affect the size are set.
    view->sizeToFit();
    return view;
}
