/*
 * Presents the printers of one directory, nearest first, by chaining a filter and a sort over the
 * full printers list. The sorted list holds the actual contents: reads and rebuilds go to it, and
 * its notifications are passed on under this object's name. Everything that speaks of the first or
 * last printer relies on that distance order.
 */
#include "KRMSVDirectoryList.h"

#include "GBPrinterMSVServiceAdditions.h"

#include "Spoolcraft/PrintService/core/GBPrintersManager.h"
#include "foundation/KRFilteredObjectsList.h"

#include <limits>

namespace {

// Unknown distances go last.
double directoryListDistanceOf(const GBPrinter::Ptr &printer)
{
    const auto metres = printer ? GBPrinterMSVAdditions::distance(*printer) : std::nullopt;
    return metres ? *metres : std::numeric_limits<double>::infinity();
}

} // namespace

KRMSVDirectoryList::Ptr KRMSVDirectoryList::create(
    const std::shared_ptr<PrintersList> &printersList, const KRMSVPrintServiceDirectory::Ptr &directory)
{
    if (!printersList || !directory)
        return nullptr;
    // The filter comes before the sort, so only this directory's printers are ordered. The lambda
    // holds the directory by value because the list keeps using it after create() returns.
    auto filtered = KRFilteredObjectsList<GBPrinter::Ptr>::filteredObjectsListWithObjectsList(
        printersList, [directory](const GBPrinter::Ptr &printer) {
            return printer && isSameDirectory(GBPrinterMSVAdditions::MSVServiceDirectory(*printer), directory);
        });
    auto sorted = KRSortedObjectsList<GBPrinter::Ptr>::sortedObjectsListWithObjectsList(
        filtered, [](const GBPrinter::Ptr &a, const GBPrinter::Ptr &b, const std::any &) {
            // Distances of 120 and 45 give 1, so the nearer printer goes first. Two unknown
            // distances are both infinite and compare as 0.
            const double da = directoryListDistanceOf(a), db = directoryListDistanceOf(b);
            return da < db ? -1 : (da > db ? 1 : 0);
        });
    return std::make_shared<KRMSVDirectoryList>(sorted, printersList, directory);
}

// The base receives a copy of sorted before the member takes it by move, as bases are initialised
// first.
KRMSVDirectoryList::KRMSVDirectoryList(std::shared_ptr<KRSortedObjectsList<GBPrinter::Ptr>> sorted,
    std::shared_ptr<PrintersList> printersList, KRMSVPrintServiceDirectory::Ptr directory)
    : KRNestedObjectsList<GBPrinter::Ptr>(sorted)
    , m_sorted(std::move(sorted))
    , m_printersList(std::move(printersList))
    , m_directory(std::move(directory))
{ }

bool KRMSVDirectoryList::isSameDirectory(
    const KRMSVPrintServiceDirectory::Ptr &a, const KRMSVPrintServiceDirectory::Ptr &b)
{
    // Null matches nothing, not even another null, so a printer without a directory belongs to no
    // directory list.
    return a && b && (a == b || a->isEqual(*b));
}

QList<GBPrinter::Ptr> KRMSVDirectoryList::objects()
{
    return m_sorted ? m_sorted->objects() : QList<GBPrinter::Ptr>();
}

bool KRMSVDirectoryList::rebuildList()
{
    return rebuildThisList();
}

bool KRMSVDirectoryList::rebuildThisList()
{
    // Returns whether the sorted list found a change, which the directories list adds to its own
    // result.
    return m_sorted && m_sorted->rebuildList();
}

QString KRMSVDirectoryList::name() const
{
    return m_directory ? m_directory->directoryName() : QString();
}

bool KRMSVDirectoryList::containsCurrentPrinter()
{
    const GBPrinter::Ptr current = GBPrintersManager::defaultManager().currentPrinter();
    if (!current)
        return false;
    const QList<GBPrinter::Ptr> printers = objects();
    // Identity is tried first, then isEqual(), so another object for the same printer counts as
    // well.
    return std::any_of(printers.begin(), printers.end(),
        [&](const GBPrinter::Ptr &printer) { return printer && (printer == current || printer->isEqual(*current)); });
}

// Prefers the current printer when this directory holds it, and returns the list's own object for
// it. Otherwise the nearest printer is chosen, and null only when the directory is empty.
GBPrinter::Ptr KRMSVDirectoryList::selectedPrinter()
{
    const QList<GBPrinter::Ptr> printers = objects();
    if (printers.isEmpty())
        return nullptr;
    const GBPrinter::Ptr current = GBPrintersManager::defaultManager().currentPrinter();
    if (current)
        for (const GBPrinter::Ptr &printer : printers)
            if (printer && (printer == current || printer->isEqual(*current)))
                return printer;
    return printers.first();
}

quint64 KRMSVDirectoryList::numberOfPrinters()
{
    return quint64(objects().size());
}

// The last printer is the farthest, so its distance is the radius: 40 and 90 metres give 90.
// Unknown distances sort last, so a single one among the printers makes the whole radius unknown.
std::optional<double> KRMSVDirectoryList::printersRadius()
{
    const QList<GBPrinter::Ptr> printers = objects();
    if (printers.isEmpty() || !printers.last())
        return std::nullopt;
    return GBPrinterMSVAdditions::distance(*printers.last());
}

void KRMSVDirectoryList::objectsListDidInsertObjects(
    PrintersList *, const QList<GBPrinter::Ptr> &objects, const platform::IndexSet &indexes)
{
    // Indexes pass through unchanged, because objects() returns the sorted list's contents in the
    // same positions. The other relays below depend on this too.
    notifyDelegateDidInsertObjects(objects, indexes);
}

void KRMSVDirectoryList::objectsListDidRemoveObjects(
    PrintersList *, const QList<GBPrinter::Ptr> &objects, const platform::IndexSet &indexes)
{
    notifyDelegateDidRemoveObjects(objects, indexes);
}

void KRMSVDirectoryList::objectsListDidUpdateObjects(
    PrintersList *, const QList<GBPrinter::Ptr> &objects, const platform::IndexSet &indexes)
{
    notifyDelegateDidUpdateObjects(objects, indexes);
}

// A change of distance can reorder printers without adding or removing any, which arrives here as
// a move.
void KRMSVDirectoryList::objectsListDidChangeObjectIndex(
    PrintersList *, const GBPrinter::Ptr &object, qsizetype from, qsizetype to)
{
    notifyDelegateDidChangeObjectIndex(object, from, to);
}

void KRMSVDirectoryList::objectsListDidChange(PrintersList *)
{
    // The sorted list has rebuilt itself already: asking it again would find nothing new.
    notifyDelegateDidChange();
}
