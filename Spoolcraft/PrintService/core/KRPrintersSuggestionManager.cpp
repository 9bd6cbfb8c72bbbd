/*
 * Runs a timed search for a printer to suggest, as a state machine moved on by scheduled steps and
 * by the printers manager's callbacks. Each check builds a fresh filtered list, takes its first
 * entry and passes it to suggestPrinter, which tells the delegate and stops the run. Steps of an
 * earlier phase are not cancelled when the next one begins, so m_state is checked before a phase
 * hands over. The steps capture a raw this, so stopAndNotify must cancel them before the object
 * goes.
 */
#include "KRPrintersSuggestionManager.h"

#include "KRFavoritesPrinterManager.h"
#include "KRFavoritesPrinterManagerPrintersList.h"
#include "KRPrintersListFilter.h"
#include "KRSmartPrintersListComparator.h"

#include "foundation/KRFilteredObjectsList.h"
#include "foundation/KRSortedObjectsList.h"

#include <mutex>

using namespace std::chrono_literals;

namespace {

using FilteredList = KRFilteredObjectsList<GBPrinter::Ptr>;
using SortedList = KRSortedObjectsList<GBPrinter::Ptr>;

struct Registry
{
    std::mutex mutex;
    KRPrintersSuggestionManager::ComparatorFactory msvComparator;
};

Registry &suggestionRegistry()
{
    static Registry instance;
    return instance;
}

// The initialiser runs at load time and registers the factory, so the printers manager can make
// this class without naming it. The value itself carries no information.
const bool registeredKRPrintersSuggestionManager = [] {
    GBPrintersManager::setSuggestionManagerFactory(
        [](GBPrintersManager *manager) { return std::make_shared<KRPrintersSuggestionManager>(manager); });
    return true;
}();

} // namespace

void KRPrintersSuggestionManager::setMSVPrintersListComparatorFactory(ComparatorFactory factory)
{
    std::lock_guard lock(suggestionRegistry().mutex);
    suggestionRegistry().msvComparator = std::move(factory);
}

KRPrintersSuggestionManager::KRPrintersSuggestionManager(
    GBPrintersManager *printersManager, KRFavoritesPrinterManager *favoritesPrintersManager)
    : m_printersManager(printersManager)
    , m_favoritesPrintersManager(favoritesPrintersManager)
    , m_usesSharedFavorites(!favoritesPrintersManager)
{
    Q_UNUSED(registeredKRPrintersSuggestionManager);
    if (m_printersManager)
        m_printersManager->addDelegate(this);
}

KRPrintersSuggestionManager::~KRPrintersSuggestionManager()
{
    invalidate();
}

void KRPrintersSuggestionManager::invalidate()
{
    // Steps are cancelled first, since they call this object, and the delegate is removed while
    // the manager pointer is still set. A second call finds nothing to do.
    stopAndNotify(false);
    if (m_printersManager)
        m_printersManager->removeDelegate(this);
    m_printersManager = nullptr;
    m_favoritesPrintersManager = nullptr;
    // Without this, favoritesPrintersManager would look the shared manager up again after
    // invalidation.
    m_usesSharedFavorites = false;
}

KRFavoritesPrinterManager *KRPrintersSuggestionManager::favoritesPrintersManager() const
{
    if (!m_favoritesPrintersManager && m_usesSharedFavorites)
        m_favoritesPrintersManager = &KRFavoritesPrinterManager::sharedFavoritesPrinterManager();
    return m_favoritesPrintersManager;
}

// Candidate lists

KRPrintersListPtr KRPrintersSuggestionManager::favoritesPrintersList() const
{
    auto source = std::make_shared<KRFavoritesPrinterManagerPrintersList>(favoritesPrintersManager());
    auto ready = std::make_shared<FilteredList>(
        source, QList<FilteredList::FilterPtr> { KRPrintersListFilter::readinessFilter() });
    return std::make_shared<SortedList>(ready,
        QList<SortedList::ComparatorPtr> {
            std::make_shared<KRSmartPrintersListComparator>(favoritesPrintersManager()) });
}

KRPrintersListPtr KRPrintersSuggestionManager::WiFiPrintersList() const
{
    auto source = std::make_shared<KRPrintersManagerPrintersList>(m_printersManager);
    auto wifi = std::make_shared<KRPrintersListAllFilter>();
    wifi->setShowingCloudPrinters(false);
    auto ready = std::make_shared<FilteredList>(
        source, QList<FilteredList::FilterPtr> { wifi, KRPrintersListFilter::readinessFilter() });
    return std::make_shared<SortedList>(
        ready, QList<SortedList::ComparatorPtr> { KRPrintersListComparator::readinessComparator() });
}

