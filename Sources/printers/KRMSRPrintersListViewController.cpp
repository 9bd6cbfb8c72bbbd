/*
 * Shows the print locations near the user as a list or a map, runs near and text searches for
 * them, and makes a printer of the chosen location current. While active, the controller listens
 * to the location manager, the account manager and the application; setActive adds these ties and
 * takes them off again. A near search fills the list and the map, while a text search adds results
 * that a filter on the search list hides or lets through. The outcome of a search comes back
 * through the printers manager callbacks, which end the refreshing and searching states.
 */
#include "KRMSRPrintersListViewController.h"
#include "KRPrintLocationServices.h"
#include "KRPrintersTableViewSection.h"

#include "Sources/ui/KRBarButtonItem.h"
#include "Sources/ui/KRCoachMarkHintTextBubble.h"
#include "Sources/ui/KRSearchBar.h"
#include "Spoolcraft/PrintService/core/KRPrintersListFilter.h"
#include "Spoolcraft/PrintService/core/KRSearchPrintersList.h"
#include "foundation/KRFilteredObjectsList.h"
#include "foundation/KRGATracker.h"
#include "foundation/KRSortedObjectsList.h"
#include "foundation/MPNetworkTasksManager.h"
#include "platform/Application.h"
#include "platform/Bundle.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Transition.h"

#include <QtCore/QPointer>

namespace {

KRPrintLocationServices &printLocations()
{
    return KRPrintLocationServices::shared();
}

} // namespace

KRMSRPrintersListViewController::KRMSRPrintersListViewController(GBPrintersManager *printersManager)
    : KRPrintersListViewController(printersManager)
{
    setTitle(platform::localizedString(QStringLiteral("cServices")));
    setSearchingSupported(true);
}

// Undoes what setActive(true) registered, for a controller destroyed while still active. After a
// deactivation the account manager is already null and the other calls have nothing left to undo.
// The location manager is fetched only if it exists, so that teardown does not create it.
KRMSRPrintersListViewController::~KRMSRPrintersListViewController()
{
    if (m_accountManager)
        m_accountManager->removeDelegate(this);
    if (KRLocationManager *locations = KRLocationManager::sharedManagerIfCreated())
        locations->removeDelegate(this);
    if (m_mapViewController)
        m_mapViewController->setDelegate(nullptr);
    QObject::disconnect(m_foregroundConnection);
}

// Lists.

std::shared_ptr<KRPrintersListViewController::PrintersList> KRMSRPrintersListViewController::sortedNearPrintersList()
{
    auto filter = std::make_shared<KRPrintersListMSRFilter>();
    // Text search results come from the same initial list as the near ones, so this filter is what
    // keeps them out of the main list and the map.
    filter->setFilteringServicesFoundWithSearchString(true);
    auto filtered = std::make_shared<KRFilteredObjectsList<GBPrinter::Ptr>>(
        initialPrintersList(), QList<KRFilteredObjectsList<GBPrinter::Ptr>::FilterPtr> { filter });
    // Without a comparator the filtered list is returned as it is, unsorted.
    auto comparator = printLocations().newNearServicesComparator();
    if (!comparator)
        return filtered;
    return std::make_shared<KRSortedObjectsList<GBPrinter::Ptr>>(
        filtered, QList<KRSortedObjectsList<GBPrinter::Ptr>::ComparatorPtr> { comparator });
}

std::shared_ptr<KRPrintersListViewController::PrintersList> KRMSRPrintersListViewController::printersList()
{
    // Built once and kept, so that the directories section and didSelectRowAtIndexPath count rows
    // in the same list.
    if (!m_printersList)
        m_printersList = printLocations().newDirectoriesList(sortedNearPrintersList());
    return m_printersList;
}

std::shared_ptr<KRPrintersListViewController::PrintersList> KRMSRPrintersListViewController::mapPrintersList()
{
    if (!m_mapPrintersList)
        m_mapPrintersList = sortedNearPrintersList();
    return m_mapPrintersList;
}

std::shared_ptr<KRPrintersListViewController::PrintersList> KRMSRPrintersListViewController::searchPrintersList()
{
    if (!m_searchPrintersList) {
        // The filter is kept beside the list because setupLocalSearch and setupServerSearch switch
        // its mode later. Both are created here together, so code that dereferences m_searchFilter
        // must call this method first.
        m_searchFilter = std::make_shared<KRPrintersListMSRFilter>();
        m_searchPrintersList = std::make_shared<KRFilteredObjectsList<GBPrinter::Ptr>>(
            initialPrintersList(), QList<KRFilteredObjectsList<GBPrinter::Ptr>::FilterPtr> { m_searchFilter });
    }
    return m_searchPrintersList;
}

