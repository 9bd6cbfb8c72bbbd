/*
 * Fills and drives two popover lists, one for copies and one for images per sheet, through a
 * shared base that leaves the numbers to its subclasses. The base asks for the row count, the
 * number in a row and the row to select, and turns the answers into cells and a scroll position. A
 * tap stores the new number in the list, then reports the old and new values to the delegate. The
 * number setters only store, so a value set while the list is on show needs scrollToSelectedRow()
 * to become the selected row.
 */
#include "KRPrintConfigurationNumberOfCopiesViewController.h"

#include "KRPrintConfigurationNumberOfCopiesTableViewCell.h"

#include "platform/ui/TableView.h"

using namespace platform::ui;

KRPrintConfigurationNumberListViewController::KRPrintConfigurationNumberListViewController()
    : KRTableViewController(0)
{ }

void KRPrintConfigurationNumberListViewController::viewDidLoad()
{
    KRTableViewController::viewDidLoad();
    TableView *table = tableView();
    table->setShowsVerticalScrollIndicator(false);
    table->setSeparatorStyle(TableView::SeparatorStyle::None);
    table->setBackgroundColor(Qt::transparent);
    view()->setCornerRadius(2);
}

void KRPrintConfigurationNumberListViewController::viewWillAppear(bool animated)
{
    KRTableViewController::viewWillAppear(animated);
    // Reloading comes first so that a maximum changed since the last showing is in the table
    // before a row index is selected in it.
    tableView()->reloadData();
    scrollToSelectedRow();
}

void KRPrintConfigurationNumberListViewController::scrollToSelectedRow()
{
    TableView *table = tableView();
    const std::optional<int> row = selectedRow();
    // With no valid row the old highlight is removed, or it would stay on a number that is no
    // longer current.
    if (!row || *row < 0 || *row >= rowCount()) {
        if (const auto selected = table->indexPathForSelectedRow())
            table->deselectRowAtIndexPath(*selected, false);
        return;
    }
    table->selectRowAtIndexPath(IndexPath::forRow(*row, 0), false, TableView::ScrollPosition::Middle);
}

int KRPrintConfigurationNumberListViewController::numberOfRowsInSection(TableView *, int)
{
    // rowCount() narrows an unsigned 64-bit maximum to int, which can come out negative; the table
    // then gets no rows.
    return std::max(0, rowCount());
}

TableViewCell *KRPrintConfigurationNumberListViewController::cellForRowAtIndexPath(
    TableView *table, const IndexPath &indexPath)
{
    auto *cell = dynamic_cast<KRPrintConfigurationNumberOfCopiesTableViewCell *>(
        table->dequeueReusableCellWithIdentifier(KRPrintConfigurationNumberOfCopiesTableViewCell::requseIdentifier()));
    // The cast also gives null for a cell of another type, so both cases end in a new cell.
    if (!cell)
        cell = KRPrintConfigurationNumberOfCopiesTableViewCell::cell();
    cell->updateWithNumberOfCopies(numberForRow(indexPath.row));
    return cell;
}

std::optional<qreal> KRPrintConfigurationNumberListViewController::heightForRowAtIndexPath(
    TableView *, const IndexPath &)
{
    return KRPrintConfigurationNumberOfCopiesTableViewCell::height();
}

void KRPrintConfigurationNumberListViewController::notifyDelegateDidChangeSetting(
    const QString &setting, const QVariant &from, const QVariant &to)
{
    if (m_delegate)
        m_delegate->settingsChangeNotifierDidChangeSetting(this, setting, from, to);
}

std::optional<int> KRPrintConfigurationNumberOfCopiesViewController::selectedRow() const
{
    if (m_numberOfCopies < 1 || m_numberOfCopies > m_maxNumberOfCopies)
        return std::nullopt;
    // Copies start at 1 and rows at 0, so 3 copies sit in row 2. The check above keeps 0 from
    // wrapping round in the unsigned subtraction.
    return int(m_numberOfCopies - 1);
}

void KRPrintConfigurationNumberOfCopiesViewController::didSelectRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    const quint64 old = m_numberOfCopies;
    m_numberOfCopies = numberForRow(indexPath.row);
    notifyDelegateDidChangeSetting(
        QStringLiteral("numberOfCopies"), QVariant::fromValue(old), QVariant::fromValue(m_numberOfCopies));
}

int KRPrintConfigurationNumberOfImagesViewController::rowForNumberOfImages(quint64 number)
{
    // 5 gives row 2, which shows 4; 0 and 1 both give row 0, which shows 1.
    return number >= 2 ? int(number / 2) : 0;
}

quint64 KRPrintConfigurationNumberOfImagesViewController::numberOfImagesForRow(int row)
{
    return row <= 0 ? 1 : quint64(row) * 2;
}

std::optional<int> KRPrintConfigurationNumberOfImagesViewController::selectedRow() const
{
    // Only the upper bound needs a check, as 0 maps to row 0. With a maximum of 20, 21 selects
    // nothing although halving it would give row 10.
    if (m_numberOfImages > m_maxNumberOfImages)
        return std::nullopt;
    return rowForNumberOfImages(m_numberOfImages);
}

void KRPrintConfigurationNumberOfImagesViewController::didSelectRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    // Kept before the overwrite because the delegate gets both values. An odd number is reported
    // as it was: tapping the row selected for 5 reports 5 to 4.
    const quint64 old = m_numberOfImages;
    m_numberOfImages = numberForRow(indexPath.row);
    notifyDelegateDidChangeSetting(
        QStringLiteral("numberOfImages"), QVariant::fromValue(old), QVariant::fromValue(m_numberOfImages));
}
