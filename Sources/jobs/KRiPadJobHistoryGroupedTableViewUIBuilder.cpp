/*
 * Sets the look of grouped tables: the table background, titled section headers, cell fonts and
 * separate labels. Header titles come from the table's data source. headerForSection() supplies
 * the header view and also serves headerHeightForSection() as its measure, so both agree on which
 * sections have a header.
 */
#include "KRiPadJobHistoryGroupedTableViewUIBuilder.h"

#include "KRGroupedTableViewUIBuilder.h"
#include "KRInterfaceConditions.h"
#include "KRViewWithLabel.h"

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

using namespace platform::ui;

void KRiPadJobHistoryGroupedTableViewUIBuilder::setupTableView(TableView *tableView)
{
    if (!tableView)
        return;
    tableView->setBackgroundColor(grey(250));
    tableView->setBackgroundView(nullptr);
    tableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    tableView->setRowHeight(44);
    tableView->setContentInset(EdgeInsets(0, 4, 0, 0));
}

View *KRiPadJobHistoryGroupedTableViewUIBuilder::headerForSection(int section, TableView *tableView)
{
    TableViewDataSource *source = tableView ? tableView->dataSource() : nullptr;
    const std::optional<QString> title = source ? source->titleForHeaderInSection(tableView, section) : std::nullopt;
    // Only a missing title means no header; an empty string still counts as a title.
    if (!title)
        return nullptr;
    KRViewWithLabel *header = defaultImplementor()->viewForHeader();
    if (!header)
        return nullptr;
    header->textLabel()->setText(*title);
    header->textLabel()->setFont(boldListFontOfSize(16));
    header->textLabel()->setTextColor(grey(94));
    const qreal inset = headerViewTextInset();
    header->setTextInsets(EdgeInsets(inset, 0, inset, 6));
    // Sized last, so that the text, font and insets set above count in the frame that
    // headerHeightForSection() reads.
    header->sizeToFit();
    return header;
}

qreal KRiPadJobHistoryGroupedTableViewUIBuilder::headerViewTextInset()
{
    return modernSystem() ? 2 : 32;
}

qreal KRiPadJobHistoryGroupedTableViewUIBuilder::headerHeightForSection(int section, TableView *tableView)
{
    // This header is built only to be measured and is deleted below; a fitted height of 30 gives
    // 35.
    View *header = headerForSection(section, tableView);
    if (!header)
        return 0;
    const qreal height = header->frame().height() + 5;
    delete header;
    return height;
}

void KRiPadJobHistoryGroupedTableViewUIBuilder::setupCell(
    TableViewCell *cell, TableView *tableView, const IndexPath &indexPath)
{
    // The base runs first, so the fonts set below are the ones that stay.
    KRiPadGroupedTableViewUIBuilder::setupCell(cell, tableView, indexPath);
    if (!cell)
        return;
    Label *detail = cell->detailTextLabel();
    if (detail && !detail->text().isEmpty()) {
        cell->textLabel()->setFont(boldListFontOfSize(17));
        detail->setFont(listFontOfSize(12));
    } else {
        // Sets the plain font explicitly, so a reused cell that has lost its detail text does not
        // stay bold.
        cell->textLabel()->setFont(listFontOfSize(17));
    }
}

void KRiPadJobHistoryGroupedTableViewUIBuilder::setupLabel(Label *label)
{
    if (!label)
        return;
    label->setFont(boldDefaultFontOfSize(16));
    label->setTextColor(QColor(95, 95, 95));
    label->setBackgroundColor(Qt::transparent);
    label->setNumberOfLines(0);
}