bool KRMSRPrintersListViewController::isLocalSearchSetuped() const
{
    // Also false before searchPrintersList() has first made the filter.
    return m_searchFilter && m_searchFilter->isFilteringServicesFoundWithSearchString();
}

QList<std::shared_ptr<KRTableViewSection>> KRMSRPrintersListViewController::buildSections()
{
    QList<std::shared_ptr<KRTableViewSection>> sections = KRPrintersListViewController::buildSections();
    // When no directories section can be made, the base class's sections are used unchanged.
    auto directories = printLocations().newDirectoriesSection(printersList());
    if (!directories)
        return sections;
    directories->setPrintersManager(printersManager());
    // Iterates by reference, because the assignment below must replace the entry in the list
    // itself. Only the first printers section is swapped; its position among the sections stays
    // the same.
    for (auto &section : sections) {
        if (auto *printers = dynamic_cast<KRPrintersListTableViewSection *>(section.get())) {
            // The replaced section is cut off from the manager and the cell delegate first, so
            // that it stops serving this screen even if something else still holds it.
            printers->setPrintersManager(nullptr);
            if (auto *cells = dynamic_cast<KRPrintersTableViewSection *>(printers))
                cells->setCellDelegate(nullptr);
            section = directories;
            break;
        }
    }
    return sections;
}

platform::ui::ViewController *KRMSRPrintersListViewController::noPrintersViewController()
{
    // Made on first use: the suggestion screen if there is one, else a plain white view, so the
    // result is not null. This controller keeps ownership of the returned pointer.
    if (!m_noPrintersViewController) {
        m_noPrintersViewController = printLocations().newSuggestionViewController();
        if (!m_noPrintersViewController) {
            m_noPrintersViewController = std::make_unique<platform::ui::ViewController>();
            m_noPrintersViewController->view()->setBackgroundColor(Qt::white);
        }
    }
    return m_noPrintersViewController.get();
}

// Activation.

void KRMSRPrintersListViewController::setActive(bool active)
{
    // Repeated calls with the same value stop here, which keeps each delegate registration paired
    // with one removal.
    if (active == isActive())
        return;
    KRPrintersListViewController::setActive(active);
    if (active) {
        KRLocationManager::sharedManager().addDelegate(this);
        // Comes before the search state is read, so that a near search started here shows as
        // running at once, just like one that was already under way.
        startRefreshingIfNeeded();
        const bool searching = printLocations().isSearchingForMSRServices(*printersManager());
        setRefreshing(searching);
        setSearching(searching);
        setupWithActivationStatus();
        // The manager is stored so that deactivation removes the delegate from the very object it
        // was added to, whatever defaultManager() returns by then.
        m_accountManager = KRPrintServicesAccountManagerBinding::defaultManager();
        if (m_accountManager)
            m_accountManager->addDelegate(this);
        m_foregroundConnection = QObject::connect(platform::Application::shared(),
            &platform::Application::willEnterForeground, this, [this] { applicationWillEnterForeground(); });
    } else {
        if (KRLocationManager *locations = KRLocationManager::sharedManagerIfCreated())
            locations->removeDelegate(this);
        // Empties the member before removing the delegate, so the destructor does not remove it a
        // second time.
        if (const auto accounts = std::exchange(m_accountManager, nullptr))
            accounts->removeDelegate(this);
        // Leaving the screen drops the text search with its results and goes back to the list
        // without animation, which also releases the map controller.
        stopSearchStringSearch();
        setMapMode(false, false);
        QObject::disconnect(m_foregroundConnection);
    }
}

// Runs on activation and again when the MSR user changes; both times it leaves the map button
// enabled and the search bar available even with no printers.
void KRMSRPrintersListViewController::setupWithActivationStatus()
{
    if (const auto item = barButtonItem())
        item->setEnabled(true);
    setShowingSearchBarWhenNoPrintersAvailable(true);
}

QString KRMSRPrintersListViewController::searchPlaceholder()
{
    return platform::localizedString(QStringLiteral("cSearchToolTipServiceTab"));
}

