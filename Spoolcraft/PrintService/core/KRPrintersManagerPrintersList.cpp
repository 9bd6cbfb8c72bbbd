/*
 * Keeps a copy of the manager's printer list and reports changes to its own delegate. While
 * monitoring, manager callbacks add, remove or report single entries, looked up by pointer;
 * rebuildList instead compares whole lists with isEqual and replaces the contents if they differ.
 * The manager is held by raw pointer and must outlive this list.
 */
#include "KRPrintersManagerPrintersList.h"

namespace KRPrintersListUtilities {

// Returns the first match, and -1 for a null printer even if the list holds a null entry.
qsizetype indexOfEqualPrinter(const QList<GBPrinter::Ptr> &printers, const GBPrinter::Ptr &printer)
{
    if (!printer)
        return -1;
    for (qsizetype i = 0; i < printers.size(); ++i)
        if (printers.at(i) && printers.at(i)->isEqual(*printer))
            return i;
    return -1;
}

// Order counts: with A and B unequal, [A, B] and [B, A] differ.
bool equalPrinters(const QList<GBPrinter::Ptr> &a, const QList<GBPrinter::Ptr> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // This also makes two null entries equal; a null against a printer fails below.
        if (a.at(i) == b.at(i))
            continue;
        if (!a.at(i) || !b.at(i) || !a.at(i)->isEqual(*b.at(i)))
            return false;
    }
    return true;
}

} // namespace KRPrintersListUtilities

KRPrintersManagerPrintersList::KRPrintersManagerPrintersList(GBPrintersManager *printersManager)
    : m_printersManager(printersManager)
{ }

KRPrintersManagerPrintersList::~KRPrintersManagerPrintersList()
{
    if (m_printersManager)
        m_printersManager->removeDelegate(this);
}

bool KRPrintersManagerPrintersList::rebuildList()
{
    const QList<GBPrinter::Ptr> printers = m_printersManager ? m_printersManager->printers() : QList<GBPrinter::Ptr>();
    QList<GBPrinter::Ptr> &contents = mutableObjects();
    // Equal lists keep the present objects and report no change, even if the manager now holds
    // other objects for the same printers.
    if (KRPrintersListUtilities::equalPrinters(printers, contents))
        return false;
    contents = printers;
    return true;
}

bool KRPrintersManagerPrintersList::startMonitoring()
{
    // When the base refuses to start, the manager is left alone, so a refused start adds no
    // delegate.
    if (!KRObjectsListBase::startMonitoring())
        return false;
    if (m_printersManager)
        m_printersManager->addDelegate(this);
    return true;
}

bool KRPrintersManagerPrintersList::stopMonitoring()
{
    if (!KRObjectsListBase::stopMonitoring())
        return false;
    if (m_printersManager)
        m_printersManager->removeDelegate(this);
    return true;
}

void KRPrintersManagerPrintersList::addPrinter(const GBPrinter::Ptr &printer)
{
    if (!printer)
        return;
    QList<GBPrinter::Ptr> &contents = mutableObjects();
    contents.append(printer);
    notifyDelegateDidInsertObjects({ printer }, { contents.indexOf(printer) });
}

void KRPrintersManagerPrintersList::removePrinter(const GBPrinter::Ptr &printer)
{
    QList<GBPrinter::Ptr> &contents = mutableObjects();
    const qsizetype index = contents.indexOf(printer);
    if (index < 0)
        return;
    const GBPrinter::Ptr removed = contents.takeAt(index);
    // The index is the position before removal: taking B out of [A, B, C] reports 1 and leaves [A,
    // C].
    notifyDelegateDidRemoveObjects({ removed }, { index });
}

void KRPrintersManagerPrintersList::updatePrinter(const GBPrinter::Ptr &printer)
{
    const qsizetype index = mutableObjects().indexOf(printer);
    if (index < 0)
        return;
    notifyDelegateDidUpdateObjects({ printer }, { index });
}

void KRPrintersManagerPrintersList::printersManagerPrinterAvailabilityDidChange(
    GBPrintersManager *, const GBPrinter::Ptr &printer, qint32 code)
{
    switch (code) {
    case GBPrintersManager::AvailabilityAdded:
        addPrinter(printer);
        break;
    case GBPrintersManager::AvailabilityRemoved:
        removePrinter(printer);
        break;
    case GBPrintersManager::AvailabilityChanged:
        updatePrinter(printer);
        break;
    default:
        break;
    }
}

void KRPrintersManagerPrintersList::printersManagerPrinterAttributesDidChange(
    GBPrintersManager *, const GBPrinter::Ptr &printer, const std::optional<QVariantMap> &)
{
    updatePrinter(printer);
}

void KRPrintersManagerPrintersList::printersManagerCurrentPrinterDidChange(
    GBPrintersManager *, const GBPrinter::Ptr &printer, const GBPrinter::Ptr &oldPrinter, qint32)
{
    // The old and the new printer are both reported, since whether each is current has changed;
    // one that is not in the list is skipped.
    updatePrinter(oldPrinter);
    updatePrinter(printer);
}

void KRPrintersManagerPrintersList::printersManagerDidStop(GBPrintersManager *)
{
    refresh();
}
