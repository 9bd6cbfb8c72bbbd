/*
 * Answers the table's questions about a row by finding its element and passing the question on.
 * The list is fetched anew from elements() for each question, so a subclass can change it between
 * calls, and a row without an element gets a neutral answer.
 */
#include "KRElementsTableViewSection.h"

using platform::ui::TableView;
using platform::ui::TableViewCell;

std::shared_ptr<KRTableViewSectionElement> KRElementsTableViewSection::elementAt(quint64 row) const
{
    const auto list = elements();
    // The row is unsigned, so one comparison covers the range: with three elements, row 3 gives
    // null.
    return row < quint64(list.size()) ? list[qsizetype(row)] : nullptr;
}

void KRElementsTableViewSection::updateAnimated(bool animated)
{
    for (const auto &element : elements())
        if (element)
            element->updateAnimated(animated);
}

quint64 KRElementsTableViewSection::numberOfRows() const
{
    return quint64(elements().size());
}

TableViewCell *KRElementsTableViewSection::cellForRowIndex(quint64 row, TableView *tableView)
{
    const auto element = elementAt(row);
    return element ? element->cellInTableView(tableView) : nullptr;
}

qreal KRElementsTableViewSection::cellHeightForRowIndex(quint64 row, TableView *tableView)
{
    const auto element = elementAt(row);
    // A row without an element takes the base section's height.
    return element ? element->cellHeightInTableView(tableView)
                   : KRTableViewSection::cellHeightForRowIndex(row, tableView);
}

bool KRElementsTableViewSection::canSelectCellatIndex(quint64 row, TableView *tableView)
{
    const auto element = elementAt(row);
    return element ? element->canSelectCellInTableView(tableView) : false;
}

TableViewCell::EditingStyle KRElementsTableViewSection::editingStyleForCellAtIndex(quint64 row, TableView *tableView)
{
    const auto element = elementAt(row);
    return element ? element->editingStyleForCellInTableView(tableView) : TableViewCell::EditingStyle::None;
}