std::shared_ptr<platform::ui::BarButtonItem> KRMSRPrintersListViewController::createBarButtonItem()
{
    // The item is shared and can outlive this controller; the guarded pointer turns a late tap
    // into a no-op.
    QPointer<KRMSRPrintersListViewController> guard(this);
    return std::make_shared<platform::ui::BarButtonItem>(platform::NamedImageCache::imageNamed(QStringLiteral("Map")),
        platform::ui::BarButtonItem::Style::Bordered, [guard](platform::ui::BarButtonItem *) {
            if (guard)
                guard->showMapOrList();
        });
}

// Refreshing and searching.

void KRMSRPrintersListViewController::startRefreshingIfNeeded()
{
    GBPrintersManager &manager = *printersManager();
    const std::optional<bool> succeeded = printLocations().MSVNearSearchHasSucceed(manager);
    const platform::ErrorPtr error = printLocations().MSVNearSearchError(manager);
    // An empty optional means no near search has finished. After a success nothing starts; after a
    // failure only NoSearchCriteriaError starts a new one, so other errors are not retried from
    // here.
    if (!succeeded || (!*succeeded && error && error->code() == KRPrintLocationServices::NoSearchCriteriaError))
        startRefreshing();
}

bool KRMSRPrintersListViewController::startRefreshing()
{
    GBPrintersManager &manager = *printersManager();
    if (printLocations().isSearchingForMSRServices(manager))
        return false;
    return printLocations().searchForNearMSRServices(manager);
}

bool KRMSRPrintersListViewController::startSearching()
{
    // This false leaves the running search and its state alone, whereas the one below also ends
    // the search on screen.
    if (printLocations().isSearchingForMSRServices(*printersManager()))
        return false;
    // A search that could not start ends at once, having found nothing.
    if (!setupServerSearch()) {
        searchDidFinishSuccessfully(false);
        return false;
    }
    return true;
}

void KRMSRPrintersListViewController::setupLocalSearch()
{
    // Called for its side effect: it creates m_searchFilter, which the next line dereferences.
    searchPrintersList();
    if (m_searchFilter->isFilteringServicesFoundWithSearchString())
        return;
    // Hides the text search results before the refresh, so the list is rebuilt without them; then
    // the search itself is stopped and its results removed. If the filter is already on, the early
    // return above skips all of this.
    m_searchFilter->setFilteringServicesFoundWithSearchString(true);
    if (m_mapViewController)
        m_mapViewController->setTrackingUserLocation(true);
    searchPrintersList()->refresh();
    stopSearchStringSearch();
}

bool KRMSRPrintersListViewController::setupServerSearch()
{
    // Makes sure the filter exists, then turns it off if needed, so that locations found by the
    // server can appear in the list as they arrive.
    searchPrintersList();
    if (m_searchFilter->isFilteringServicesFoundWithSearchString()) {
        m_searchFilter->setFilteringServicesFoundWithSearchString(false);
        if (m_mapViewController)
            m_mapViewController->setTrackingUserLocation(false);
        searchPrintersList()->refresh();
    }
    GBPrintersManager &manager = *printersManager();
    // Ends a previous text search before the next one starts. Unlike stopSearchStringSearch(),
    // this leaves the results already found in place.
    printLocations().stopSearchingForMSRServicesWithSearchString(manager);
    MPNetworkTasksManager::sharedInternetTasksManager().setForceConnectionRequired(true);
    return printLocations().searchForMSRServicesWithSearchString(manager, searchString(), true);
}

void KRMSRPrintersListViewController::stopSearchStringSearch()
{
    GBPrintersManager &manager = *printersManager();
    // Stops before removing; in the other order the running search could still add results after
    // the removal.
    printLocations().stopSearchingForMSRServicesWithSearchString(manager);
    printLocations().removeMSRServicesFoundWithSearchString(manager);
}

void KRMSRPrintersListViewController::willShowSearchViewController()
{
    KRPrintersListViewController::willShowSearchViewController();
    // The search screen opens in local mode, whatever mode it was last closed in.
    setupLocalSearch();
}

void KRMSRPrintersListViewController::didHideSearchViewController()
{
    KRPrintersListViewController::didHideSearchViewController();
    // Removes the server's results but leaves the filter's mode as it is; the next
    // willShowSearchViewController() sets it back to local.
    stopSearchStringSearch();
}

void KRMSRPrintersListViewController::searchStringDidChange(const QString &string)
{
    // Clearing the text returns to the local search and drops the server's results. Other edits
    // change nothing here; the server is asked through startSearching().
    if (string.isEmpty())
        setupLocalSearch();
}