KRPrintersListPtr KRPrintersSuggestionManager::cloudPrintersList() const
{
    auto source = std::make_shared<KRPrintersManagerPrintersList>(m_printersManager);
    auto cloud = std::make_shared<KRPrintersListAllFilter>();
    cloud->setShowingWiFiPrinters(false);
    return std::make_shared<FilteredList>(
        source, QList<FilteredList::FilterPtr> { cloud, KRPrintersListFilter::readinessFilter() });
}

KRPrintersListPtr KRPrintersSuggestionManager::MSVPrintersList() const
{
    auto source = std::make_shared<KRPrintersManagerPrintersList>(m_printersManager);
    auto locations = std::make_shared<KRPrintersListMSRFilter>();
    locations->setFilteringServicesFoundWithSearchString(true);
    // Unlike the other candidate lists, this one has no readiness filter.
    auto filtered = std::make_shared<FilteredList>(source, QList<FilteredList::FilterPtr> { locations });
    ComparatorFactory factory;
    {
        // Only the copy is made under the lock; the factory runs outside it, so it may itself call
        // the setter without deadlock.
        std::lock_guard lock(suggestionRegistry().mutex);
        factory = suggestionRegistry().msvComparator;
    }
    const auto comparator = factory ? factory() : nullptr;
    if (!comparator)
        return filtered;
    return std::make_shared<SortedList>(filtered, QList<SortedList::ComparatorPtr> { comparator });
}

GBPrinter::Ptr KRPrintersSuggestionManager::suggestPrinterFromPrintersList(const KRPrintersListPtr &list)
{
    if (!list || list->objects().isEmpty())
        return nullptr;
    list->refresh();
    const QList<GBPrinter::Ptr> printers = list->objects();
    return printers.isEmpty() ? nullptr : printers.first();
}

void KRPrintersSuggestionManager::suggestPrinter(const GBPrinter::Ptr &printer)
{
    // Callers may pass a lookup's result straight in: a null changes nothing and the run goes on.
    if (!printer)
        return;
    // The delegate is told while the run is still started. If it ends the run itself, the stop
    // below does nothing.
    if (m_delegate)
        m_delegate->printersSuggestionManagerSuggestsPrinter(this, printer);
    stop();
}

// Phases

void KRPrintersSuggestionManager::start()
{
    if (m_started || !isValid())
        return;
    m_started = true;
    if (m_delegate)
        m_delegate->printersSuggestionManagerDidStart(this);
    if (favoritesPrintersManager() && !favoritesPrintersManager()->printers().isEmpty())
        discoveryPrefered();
    else
        discoveryWiFi();
}

void KRPrintersSuggestionManager::after(std::chrono::milliseconds delay, void (KRPrintersSuggestionManager::*step)())
{
    // The id is kept so that stopping can cancel the step; ids of steps already run stay in the
    // list until then.
    m_pendingSteps.append(platform::Scheduler::current().schedule(delay, nullptr, [this, step] { (this->*step)(); }));
}

void KRPrintersSuggestionManager::cancelPendingSteps()
{
    for (const auto id : std::as_const(m_pendingSteps))
        platform::Scheduler::current().cancel(id);
    m_pendingSteps.clear();
}

void KRPrintersSuggestionManager::discoveryPrefered()
{
    m_state = StatePrefered;
    after(5s, &KRPrintersSuggestionManager::finishPreferedDiscovery);
}

void KRPrintersSuggestionManager::finishPreferedDiscovery()
{
    const GBPrinter::Ptr printer = suggestPrinterFromPrintersList(favoritesPrintersList());
    suggestPrinter(printer);
    // This can run twice in one search. If favourites resolve at 2 s without a result, Wi-Fi
    // discovery starts then, and the 5 s step still fires; the state check keeps it from starting
    // Wi-Fi discovery again.
    if (!printer && m_state == StatePrefered)
        discoveryWiFi();
}

void KRPrintersSuggestionManager::discoveryWiFi()
{
    m_state = StateWiFi;
    // All three delays count from now: after a favourites phase of 5 s, the checks fall at 8, 10
    // and 13 s of the run.
    after(3s, &KRPrintersSuggestionManager::discoveryWiFiCheckpoint);
    after(5s, &KRPrintersSuggestionManager::discoveryWiFiCheckpoint);
    after(8s, &KRPrintersSuggestionManager::finishWiFiDiscovery);
}

void KRPrintersSuggestionManager::discoveryWiFiCheckpoint()
{
    suggestPrinter(suggestPrinterFromPrintersList(WiFiPrintersList()));
}

void KRPrintersSuggestionManager::finishWiFiDiscovery()
{
    const GBPrinter::Ptr printer = suggestPrinterFromPrintersList(WiFiPrintersList());
    suggestPrinter(printer);
    // A Wi-Fi printer that appears in the remote phase also leads here; the state check then
    // prevents a second remote round.
    if (!printer && m_state == StateWiFi)
        discoveryRemote();
}

