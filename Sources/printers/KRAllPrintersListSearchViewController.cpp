/*
 * Keeps the single search row in step with the list of matches: followResults derives both the
 * row's presence and its disabled state from whether the list is empty. Changes that cross between
 * empty and filled are sent through objectsListDidChange, while other insertions and removals keep
 * the base class's handling.
 */
#include "KRAllPrintersListSearchViewController.h"

#include "KRPrintersListSearchBar.h"

#include "Spoolcraft/PrintService/core/KRSearchPrintersList.h"

void KRAllPrintersListSearchViewController::viewDidLoad()
{
    KRPrintersListSearchViewController::viewDidLoad();
    if (auto *bar = qobject_cast<KRPrintersListSearchBar *>(searchBar()))
        bar->setShouldShowTopSeparator(false);
}

void KRAllPrintersListSearchViewController::followResults()
{
    const bool empty = searchPrintersList()->objects().isEmpty();
    if (empty)
        searchDidFinishSuccessfully(false);
    setSearchingSupported(empty);
    m_refreshSectionEnabled = !empty;
}

void KRAllPrintersListSearchViewController::objectsListDidChange(PrintersList *list)
{
    // The flags are set first, so the base class handles the change with the row already right.
    followResults();
    KRPrintersListSearchViewController::objectsListDidChange(list);
}

void KRAllPrintersListSearchViewController::objectsListDidInsertObjects(
    PrintersList *list, const QList<GBPrinter::Ptr> &objects, const platform::IndexSet &indexes)
{
    // A first match removes the no-result row: the sections change, the table reloads.
    if (isSearchingSupported()) {
        // followResults left searching supported only because the list was empty before this
        // insertion.
        objectsListDidChange(list);
        return;
    }
    KRPrintersListSearchViewController::objectsListDidInsertObjects(list, objects, indexes);
}

void KRAllPrintersListSearchViewController::objectsListDidRemoveObjects(
    PrintersList *list, const QList<GBPrinter::Ptr> &objects, const platform::IndexSet &indexes)
{
    // The last match went, so the row has to come back.
    if (list->objects().isEmpty()) {
        objectsListDidChange(list);
        return;
    }
    KRPrintersListSearchViewController::objectsListDidRemoveObjects(list, objects, indexes);
}

void KRAllPrintersListSearchViewController::searchBarTextDidChange(KRSearchBar *searchBar, const QString &text)
{
    KRPrintersListSearchViewController::searchBarTextDidChange(searchBar, text);
    // Applied after the base class has handled the text, so that this state is the one that stays.
    refreshSection()->setEnabled(m_refreshSectionEnabled);
}

void KRAllPrintersListSearchViewController::didPresent()
{
    // Nothing may have changed in the list yet, so the flags are worked out here before the first
    // reload.
    followResults();
    reloadTable();
}
