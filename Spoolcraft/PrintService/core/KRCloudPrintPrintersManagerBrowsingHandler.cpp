/*
 * Connects the signed-in account's cloud printer browser to the printers manager and to the shared
 * network tasks manager. A static initializer registers the handler class, the search hooks then
 * keep the searching flag, the network task and the manager's delegates in step, and the free
 * functions reach the handler by its browser class name. Those that need the handler look it up
 * again on each call and take a missing one to mean that no search is running.
 */
#include "KRCloudPrintPrintersManagerBrowsingHandler.h"

#include "GBPrintersManager.h"

namespace {
// The entry pairs a test that picks the browsers this class serves with a creator that builds the
// handler for one of them.
const bool registeredKRCloudPrintPrintersManagerBrowsingHandler = [] {
    KRPrintersManagerBrowsingHandler::registerBrowsingHandlerClass({ QStringLiteral(
                                                                         "KRCloudPrintPrintersManagerBrowsingHandler"),
        &KRCloudPrintPrintersManagerBrowsingHandler::canHandleDelegateMethodsFromServiceBrowser,
        [](KRPrintersManagerBrowsingInfo *info,
            const KRPrintersManagerBrowsingHandler::BrowserPtr &browser) -> KRPrintersManagerBrowsingHandler::Ptr {
            return KRPrintersManagerBrowsingHandler::create<KRCloudPrintPrintersManagerBrowsingHandler>(info, browser);
        } });
    return true;
}();
} // namespace

KRCloudPrintPrintersManagerBrowsingHandler::~KRCloudPrintPrintersManagerBrowsingHandler()
{
    Q_UNUSED(registeredKRCloudPrintPrintersManagerBrowsingHandler);
    // A set delegate is taken as the sign that the task is still registered, so the tasks manager
    // is not left with a pointer to a destroyed handler.
    if (m_networkTaskDelegate)
        MPNetworkTasksManager::sharedInternetTasksManager().removeNetworkTask(this);
}

void KRCloudPrintPrintersManagerBrowsingHandler::handleWillSearch()
{
    KRPrintersManagerBrowsingHandler::handleWillSearch();
    // Set before the task is added, so hasNetworkActivity already answers true if the tasks
    // manager asks during the call.
    m_searching = true;
    MPNetworkTasksManager::sharedInternetTasksManager().addNetworkTask(this);
    if (auto *manager = printersManager())
        manager->delegatesHolder().makeDelegatesPerform(
            &GBPrintersManagerDelegate::printersManagerDidStartSearchingForWhitelistedOrvioers, manager);
}

void KRCloudPrintPrintersManagerBrowsingHandler::handleDidStopSearch()
{
    KRPrintersManagerBrowsingHandler::handleDidStopSearch();
    // Cleared before the task is removed, so the handler no longer reports activity by then.
    m_searching = false;
    MPNetworkTasksManager::sharedInternetTasksManager().removeNetworkTask(this);
    if (auto *manager = printersManager())
        manager->delegatesHolder().makeDelegatesPerform(
            &GBPrintersManagerDelegate::printersManagerDidStopSearchingForWhitelistedOrvioers, manager);
}

namespace GBPrintersManagerCPAdditions {

KRPrintersManagerBrowsingHandler::Ptr whiteListOrvioServiceBrowserHandler(const GBPrintersManager &manager)
{
    return manager.browsingHandlerForBrowserClass(KRCloudPrintPrintersManagerBrowsingHandler::BrowserClassName);
}

std::shared_ptr<GBPrintServiceBrowser> whiteListOrvioServiceBrowser(const GBPrintersManager &manager)
{
    const auto handler = whiteListOrvioServiceBrowserHandler(manager);
    return handler ? handler->printServiceBrowser() : nullptr;
}

quint64 cloudPrintersBrowseTime(const GBPrintersManager &manager)
{
    const auto browser = whiteListOrvioServiceBrowser(manager);
    // A negative time becomes 0 before the cast, since converting a negative double to an unsigned
    // type is undefined; fractions are cut, so 2.7 gives 2.
    return browser ? quint64(std::max(0.0, browser->browseTime())) : 0;
}

QList<GBPrinter::Ptr> cloudPrinters(const GBPrintersManager &manager)
{
    QList<GBPrinter::Ptr> printers;
    // Filters the manager's whole list on each call and keeps its order; a printer counts once it
    // has a service of the cloud type, whatever other services it has.
    for (const auto &printer : manager.printers())
        if (printer->printServiceWithType(GBPrintService::GBCPPrintServiceType))
            printers.append(printer);
    return printers;
}

quint64 numberOfCloudPrinters(const GBPrintersManager &manager)
{
    return quint64(cloudPrinters(manager).size());
}

bool isSearchingForWhitelistedOrvioers(const GBPrintersManager &manager)
{
    const auto browser = whiteListOrvioServiceBrowser(manager);
    return browser && browser->isStarted();
}

void searchForWhitelistedOrvioers(const GBPrintersManager &manager)
{
    if (const auto handler = whiteListOrvioServiceBrowserHandler(manager))
        handler->performOnBrowser([](GBPrintServiceBrowser &browser) { browser.start(); });
}

void stopSearchingForWhitelistedOrvioers(const GBPrintersManager &manager)
{
    if (const auto handler = whiteListOrvioServiceBrowserHandler(manager))
        handler->performOnBrowser([](GBPrintServiceBrowser &browser) { browser.stop(); });
}

} // namespace GBPrintersManagerCPAdditions
