/*
 * Shows a filtered and sorted view of the initial printers list and ties the refreshing state to
 * two of the printers manager's searches. startRefreshing sets the manager's work going, the start
 * callbacks switch refreshing on, and the stop callbacks go through finishRefreshingIfIdle, which
 * ends it once both searches are idle. The add button calls the virtual addPrinter, so the base
 * list asks its owner for the screen, while the tablet subclass presents one from the screen
 * factories and also tracks searches.
 */
#include "KRAllPrintersListViewController.h"
#include "KRAllPrintersListSearchViewController.h"
#include "KRPrintersListScreenFactories.h"
#include "KRPrintersListSearchBar.h"

#include "Sources/ui/ApplicationAdditions.h"
#include "Sources/ui/KRCoachMarkHintTextBubble.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/ViewControllerUIAdditions.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/ui/NavigationBar.h"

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

KRAllPrintersListViewController::KRAllPrintersListViewController(GBPrintersManager *printersManager)
    : KRPrintersListViewController(printersManager)
{
    setTitle(platform::localizedString(QStringLiteral("cAll")));
    setSearchingSupported(true);
}

KRAllPrintersListViewController::~KRAllPrintersListViewController() = default;

// Chains two lists: the filter works on the initial list, and the sorted list on the filter's
// result. The comparators apply in order, readiness first, so of two printers equally ready the
// one earlier in the filtered list comes first.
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

// Built on first use and then kept, so every caller gets the same list object.
std::shared_ptr<KRPrintersListViewController::PrintersList> KRAllPrintersListViewController::printersList()
{
    if (!m_printersList)
        m_printersList = makeAllPrintersList();
    return m_printersList;
}

// A second list of the same make, kept apart from the one printersList returns, so the search
// screen works on an object of its own.
std::shared_ptr<KRPrintersListViewController::PrintersList> KRAllPrintersListViewController::searchPrintersList()
{
    if (!m_searchPrintersList)
        m_searchPrintersList = makeAllPrintersList();
    return m_searchPrintersList;
}

std::unique_ptr<KRPrintersListSearchViewController> KRAllPrintersListViewController::newSearchController()
{
    return std::make_unique<KRAllPrintersListSearchViewController>(searchPrintersList(), printersManager());
}

QString KRAllPrintersListViewController::searchPlaceholder()
{
    return platform::localizedString(QStringLiteral("cSearchTooltipPreferredAllTab"));
}

platform::ui::ViewController *KRAllPrintersListViewController::noPrintersViewController()
{
    // Kept only once a factory has made it. While the factory is empty the result is null, and the
    // next call tries again.
    if (!m_noPrintersViewController) {
        if (const auto &make = KRPrintersListScreenFactories::shared().makeNoPrintersGuidance)
            m_noPrintersViewController = make();
    }
    return m_noPrintersViewController.get();
}

// Makes two hints, in this order: adding printers, tied to the navigation bar, and removing one by
// a swipe, tied to the printers table.
QList<std::shared_ptr<KRCoachMarkHint>> KRAllPrintersListViewController::coachMarkHints()
{
    QList<std::shared_ptr<KRCoachMarkHint>> hints;
    // Without an owner there is no bar, and the first hint is made with a null view.
    platform::ui::NavigationBar *bar = owner() ? owner()->navigationBar() : nullptr;
    auto add = KRCoachMarkHintTextBubble::coachmarkHintWithText(
        { platform::localizedString(QStringLiteral("cAddPrinters")) }, bar);
    add->setTextOffset(QPointF(-40, 0));
    add->setTextAnchorPoint(QPointF(1, 0));
    add->setPreferredWidth(220);
    add->setRelatedViewAnchorPoint(QPointF(0.9, 0.5));
    add->setTailOffset(7);
    hints << add;
    auto swipe = KRCoachMarkHintTextBubble::coachmarkHintWithText(
        { platform::localizedString(QStringLiteral("cSwipeLeftToRemove")) }, printersTableView());
    swipe->setTextOffset(QPointF(0, -24));
    swipe->setTextAnchorPoint(QPointF(0.5, 0));
    swipe->setPreferredWidth(240);
    swipe->setRelatedViewAnchorPoint(QPointF(0.5, 0.72));
    hints << swipe;
    return hints;
}

void KRAllPrintersListViewController::willShowCoachMark()
{
    KRGATracker::trackScreen(QStringLiteral("/printers/coachmark"));
}

void KRAllPrintersListViewController::viewDidLoad()
{
    KRPrintersListViewController::viewDidLoad();
    if (auto *bar = qobject_cast<KRPrintersListSearchBar *>(searchBar()))
        bar->setShouldShowTopSeparator(false);
}

void KRAllPrintersListViewController::setActive(bool active)
{
    // Setting the same state again must not reset the refreshing and searching states below.
    if (active == isActive())
        return;
    KRPrintersListViewController::setActive(active);
    if (active) {
        const GBPrintersManager &manager = *printersManager();
        // Reads both searches directly, since one may have started or ended before the list became
        // active. One running search is enough to show refreshing.
        setRefreshing(GBPrintersManagerCPAdditions::isSearchingForWhitelistedOrvioers(manager)
            || GBPrintersManagerLocalAdditions::isResolvingLocalPrintServices(manager));
        setSearching(false);
    }
}