void KRPrintersSuggestionManager::discoveryRemote()
{
    m_state = StateRemote;
    GBPrinter::Ptr printer = suggestPrinterFromPrintersList(cloudPrintersList());
    if (!printer)
        printer = suggestPrinterFromPrintersList(MSVPrintersList());
    if (printer) {
        suggestPrinter(printer);
        return;
    }
    // The near search has already succeeded and still gave no printer, so there is nothing to wait
    // for. A missing result counts as no success.
    if (GBPrintersManagerMSRAdditions::MSVNearSearchHasSucceed(*m_printersManager).value_or(false)) {
        stop();
        return;
    }
    // No timer limits this wait. The run stays in StateRemote until a callback ends it, such as
    // the end of the search, a new Wi-Fi printer or the user's choice.
    if (GBPrintersManagerMSRAdditions::isSearchingForNearMSRServices(*m_printersManager))
        return;
    // Without a search to wait for, it has ended already: the run stops and says so.
    if (!GBPrintersManagerMSRAdditions::searchForNearMSRServices(*m_printersManager))
        finishMSVDiscovery();
}

// Finding nothing leaves the run going, as the location search may still succeed;
// finishMSVDiscovery stops it instead.
void KRPrintersSuggestionManager::finishCloudDiscovery()
{
    suggestPrinter(suggestPrinterFromPrintersList(cloudPrintersList()));
}

void KRPrintersSuggestionManager::finishMSVDiscovery()
{
    // discoveryRemote also calls this; if a failure callback has already stopped the run by then,
    // the state is idle and nothing is done twice.
    if (m_state != StateRemote)
        return;
    const GBPrinter::Ptr printer = suggestPrinterFromPrintersList(MSVPrintersList());
    if (printer)
        suggestPrinter(printer);
    else
        stop();
}

void KRPrintersSuggestionManager::stopAndNotify(bool notify)
{
    if (!m_started)
        return;
    cancelPendingSteps();
    // Cleared before the delegate is told, so the delegate may call start from its callback, and a
    // repeated stop does not notify again.
    m_started = false;
    m_state = StateIdle;
    if (notify && m_delegate)
        m_delegate->printersSuggestionManagerDidStop(this);
}

// Printers manager

void KRPrintersSuggestionManager::printersManagerDidStart(GBPrintersManager *manager)
{
    // A printer that is current for another reason does not prevent a run.
    if (manager && manager->currentPrinter() && manager->currentPrinterReason() == GBPrintersManager::ReasonUser)
        return;
    start();
}

void KRPrintersSuggestionManager::printersManagerDidStop(GBPrintersManager *)
{
    stop();
}

void KRPrintersSuggestionManager::printersManagerCurrentPrinterDidChange(
    GBPrintersManager *, const GBPrinter::Ptr &, const GBPrinter::Ptr &, qint32 reason)
{
    if (reason == GBPrintersManager::ReasonUser)
        stop();
}

void KRPrintersSuggestionManager::printersManagerPrinterAvailabilityDidChange(
    GBPrintersManager *, const GBPrinter::Ptr &printer, qint32)
{
    if (!m_started || m_state != StateRemote || !printer)
        return;
    // The arrival only triggers the check: the printer suggested is the first in the sorted Wi-Fi
    // list, which may be another one.
    if (printer->isAvailable() && GBPrinterKinds::isWiFiPrinter(*printer))
        finishWiFiDiscovery();
}

void KRPrintersSuggestionManager::printersManagerDidFinishResolvingFavoriteServices(GBPrintersManager *)
{
    if (!m_started)
        return;
    if (m_state == StatePrefered) {
        const QList<GBPrinter::Ptr> favorites
            = favoritesPrintersManager() ? favoritesPrintersManager()->printers() : QList<GBPrinter::Ptr>();
        // Only Wi-Fi favourites hold up the early finish. With Wi-Fi printer A available, Wi-Fi
        // printer B not, and a cloud printer C, the phase waits on because of B alone, at the
        // latest until its 5 s step.
        const bool allReached = std::all_of(favorites.cbegin(), favorites.cend(),
            [](const GBPrinter::Ptr &p) { return !GBPrinterKinds::isWiFiPrinter(*p) || p->isAvailable(); });
        if (!allReached)
            return;
    }
    // In a later phase this only gives the favourites one more check.
    finishPreferedDiscovery();
}

void KRPrintersSuggestionManager::printersManagerDidStopSearchingForWhitelistedOrvioers(GBPrintersManager *)
{
    if (m_started && m_state == StateRemote)
        finishCloudDiscovery();
}

void KRPrintersSuggestionManager::printersManagerDidStopSearchingForMSRServices(GBPrintersManager *)
{
    if (m_started && m_state == StateRemote)
        finishMSVDiscovery();
}

void KRPrintersSuggestionManager::printersManagerFailedToSearchForMSRServicesWithError(
    GBPrintersManager *, const platform::ErrorPtr &)
{
    // A failed search is treated as finished, so locations already known are still considered.
    if (m_started && m_state == StateRemote)
        finishMSVDiscovery();
}
