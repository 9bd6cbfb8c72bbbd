/*
 * Registers the near and search-string handlers during static initialisation, and turns a
 * browser's search events into values on the printers manager and calls to those of its delegates
 * that listen for them. A failure is first moved to the main thread, then enters at the virtual
 * handleDidFailWithError. The derived handlers store their own finding and then call the base
 * method, which stores the general error and tells the listeners. Start and stop run in the same
 * order, so listeners are called after the more specific values are set.
 */
#include "KRMSRPrintersManagerBrowsingHandler.h"

#include "GBPrintersManagerMSRSearch.h"

namespace {

// Wraps a handler type as a name, a test and a factory. The lambda captures nothing but fixes
// Handler at compile time, so the registry can create the right type without knowing it.
template <class Handler> KRPrintersManagerBrowsingHandler::HandlerClass MSRHandlerClass(const QString &name)
{
    return { name, &Handler::canHandleDelegateMethodsFromServiceBrowser,
        [](KRPrintersManagerBrowsingInfo *info,
            const KRPrintersManagerBrowsingHandler::BrowserPtr &browser) -> KRPrintersManagerBrowsingHandler::Ptr {
            return KRPrintersManagerBrowsingHandler::create<Handler>(info, browser);
        } };
}

// The constant exists for the side effect of its initialiser, which registers both classes once
// when this translation unit is initialised. The shared base class is not registered itself.
const bool registeredKRMSRBrowsingHandlers = [] {
    KRPrintersManagerBrowsingHandler::registerBrowsingHandlerClass(
        MSRHandlerClass<KRMSRNearPrintersManagerBrowsingHandler>(
            QStringLiteral("KRMSRNearPrintersManagerBrowsingHandler")));
    KRPrintersManagerBrowsingHandler::registerBrowsingHandlerClass(
        MSRHandlerClass<KRMSRSearchStringPrintersManagerBrowsingHandler>(
            QStringLiteral("KRMSRSearchStringPrintersManagerBrowsingHandler")));
    return true;
}();

template <class Call> void tellMSRListeners(GBPrintersManager *manager, Call call)
{
    if (!manager)
        return;
    // Delegates that do not implement the addition are skipped: the cast yields null for them.
    for (auto *delegate : manager->delegates())
        if (auto *listener = dynamic_cast<KRPrintersManagerDelegateMSRAddition *>(delegate))
            call(listener);
}

} // namespace

KRMSRPrintersManagerBrowsingHandler::~KRMSRPrintersManagerBrowsingHandler()
{
    Q_UNUSED(registeredKRMSRBrowsingHandlers);
    if (m_networkTaskDelegate)
        MPNetworkTasksManager::sharedInternetTasksManager().removeNetworkTask(this);
}

void KRMSRPrintersManagerBrowsingHandler::handleWillSearch()
{
    // Set before the task is added, so hasNetworkActivity() already answers true if it is asked
    // during registration.
    m_searching = true;
    MPNetworkTasksManager::sharedInternetTasksManager().addNetworkTask(this);
    auto *manager = printersManager();
    tellMSRListeners(
        manager, [&](auto *listener) { listener->printersManagerDidStartSearchingForMSRServices(manager); });
}

void KRMSRPrintersManagerBrowsingHandler::handleDidStopSearch()
{
    m_searching = false;
    MPNetworkTasksManager::sharedInternetTasksManager().removeNetworkTask(this);
    auto *manager = printersManager();
    tellMSRListeners(
        manager, [&](auto *listener) { listener->printersManagerDidStopSearchingForMSRServices(manager); });
}

void KRMSRPrintersManagerBrowsingHandler::handleDidFailWithError(const platform::ErrorPtr &error)
{
    auto *manager = printersManager();
    if (!manager)
        return;
    // Stored before the delegates are told, so that a listener reading the manager's state sees
    // this error.
    GBPrintersManagerMSRAdditions::setMSVSearchError(*manager, error);
    tellMSRListeners(manager,
        [&](auto *listener) { listener->printersManagerFailedToSearchForMSRServicesWithError(manager, error); });
}

void KRMSRPrintersManagerBrowsingHandler::MSVPrintServiceBrowserFailedToSearchWithError(
    KRMSVPrintServiceBrowser *, const platform::ErrorPtr &error)
{
    // The error is captured by value because the lambda may run after the caller's reference has
    // gone. The call inside is virtual, so a derived handler's override runs first.
    performOnMainThread([error](KRPrintersManagerBrowsingHandler &handler) {
        static_cast<KRMSRPrintersManagerBrowsingHandler &>(handler).handleDidFailWithError(error);
    });
}

void KRMSRNearPrintersManagerBrowsingHandler::handleWillSearch()
{
    if (auto *manager = printersManager(); manager && !GBPrintersManagerMSRAdditions::MSVNearSearchHasSucceed(*manager))
        GBPrintersManagerMSRAdditions::setMSVNearSearchHasSucceed(*manager, false);
    KRMSRPrintersManagerBrowsingHandler::handleWillSearch();
}

void KRMSRNearPrintersManagerBrowsingHandler::handleDidStopSearch()
{
    auto *manager = printersManager();
    // A stop counts as a success only for a near search, and only while the manager holds no
    // search error. This must be settled before the base method tells the listeners.
    const auto browser = MSVBrowser();
    if (manager && browser && !GBPrintersManagerMSRAdditions::MSVSearchError(*manager)
        && browser->searchType() == KRMSVPrintServiceBrowser::SearchInfoTypeNear)
        GBPrintersManagerMSRAdditions::setMSVNearSearchHasSucceed(*manager, true);
    KRMSRPrintersManagerBrowsingHandler::handleDidStopSearch();
}

void KRMSRNearPrintersManagerBrowsingHandler::handleDidFailWithError(const platform::ErrorPtr &error)
{
    const auto browser = MSVBrowser();
    if (auto *manager = printersManager();
        manager && browser && browser->searchType() == KRMSVPrintServiceBrowser::SearchInfoTypeNear)
        GBPrintersManagerMSRAdditions::setMSVNearSearchError(*manager, error);
    // The base call stores the same error again as the general one, so a near failure shows up in
    // both places.
    KRMSRPrintersManagerBrowsingHandler::handleDidFailWithError(error);
}

// Works like the near handler's failure, but stores the error under the search-string value and
// only for a browser whose search type is with a search string.
void KRMSRSearchStringPrintersManagerBrowsingHandler::handleDidFailWithError(const platform::ErrorPtr &error)
{
    const auto browser = MSVBrowser();
    if (auto *manager = printersManager();
        manager && browser && browser->searchType() == KRMSVPrintServiceBrowser::SearchInfoTypeWithSearchString)
        GBPrintersManagerMSRAdditions::setMSVSearchWithStringError(*manager, error);
    KRMSRPrintersManagerBrowsingHandler::handleDidFailWithError(error);
}