// Starts three kinds of work. Only the first two count for the end of refreshing; the resolving of
// favourites is not asked about in finishRefreshingIfIdle.
bool KRAllPrintersListViewController::startRefreshing()
{
    const GBPrintersManager &manager = *printersManager();
    GBPrintersManagerCPAdditions::searchForWhitelistedOrvioers(manager);
    GBPrintersManagerLocalAdditions::refreshLocalPrinters(manager);
    GBPrintersManagerFavoritesAdditions::resolveFavoriteServices(manager);
    return true;
}

// Called from both stop callbacks, so the search that ends last ends the refreshing. If the cloud
// search stops while local services are still resolving, nothing happens until that callback comes
// too. The manager must have updated its state before calling back, or the finished search would
// still count as running.
void KRAllPrintersListViewController::finishRefreshingIfIdle()
{
    const GBPrintersManager &manager = *printersManager();
    if (!GBPrintersManagerCPAdditions::isSearchingForWhitelistedOrvioers(manager)
        && !GBPrintersManagerLocalAdditions::isResolvingLocalPrintServices(manager))
        refreshDidFinish();
}

void KRAllPrintersListViewController::printersManagerDidStartSearchingForWhitelistedOrvioers(GBPrintersManager *)
{
    // Comes also for searches this list did not start itself, so refreshing follows the manager
    // and not just startRefreshing.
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
    // The button is shared and may outlive this controller; the guarded pointer then turns a press
    // into nothing.
    QPointer<KRAllPrintersListViewController> guard(this);
    return std::make_shared<platform::ui::BarButtonItem>(platform::NamedImageCache::imageNamed(QStringLiteral("Add")),
        platform::ui::BarButtonItem::Style::Bordered, [guard](platform::ui::BarButtonItem *) {
            if (guard)
                guard->addPrinter();
        });
}

void KRAllPrintersListViewController::addPrinter()
{
    // Without an owner there is nobody to show the screen, and the press has no effect.
    if (owner())
        owner()->showAddPrinterController();
}

// Tablet.

void KRiPadAllPrintersListViewController::addPrinter()
{
    KRGATracker::trackScreen(QStringLiteral("/printers/add"));
    const auto &make = KRPrintersListScreenFactories::shared().makeAddPrinterController;
    // An unfilled factory gives a null screen. That, or no top controller to present from, ends
    // the method before anything is presented.
    const auto addPrinter = make ? make() : nullptr;
    platform::ui::ViewController *top = ApplicationAdditions::topViewController();
    if (!addPrinter || !top)
        return;
    // The screen gets a navigation controller of its own, since it is presented over the top
    // screen and not pushed by the owner.
    auto navigation = std::make_shared<KRNavigationController>(addPrinter);
    navigation->setModalPresentationStyle(platform::ui::ViewController::ModalPresentationStyle::FormSheet);
    top->presentViewController(navigation, true);
    // Switches to the other of the two sheet styles when the check asks for it. The style was set
    // to FormSheet above, so unless presenting changed it, the result is PageSheet.
    if (ViewControllerUIAdditions::shouldChangeModalPresentationStyleAfterPresentingController(top, navigation.get())) {
        navigation->setModalPresentationStyle(
            navigation->modalPresentationStyle() == platform::ui::ViewController::ModalPresentationStyle::FormSheet
                ? platform::ui::ViewController::ModalPresentationStyle::PageSheet
                : platform::ui::ViewController::ModalPresentationStyle::FormSheet);
    }
}

// Puts the current search text into the tracked name: searching for laser gives
// /printers/search?q=laser&cat=printers.
void KRiPadAllPrintersListViewController::trackSearch()
{
    KRGATracker::trackScreen(QStringLiteral("/printers/search?q=%1&cat=printers").arg(searchString()));
}

void KRiPadAllPrintersListViewController::searchViewControllerDidSearch(KRSearchViewController *controller)
{
    // The base class handles the search first; the text is read for tracking only afterwards. The
    // two overrides below keep the same order.
    KRAllPrintersListViewController::searchViewControllerDidSearch(controller);
    trackSearch();
}

void KRiPadAllPrintersListViewController::searchViewControllerDidRefresh(KRSearchViewController *controller)
{
    KRAllPrintersListViewController::searchViewControllerDidRefresh(controller);
    trackSearch();
}

void KRiPadAllPrintersListViewController::printersListSearchViewControllerDidSelectPrinter(
    KRPrintersListSearchViewController *controller, const GBPrinter::Ptr &printer)
{
    // Picking a match counts as a search as well, so a user who never presses the search button is
    // still tracked.
    KRAllPrintersListViewController::printersListSearchViewControllerDidSelectPrinter(controller, printer);
    trackSearch();
}
