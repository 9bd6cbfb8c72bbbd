#include "KRAllPrintersListViewController.h"
#include "KRPrintersListSearchBar.h"

#include "Spoolcraft/PrintService/core/KRCloudPrintPrintersManagerBrowsingHandler.h"
#include "Spoolcraft/PrintService/core/KRFavoritesPrintersManagerBrowsingHandler.h"
#include "Spoolcraft/PrintService/core/KRLocalPrintersManagerBrowsingHandler.h"
#include "Spoolcraft/PrintService/core/KRPrintersListComparator.h"
#include "Spoolcraft/PrintService/core/KRPrintersListFilter.h"
#include "foundation/KRFilteredObjectsList.h"
#include "foundation/KRSortedObjectsList.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/BarButtonItem.h"

#include <QtCore/QPointer>

std::shared_ptr<KRPrintersListViewController::PrintersList> KRAllPrintersListViewController::makeAllPrintersList()
{
    auto filter = std::make_shared<KRPrintersListAllFilter>();
    filter->setShowingAddedCloudPrinters(true);
    auto filtered = std::make_shared<KRFilteredObjectsList<GBPrinter::Ptr>>(
        initialPrintersList(), QList<KRFilteredObjectsList<GBPrinter::Ptr>::FilterPtr> { filter });
    // Ties keep the filtered list's order.
    return std::make_shared<KRSortedObjectsList<GBPrinter::Ptr>>(filtered,
        QList<KRSortedObjectsList<GBPrinter::Ptr>::ComparatorPtr> { KRPrintersListComparator::readinessComparator(),
            KRObjectsListComparator<GBPrinter::Ptr>::comparatorWithObjectsList(filtered) });
}

std::shared_ptr<KRPrintersListViewController::PrintersList> KRAllPrintersListViewController::printersList()
{
    if (!m_printersList)
        m_printersList = makeAllPrintersList();
    return m_printersList;
}

std::shared_ptr<KRPrintersListViewController::PrintersList> KRAllPrintersListViewController::searchPrintersList()
{
    if (!m_searchPrintersList)
        m_searchPrintersList = makeAllPrintersList();
    return m_searchPrintersList;
}

void KRAllPrintersListViewController::viewDidLoad()
{
    KRPrintersListViewController::viewDidLoad();
    if (auto *bar = qobject_cast<KRPrintersListSearchBar *>(searchBar()))
        bar->setShouldShowTopSeparator(false);
}

void KRAllPrintersListViewController::setActive(bool active)
{
    if (active == isActive())
        return;
    KRPrintersListViewController::setActive(active);
    if (active) {
        const GBPrintersManager &manager = *printersManager();
        setRefreshing(GBPrintersManagerCPAdditions::isSearchingForWhitelistedOrvioers(manager)
            || GBPrintersManagerLocalAdditions::isResolvingLocalPrintServices(manager));
    }
}

bool KRAllPrintersListViewController::startRefreshing()
{
    const GBPrintersManager &manager = *printersManager();
    GBPrintersManagerCPAdditions::searchForWhitelistedOrvioers(manager);
    GBPrintersManagerLocalAdditions::refreshLocalPrinters(manager);
    GBPrintersManagerFavoritesAdditions::resolveFavoriteServices(manager);
    return true;
}

void KRAllPrintersListViewController::finishRefreshingIfIdle()
{
    const GBPrintersManager &manager = *printersManager();
    if (!GBPrintersManagerCPAdditions::isSearchingForWhitelistedOrvioers(manager)
        && !GBPrintersManagerLocalAdditions::isResolvingLocalPrintServices(manager))
        refreshDidFinish();
}

void KRAllPrintersListViewController::printersManagerDidStartSearchingForWhitelistedOrvioers(GBPrintersManager *)
{
    setRefreshing(true);
}

void KRAllPrintersListViewController::printersManagerDidStopSearchingForWhitelistedOrvioers(GBPrintersManager *)
{
    finishRefreshingIfIdle();
}

void KRAllPrintersListViewController::printersManagerDidStartResolvingLocalServices(GBPrintersManager *)
{
    setRefreshing(true);
}

void KRAllPrintersListViewController::printersManagerDidFinishResolvingForLocalServices(GBPrintersManager *)
{
    finishRefreshingIfIdle();
}

std::shared_ptr<platform::ui::BarButtonItem> KRAllPrintersListViewController::createBarButtonItem()
{
    QPointer<KRAllPrintersListViewController> guard(this);
    return std::make_shared<platform::ui::BarButtonItem>(platform::NamedImageCache::imageNamed(QStringLiteral("Add")),
        platform::ui::BarButtonItem::Style::Bordered, [guard](platform::ui::BarButtonItem *) {
            if (guard)
                guard->addPrinter();
        });
}

void KRAllPrintersListViewController::addPrinter()
{
    if (owner())
        owner()->showAddPrinterController();
}
