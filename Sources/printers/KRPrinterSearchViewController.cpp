/*
 * Feeds a table from one of two sources: a live search over the manager's filtered printers, or a
 * list of found printers handed in by the owner. The search is a chain in which the manager's list
 * is narrowed by the add filter and then matched against the search string. Setting the string or
 * the found printers just stores them; update() applies them and redraws. Changes in the search
 * list come back through the list delegate methods, which reload the table and tell the owner.
 */
#include "KRPrinterSearchViewController.h"

#include "KRPrinterSearchCell.h"
#include "KRPrintersListAddFilter.h"

#include "Spoolcraft/PrintService/core/KRPrintersManagerPrintersList.h"
#include "Spoolcraft/PrintService/core/KRSearchPrintersList.h"

using platform::ui::IndexPath;
using platform::ui::TableView;

namespace {
// Human-readable names and e-mail addresses.
constexpr quint32 printerSearchCriteria = 10;
} // namespace

KRPrinterSearchViewController::KRPrinterSearchViewController(GBPrintersManager *printersManager)
    : TableViewController(TableView::Style::Plain)
{
    auto printers = std::make_shared<KRPrintersManagerPrintersList>(
        printersManager ? printersManager : &GBPrintersManager::defaultManager());
    auto available = std::make_shared<KRFilteredObjectsList<GBPrinter::Ptr>>(printers,
        QList<KRFilteredObjectsList<GBPrinter::Ptr>::FilterPtr> { std::make_shared<KRPrintersListAddFilter>() });
    m_searchPrintersList = std::make_shared<KRSearchPrintersList>(available);
    m_searchPrintersList->setSearchCriteria(printerSearchCriteria);
    // Registered before monitoring starts, so that a change reported during the start is not
    // missed.
    m_searchPrintersList->addDelegate(this);
    m_searchPrintersList->startMonitoring();
}

KRPrinterSearchViewController::~KRPrinterSearchViewController()
{
    // The delegate goes first, so that stopping cannot call back into a controller that is being
    // destroyed.
    m_searchPrintersList->removeDelegate(this);
    m_searchPrintersList->stopMonitoring();
}

void KRPrinterSearchViewController::update()
{
    m_searchPrintersList->setSearchString(m_searchString);
    m_searchPrintersList->refresh();
    reloadTable();
}

void KRPrinterSearchViewController::reloadTable()
{
    // List changes can arrive before the view is loaded; there is no table to refresh then.
    if (isViewLoaded())
        tableView()->reloadData();
}

int KRPrinterSearchViewController::numberOfSearchResults()
{
    // An empty found list means that the search results are shown, not that there are no rows.
    // printerAtRow() and the cell text make the same test and must stay in step with this one.
    return int(m_foundPrinters.isEmpty() ? m_searchPrintersList->objects().size() : m_foundPrinters.size());
}

GBPrinter::Ptr KRPrinterSearchViewController::printerAtRow(int row)
{
    const QList<GBPrinter::Ptr> printers
        = m_foundPrinters.isEmpty() ? m_searchPrintersList->objects() : m_foundPrinters;
    // A row can be out of date if the list shrank since the table was last loaded, hence the range
    // check.
    return row >= 0 && row < printers.size() ? printers.at(row) : nullptr;
}

int KRPrinterSearchViewController::numberOfRowsInSection(TableView *, int)
{
    return numberOfSearchResults();
}

platform::ui::TableViewCell *KRPrinterSearchViewController::cellForRowAtIndexPath(
    TableView *tableView, const IndexPath &indexPath)
{
    const GBPrinter::Ptr printer = printerAtRow(indexPath.row);
    if (!printer)
        return nullptr;
    // The cast gives null both when no cell is waiting for reuse and when it is of another type;
    // either way a new one is made.
    auto *cell = qobject_cast<KRPrinterSearchCell *>(tableView->dequeueReusableCellWithIdentifier(CellIdentifier));
    if (!cell)
        cell = new KRPrinterSearchCell(platform::ui::TableViewCell::Style::Default, CellIdentifier);
    // Search results show the text the search list gives for the printer, while found printers
    // show their human-readable name. The search string is marked in both.
    const QString text = m_foundPrinters.isEmpty() ? m_searchPrintersList->criteriaStringForPrinter(printer)
                                                   : printer->humanReadableName();
    cell->updateWithText(text, m_searchString);
    return cell;
}

void KRPrinterSearchViewController::didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    const GBPrinter::Ptr printer = printerAtRow(indexPath.row);
    if (printer && m_delegate)
        m_delegate->printerSearchViewControllerDidSelectPrinter(this, printer);
}

void KRPrinterSearchViewController::objectsListDidInsertObjects(
    KRObjectsList<GBPrinter::Ptr> *, const QList<GBPrinter::Ptr> &, const platform::IndexSet &)
{
    // The owner is told before the reload, so found printers it sets in reply are already in place
    // when the table reads its rows.
    if (m_delegate)
        m_delegate->printerSearchViewControllerDidChange(this);
    reloadTable();
}

void KRPrinterSearchViewController::objectsListDidRemoveObjects(
    KRObjectsList<GBPrinter::Ptr> *, const QList<GBPrinter::Ptr> &, const platform::IndexSet &)
{
    if (m_delegate)
        m_delegate->printerSearchViewControllerDidChange(this);
    reloadTable();
}

void KRPrinterSearchViewController::objectsListDidChange(KRObjectsList<GBPrinter::Ptr> *)
{
    // Here the reload is asked for before the owner is told, the reverse of insertion and removal.
    reloadTable();
    if (m_delegate)
        m_delegate->printerSearchViewControllerDidChange(this);
}
