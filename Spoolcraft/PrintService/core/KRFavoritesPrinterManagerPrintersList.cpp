/*
 * Mirrors the favourites manager's printers in an objects list and turns its notices into insert,
 * remove and update calls with indexes. The list registers as a delegate only while monitoring,
 * and its own copy of the contents supplies the old positions.
 */
#include "KRFavoritesPrinterManagerPrintersList.h"

#include "KRPrintersManagerPrintersList.h"

using KRPrintersListUtilities::indexOfEqualPrinter;

// The manager is not owned and must outlive the list, whose destructor still calls it.
KRFavoritesPrinterManagerPrintersList::KRFavoritesPrinterManagerPrintersList(
    KRFavoritesPrinterManager *favoritesPrinterManager)
    : m_favoritesPrinterManager(
        favoritesPrinterManager ? favoritesPrinterManager : &KRFavoritesPrinterManager::sharedFavoritesPrinterManager())
{ }

KRFavoritesPrinterManagerPrintersList::~KRFavoritesPrinterManagerPrintersList()
{
    m_favoritesPrinterManager->removeDelegate(this);
}

void KRFavoritesPrinterManagerPrintersList::removePrinter(const GBPrinter::Ptr &printer)
{
    // The contents are not touched here; while monitoring, they change when the manager reports
    // the removal.
    m_favoritesPrinterManager->removePrinter(printer);
}

bool KRFavoritesPrinterManagerPrintersList::rebuildList()
{
    mutableObjects() = m_favoritesPrinterManager->printers();
    return true;
}

bool KRFavoritesPrinterManagerPrintersList::startMonitoring()
{
    // When the base class refuses, the delegate registration is left as it is.
    if (!KRObjectsListBase::startMonitoring())
        return false;
    m_favoritesPrinterManager->addDelegate(this);
    return true;
}

bool KRFavoritesPrinterManagerPrintersList::stopMonitoring()
{
    if (!KRObjectsListBase::stopMonitoring())
        return false;
    m_favoritesPrinterManager->removeDelegate(this);
    return true;
}

void KRFavoritesPrinterManagerPrintersList::favoritesPrinterManagerDidAddPrinter(
    KRFavoritesPrinterManager *, const GBPrinter::Ptr &printer)
{
    QList<GBPrinter::Ptr> &contents = mutableObjects();
    // Read again in full so the index matches the manager's order: a third favourite is reported
    // at index 2.
    contents = m_favoritesPrinterManager->printers();
    const qsizetype index = contents.indexOf(printer);
    if (index >= 0)
        notifyDelegateDidInsertObjects({ printer }, { index });
}

void KRFavoritesPrinterManagerPrintersList::favoritesPrinterManagerDidRemovePrinter(
    KRFavoritesPrinterManager *, const GBPrinter::Ptr &printer)
{
    QList<GBPrinter::Ptr> &contents = mutableObjects();
    // Looked up in the list's own copy, as the manager has already dropped the printer.
    const qsizetype index = indexOfEqualPrinter(contents, printer);
    if (index < 0)
        return;
    const GBPrinter::Ptr removed = contents.takeAt(index);
    notifyDelegateDidRemoveObjects({ removed }, { index });
}

void KRFavoritesPrinterManagerPrintersList::favoritesPrinterManagerDidUpdatePrinter(
    KRFavoritesPrinterManager *, const GBPrinter::Ptr &printer)
{
    QList<GBPrinter::Ptr> &contents = mutableObjects();
    const qsizetype index = indexOfEqualPrinter(contents, printer);
    if (index < 0)
        return;
    // The reported instance replaces the held one, and its position stays the same.
    contents[index] = printer;
    notifyDelegateDidUpdateObjects({ printer }, { index });
}