void KRMSRPrintersListViewController::searchViewControllerDidSearch(KRSearchViewController *controller)
{
    KRPrintersListViewController::searchViewControllerDidSearch(controller);
    KRGATracker::trackEventWithCategory(
        QStringLiteral("Printers"), QStringLiteral("Service"), QStringLiteral("Search"), 0);
}

void KRMSRPrintersListViewController::searchViewControllerDidRefresh(KRSearchViewController *controller)
{
    KRPrintersListViewController::searchViewControllerDidRefresh(controller);
    KRGATracker::trackEventWithCategory(
        QStringLiteral("Printers"), QStringLiteral("Service"), QStringLiteral("Continue on the server"), 0);
}

// The print-location searches.

void KRMSRPrintersListViewController::printersManagerDidStartSearchingForMSRServices(GBPrintersManager *)
{
    setRefreshing(true);
    setSearching(true);
}

void KRMSRPrintersListViewController::printersManagerDidStopSearchingForMSRServices(GBPrintersManager *)
{
    GBPrintersManager &manager = *printersManager();
    refreshDidFinish();
    // Finding nothing counts as a failure only for a text search: with "library" as the search
    // string and no results this passes false, with an empty string it passes true.
    searchDidFinishSuccessfully(
        !printLocations().foundMSRPrinters(manager).isEmpty() || printLocations().MSRSearchString(manager).isEmpty());
}

void KRMSRPrintersListViewController::printersManagerFailedToSearchForMSRServicesWithError(
    GBPrintersManager *, const platform::ErrorPtr &)
{
    refreshDidFinish();
    // An error with an empty search string belongs to no text search, so it is not reported as a
    // failed one.
    searchDidFinishSuccessfully(printLocations().MSRSearchString(*printersManager()).isEmpty());
}

void KRMSRPrintersListViewController::locationManagerDidUpdateLocation(
    KRLocationManager *, const platform::LocationPtr &location)
{
    if (!location)
        return;
    // Location updates restart the near search only if the last one had nothing to search near;
    // otherwise every update could set off another search.
    const platform::ErrorPtr error = printLocations().MSVNearSearchError(*printersManager());
    if (error && error->domain() == KRPrintLocationServices::ErrorDomain
        && error->code() == KRPrintLocationServices::NoSearchCriteriaError)
        startRefreshingIfNeeded();
}

void KRMSRPrintersListViewController::applicationWillEnterForeground()
{
    startRefreshingIfNeeded();
}

void KRMSRPrintersListViewController::printServicesAccountManagerDidChangeMSRUser(
    KRPrintServicesAccountManagerBinding *)
{
    setupWithActivationStatus();
}

// Table and map.

void KRMSRPrintersListViewController::tableViewSectionNeedsReload(KRTableViewSection *)
{
    if (printersTableView())
        printersTableView()->reloadData();
}

void KRMSRPrintersListViewController::didSelectRowAtIndexPath(
    platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath)
{
    // Deselects first, so the highlight also goes away for rows that the checks below reject.
    tableView->deselectRowAtIndexPath(indexPath, true);
    const auto &all = sections();
    if (indexPath.section < 0 || indexPath.section >= all.size() || all[indexPath.section].get() != printersSection())
        return;
    const auto list = printersList();
    // One snapshot serves both the range check and the lookup, so the row checked is the row used.
    const QList<GBPrinter::Ptr> objects = list->objects();
    if (indexPath.row < 0 || indexPath.row >= objects.size())
        return;
    // A row can stand for a whole directory, so it is expanded into its printers before one is
    // chosen.
    const QList<GBPrinter::Ptr> printers = printLocations().directoryPrinters(list.get(), objects.at(indexPath.row));
    const GBPrinter::Ptr current = printersManager()->currentPrinter();
    const bool holdsCurrent = current
        && std::any_of(printers.begin(), printers.end(),
            [&](const GBPrinter::Ptr &printer) { return printer && printer->isEqual(*current); });
    // Keeps the current printer if the directory holds it. For printers A, B and C, a current B
    // stays; a current printer from elsewhere is replaced by A.
    if (!holdsCurrent && !printers.isEmpty() && printers.first())
        printersManager()->setCurrentPrinter(printers.first());
}

void KRMSRPrintersListViewController::printersListMapViewControllerDidSelectPrinter(
    KRPrintersListMapViewController *, const GBPrinter::Ptr &printer)
{
    if (printer)
        printersManager()->setCurrentPrinter(printer);
}

void KRMSRPrintersListViewController::showMapOrList()
{
    setMapMode(!m_mapMode, true);
}

