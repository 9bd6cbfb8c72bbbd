/*
 * Keeps one directory list for each directory found among the printers, and reports changes in
 * terms of those lists' positions. Events arrive from two kinds of sender, the underlying printers
 * list and the directory lists themselves, and indexOfDirectoryList() tells them apart. A
 * directory list's own change becomes an update or removal of its row, while new printers in the
 * printers list may add rows. A full change goes through rebuildThisList(), which refreshes the
 * lists, then adds missing ones and drops empty ones.
 */
#include "KRMSVDirectoriesList.h"

#include "GBPrinterMSVServiceAdditions.h"

KRMSVDirectoriesList::KRMSVDirectoriesList(std::shared_ptr<PrintersList> printersList)
    : KRNestedObjectsList<GBPrinter::Ptr>(std::move(printersList))
{ }

KRMSVDirectoriesList::~KRMSVDirectoriesList()
{
    // The lists are shared and may outlive this object, so they must not keep it as a delegate.
    for (const auto &list : std::as_const(m_directoryLists))
        list->removeDelegate(this);
}

QList<KRMSVDirectoryList::Ptr> KRMSVDirectoriesList::directoryLists()
{
    // The first access builds the lists.
    mutableObjects();
    return m_directoryLists;
}

KRMSVDirectoryList::Ptr KRMSVDirectoriesList::directoryListForPrinter(const GBPrinter::Ptr &printer)
{
    if (!printer)
        return nullptr;
    for (const auto &list : directoryLists())
        if (list->objects().contains(printer))
            return list;
    return nullptr;
}

GBPrinter::Ptr KRMSVDirectoriesList::representative(const KRMSVDirectoryList::Ptr &list)
{
    const QList<GBPrinter::Ptr> printers = list ? list->objects() : QList<GBPrinter::Ptr>();
    return printers.isEmpty() ? nullptr : printers.first();
}

QList<GBPrinter::Ptr> KRMSVDirectoriesList::representatives(const QList<KRMSVDirectoryList::Ptr> &lists) const
{
    QList<GBPrinter::Ptr> objects;
    // An empty list contributes a null entry instead of being skipped, which keeps each object at
    // the position of its directory list.
    for (const auto &list : lists)
        objects.append(representative(list));
    return objects;
}

QList<GBPrinter::Ptr> KRMSVDirectoriesList::objects()
{
    return representatives(directoryLists());
}

bool KRMSVDirectoriesList::startMonitoring()
{
    if (!KRNestedObjectsList<GBPrinter::Ptr>::startMonitoring())
        return false;
    for (const auto &list : std::as_const(m_directoryLists)) {
        // The delegate is added after the start, so whatever a list announces while starting does
        // not reach this object. Stopping runs in the reverse order for the same effect.
        list->startMonitoring();
        list->addDelegate(this);
    }
    return true;
}

bool KRMSVDirectoriesList::stopMonitoring()
{
    if (!KRNestedObjectsList<GBPrinter::Ptr>::stopMonitoring())
        return false;
    for (const auto &list : std::as_const(m_directoryLists)) {
        list->removeDelegate(this);
        list->stopMonitoring();
    }
    return true;
}

bool KRMSVDirectoriesList::rebuildThisList()
{
    // A directory list that rebuilt itself before this list heard of the change counts too.
    bool changed = std::exchange(m_directoryListRebuilt, false);
    for (const auto &list : std::as_const(m_directoryLists))
        changed = list->rebuildThisList() || changed;
    const QList<GBPrinter::Ptr> printers = objectsList() ? objectsList()->objects() : QList<GBPrinter::Ptr>();
    // Both sets are worked out before either is applied, and after the existing lists were
    // refreshed. A list added in this pass is therefore not tested for emptiness until a later
    // one.
    const auto missing = missingDirecotoryListsForPrinters(printers);
    const auto empty = emptyDirectoryLists();
    addDirectoryLists(missing);
    removeDirectoryLists(empty);
    return changed || !missing.isEmpty() || !empty.isEmpty();
}

void KRMSVDirectoriesList::addDirectoryLists(const QList<KRMSVDirectoryList::Ptr> &lists)
{
    for (const auto &list : lists) {
        if (!list)
            continue;
        // A list joining while this one is monitoring has to be brought to the same state, since
        // startMonitoring() only covers the lists held when it runs.
        if (isMonitoring()) {
            list->startMonitoring();
            list->addDelegate(this);
        }
        m_directoryLists.append(list);
    }
}

void KRMSVDirectoriesList::removeDirectoryLists(const QList<KRMSVDirectoryList::Ptr> &lists)
{
    for (const auto &list : lists) {
        if (!list)
            continue;
        if (isMonitoring()) {
            list->removeDelegate(this);
            list->stopMonitoring();
        }
        m_directoryLists.removeAll(list);
    }
}

