/*
 * Links the DNS-SD browser with the printers manager in both directions. The browser's notices
 * that resolving has started or finished are moved to the main thread and sent to the manager's
 * delegates from there. The other way round, free functions reach the browser through the handler
 * that the manager holds for it, to read its state or ask for a refresh. Those that need the
 * handler cope with its absence.
 */
#include "KRLocalPrintersManagerBrowsingHandler.h"

#include "GBPrintersManager.h"

namespace {
// Initialized for its side effect: the lambda registers the class name, the test that matches a
// browser and the maker of the handler.
const bool registeredKRLocalPrintersManagerBrowsingHandler = [] {
    KRPrintersManagerBrowsingHandler::registerBrowsingHandlerClass(
        { QStringLiteral("KRLocalPrintersManagerBrowsingHandler"),
            &KRLocalPrintersManagerBrowsingHandler::canHandleDelegateMethodsFromServiceBrowser,
            [](KRPrintersManagerBrowsingInfo *info,
                const KRPrintersManagerBrowsingHandler::BrowserPtr &browser) -> KRPrintersManagerBrowsingHandler::Ptr {
                return KRPrintersManagerBrowsingHandler::create<KRLocalPrintersManagerBrowsingHandler>(info, browser);
            } });
    return true;
}();
} // namespace

void KRLocalPrintersManagerBrowsingHandler::netPrintServiceBrowserDidStartResolvingServices(KRNetPrintServiceBrowser *)
{
    Q_UNUSED(registeredKRLocalPrintersManagerBrowsingHandler);
    performOnMainThread([](KRPrintersManagerBrowsingHandler &handler) {
        // The unchecked cast relies on performOnMainThread passing the very handler it was called
        // on.
        static_cast<KRLocalPrintersManagerBrowsingHandler &>(handler).handleDidStartResolving();
    });
}

void KRLocalPrintersManagerBrowsingHandler::netPrintServiceBrowserDidFinishResolvingServices(KRNetPrintServiceBrowser *)
{
    performOnMainThread([](KRPrintersManagerBrowsingHandler &handler) {
        static_cast<KRLocalPrintersManagerBrowsingHandler &>(handler).handleDidFinishResolving();
    });
}

void KRLocalPrintersManagerBrowsingHandler::handleDidStartResolving()
{
    // The manager is looked up here, when the main thread gets to it, so if it is gone by then
    // nobody is told.
    if (auto *manager = printersManager())
        manager->delegatesHolder().makeDelegatesPerform(
            &GBPrintersManagerDelegate::printersManagerDidStartResolvingLocalServices, manager);
}

void KRLocalPrintersManagerBrowsingHandler::handleDidFinishResolving()
{
    if (auto *manager = printersManager())
        manager->delegatesHolder().makeDelegatesPerform(
            &GBPrintersManagerDelegate::printersManagerDidFinishResolvingForLocalServices, manager);
}

namespace GBPrintersManagerLocalAdditions {

KRPrintersManagerBrowsingHandler::Ptr localPrintServiceBrowserHandler(const GBPrintersManager &manager)
{
    return manager.browsingHandlerForBrowserClass(QStringLiteral("KRNetPrintServiceBrowser"));
}

std::shared_ptr<KRNetPrintServiceBrowser> localPrintServiceBrowser(const GBPrintersManager &manager)
{
    const auto handler = localPrintServiceBrowserHandler(manager);
    return handler ? std::dynamic_pointer_cast<KRNetPrintServiceBrowser>(handler->printServiceBrowser()) : nullptr;
}

quint64 numberOfLocalPrinters(const GBPrintersManager &manager)
{
    quint64 count = 0;
    for (const auto &printer : manager.printers())
        if (printer->printServiceWithType(GBPrintService::TRAKPrintServiceType))
            ++count;
    return count;
}

quint64 WiFiPrintersBrowseTime(const GBPrintersManager &manager)
{
    const auto browser = localPrintServiceBrowser(manager);
    // Clamped first because converting a negative double to an unsigned type is undefined: -0.5
    // gives 0, and 12.9 gives 12.
    return browser ? quint64(std::max(0.0, browser->browseTime())) : 0;
}

void refreshLocalPrinters(const GBPrintersManager &manager)
{
    if (!manager.isStarted())
        return;
    if (const auto handler = localPrintServiceBrowserHandler(manager))
        handler->performOnBrowser([](GBPrintServiceBrowser &browser) { browser.refreshServices(); });
}

bool isResolvingLocalPrintServices(const GBPrintersManager &manager)
{
    const auto browser = localPrintServiceBrowser(manager);
    // The flag behind this is atomic, so reading it needs no hop to the browser's thread.
    return browser && browser->isResolvingServices();
}

} // namespace GBPrintersManagerLocalAdditions