void KRMSRPrintersListViewController::setMapMode(bool mapMode, bool animated)
{
    if (mapMode == m_mapMode)
        return;
    m_mapMode = mapMode;
    platform::ui::View *holder = holderView();
    // Captures the mode and holder by value, so the closure does not depend on this call's locals
    // when the transition runs it.
    auto changes = [this, mapMode, holder] {
        if (mapMode) {
            const bool searchVisible = isSearchViewControllerVisible();
            std::shared_ptr<PrintersList> list = mapPrintersList();
            // Over the search screen, the map takes over the search results and the keyboard is
            // dismissed; otherwise it shows the near locations.
            if (searchVisible) {
                KRPrintersListSearchViewController *search = searchViewController();
                search->searchBar()->resignFirstResponder();
                list = search->searchPrintersList();
            }
            m_mapViewController = std::make_unique<KRPrintersListMapViewController>(list);
            m_mapViewController->setDelegate(this);
            // Follows the user for near locations and local searches, but not while server results
            // are shown.
            m_mapViewController->setTrackingUserLocation(!searchVisible || isLocalSearchSetuped());
            if (printersTableView())
                printersTableView()->setHidden(true);
            m_mapViewController->presentInView(holder);
        } else {
            if (printersTableView())
                printersTableView()->setHidden(false);
            // The member is null before teardown begins, and the delegate is cleared before the
            // view goes, so the closing map can no longer call back. The map is destroyed at the
            // end of this block.
            if (const auto map = std::exchange(m_mapViewController, nullptr)) {
                map->setDelegate(nullptr);
                map->removeFromView();
            }
        }
    };
    if (animated) {
        platform::ui::Transition::flip(holder, FlipDuration,
            mapMode ? platform::ui::Transition::Kind::FlipFromLeft : platform::ui::Transition::Kind::FlipFromRight,
            changes);
    } else {
        changes();
    }
    if (const auto item = barButtonItem()) {
        // The button shows the mode it leads to: "List" while the map is up, "Map" while the list
        // is.
        const QImage image
            = platform::NamedImageCache::imageNamed(mapMode ? QStringLiteral("List") : QStringLiteral("Map"));
        // The application's own items draw their image on a button of their own.
        if (auto *own = qobject_cast<KRBarButtonItem *>(item.get()))
            own->setImage(image);
        else
            item->setImage(image);
    }
}

// Coach marks.

QList<std::shared_ptr<KRCoachMarkHint>> KRMSRPrintersListViewController::coachMarkHints()
{
    // Without an owner the hint is built with no bar to point at.
    platform::ui::NavigationBar *bar = owner() ? owner()->navigationBar() : nullptr;
    auto map = KRCoachMarkHintTextBubble::coachmarkHintWithText(
        { platform::localizedString(QStringLiteral("cViewMap")) }, bar);
    map->setTextOffset(QPointF(-40, 0));
    map->setTextAnchorPoint(QPointF(1, 0));
    map->setPreferredWidth(220);
    map->setRelatedViewAnchorPoint(QPointF(0.9, 0.5));
    map->setTailOffset(7);
    return { map };
}

void KRMSRPrintersListViewController::willShowCoachMark()
{
    KRGATracker::trackScreen(QStringLiteral("/printers/service/coachmark"));
}

// Phone.

void KRiPhoneMSRPrintersListViewController::viewDidAppear(bool animated)
{
    KRMSRPrintersListViewController::viewDidAppear(animated);
    // The number reported counts rows of the grouped list, so a directory with several printers
    // adds one.
    KRGATracker::trackScreen(
        QStringLiteral("/printers/service?number-of-printers=%1").arg(qulonglong(printersList()->objects().size())));
}

void KRiPhoneMSRPrintersListViewController::trackSearch()
{
    KRGATracker::trackScreen(QStringLiteral("/printers/service/search?q=%1&cat=service").arg(searchString()));
}

void KRiPhoneMSRPrintersListViewController::searchViewControllerDidSearch(KRSearchViewController *controller)
{
    KRMSRPrintersListViewController::searchViewControllerDidSearch(controller);
    trackSearch();
}

void KRiPhoneMSRPrintersListViewController::printersListSearchViewControllerDidSelectPrinter(
    KRPrintersListSearchViewController *controller, const GBPrinter::Ptr &printer)
{
    KRMSRPrintersListViewController::printersListSearchViewControllerDidSelectPrinter(controller, printer);
    // Choosing a search result is reported as a search too, in addition to the report made when
    // the search was submitted.
    trackSearch();
}