QList<KRMSVDirectoryList::Ptr> KRMSVDirectoriesList::missingDirecotoryListsForPrinters(
    const QList<GBPrinter::Ptr> &printers)
{
    // Grows as lists are created, so several printers of one new directory yield a single list.
    // With A known and printers in A, B and B, only one list, for B, is returned.
    QList<KRMSVPrintServiceDirectory::Ptr> known;
    for (const auto &list : std::as_const(m_directoryLists))
        known.append(list->directory());
    const auto isKnown = [&known](const KRMSVPrintServiceDirectory::Ptr &directory) {
        return std::any_of(known.begin(), known.end(), [&](const KRMSVPrintServiceDirectory::Ptr &other) {
            return KRMSVDirectoryList::isSameDirectory(directory, other);
        });
    };
    QList<KRMSVDirectoryList::Ptr> missing;
    for (const auto &printer : printers) {
        const auto directory = printer ? GBPrinterMSVAdditions::MSVServiceDirectory(*printer) : nullptr;
        if (!directory || isKnown(directory))
            continue;
        // Without an underlying printers list nothing can be created, and the directory is then
        // not marked as known.
        if (auto list = KRMSVDirectoryList::create(objectsList(), directory)) {
            missing.append(list);
            known.append(directory);
        }
    }
    return missing;
}

QList<KRMSVDirectoryList::Ptr> KRMSVDirectoriesList::emptyDirectoryLists()
{
    QList<KRMSVDirectoryList::Ptr> empty;
    for (const auto &list : std::as_const(m_directoryLists))
        if (list->objects().isEmpty())
            empty.append(list);
    return empty;
}

qsizetype KRMSVDirectoriesList::indexOfDirectoryList(const PrintersList *list) const
{
    for (qsizetype i = 0; i < m_directoryLists.size(); ++i)
        if (m_directoryLists.at(i).get() == list)
            return i;
    return -1;
}

void KRMSVDirectoriesList::objectsListDidInsertObjects(
    PrintersList *list, const QList<GBPrinter::Ptr> &objects, const platform::IndexSet &)
{
    // An insertion inside a directory adds no row. It is passed on as an update of the existing
    // one, because the nearest printer may now be another.
    if (const qsizetype index = indexOfDirectoryList(list); index >= 0) {
        notifyDelegateDidUpdateObjects({ representative(m_directoryLists.at(index)) }, platform::IndexSet { index });
        return;
    }
    // Makes sure the lists are built before looking for missing ones. If that happens only now,
    // the build may already cover the new printers, and nothing is reported.
    mutableObjects();
    const auto missing = missingDirecotoryListsForPrinters(objects);
    if (missing.isEmpty())
        return;
    addDirectoryLists(missing);
    // Positions are read after appending, so they refer to the new order: with two lists held and
    // two added they are 2 and 3.
    platform::IndexSet indexes;
    for (const auto &added : missing)
        indexes.addIndex(m_directoryLists.indexOf(added));
    notifyDelegateDidInsertObjects(representatives(missing), indexes);
}

void KRMSVDirectoriesList::objectsListDidRemoveObjects(
    PrintersList *list, const QList<GBPrinter::Ptr> &, const platform::IndexSet &)
{
    const qsizetype index = indexOfDirectoryList(list);
    // Removals told by the printers list are ignored here. A directory that loses a printer is
    // heard of through its own directory list.
    if (index < 0)
        return;
    // A copy of the pointer, which keeps the list alive while it is taken out of m_directoryLists.
    const KRMSVDirectoryList::Ptr directoryList = m_directoryLists.at(index);
    if (!directoryList->objects().isEmpty()) {
        notifyDelegateDidUpdateObjects({ representative(directoryList) }, platform::IndexSet { index });
        return;
    }
    removeDirectoryLists({ directoryList });
    // The index is the position before the removal. The object is null because an emptied
    // directory has no printer left to stand for it.
    notifyDelegateDidRemoveObjects({ GBPrinter::Ptr() }, platform::IndexSet { index });
}

void KRMSVDirectoriesList::objectsListDidUpdateObjects(
    PrintersList *list, const QList<GBPrinter::Ptr> &, const platform::IndexSet &)
{
    if (const qsizetype index = indexOfDirectoryList(list); index >= 0)
        notifyDelegateDidUpdateObjects({ representative(m_directoryLists.at(index)) }, platform::IndexSet { index });
}

void KRMSVDirectoriesList::objectsListDidChange(PrintersList *list)
{
    if (indexOfDirectoryList(list) >= 0) {
        // Told before the printers list tells this list; its rebuild reports the change.
        m_directoryListRebuilt = true;
        return;
    }
    KRNestedObjectsList<GBPrinter::Ptr>::objectsListDidChange(list);
}
