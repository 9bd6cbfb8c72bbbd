/*
 * Links the favourites store, which works on the browsing thread, with the printers manager and
 * its delegates on the main thread. News from the store arrives in the two browser callbacks,
 * which post to the main thread and end in tellManager. Orders to the store start in the free
 * functions at the end, which look up the handler by its browser's class name and pass a closure
 * through perform. Those functions first take what they need from the printer or the manager, so
 * the closures work on captured copies.
 */
#include "KRFavoritesPrintersManagerBrowsingHandler.h"

#include "GBPrintersManager.h"
#include "KRFavoritesServiceBrowser.h"

namespace {
// Registration is a side effect of initialising this constant, so it happens when the program
// loads and no caller has to ask for it. The stored value carries no information.
const bool registeredKRFavoritesPrintersManagerBrowsingHandler = [] {
    KRPrintersManagerBrowsingHandler::registerBrowsingHandlerClass(
        { QStringLiteral("KRFavoritesPrintersManagerBrowsingHandler"),
            &KRFavoritesPrintersManagerBrowsingHandler::canHandleDelegateMethodsFromServiceBrowser,
            [](KRPrintersManagerBrowsingInfo *info,
                const KRPrintersManagerBrowsingHandler::BrowserPtr &browser) -> KRPrintersManagerBrowsingHandler::Ptr {
                return KRPrintersManagerBrowsingHandler::create<KRFavoritesPrintersManagerBrowsingHandler>(info, browser);
            } });
    return true;
}();

// Taking the notification as a member pointer lets the start and finish messages share one loop.
// The dynamic_cast makes the protocol optional: of three delegates where one adopts it, just that
// one is called.
template <class Method> void tellManager(GBPrintersManager *manager, Method method)
{
    if (!manager)
        return;
    for (auto *delegate : manager->delegates()) {
        if (auto *favorites = dynamic_cast<KRPrintersManagerDelegateFavoritesAddition *>(delegate))
            (favorites->*method)(manager);
    }
}

// The cast is unchecked. It holds because perform gets its browser from the handler registered for
// the class name "KRFavoritesServiceBrowser"; a browser from elsewhere must not be passed in.
KRFavoritesServiceBrowser &store(GBPrintServiceBrowser &browser)
{
    return static_cast<KRFavoritesServiceBrowser &>(browser);
}
} // namespace

void KRFavoritesPrintersManagerBrowsingHandler::manualPrintServiceBrowserDidStartServicesResolving(
    GBManualPrintServiceBrowser *)
{
    // Counts as a use of the registration constant; nothing is registered here.
    Q_UNUSED(registeredKRFavoritesPrintersManagerBrowsingHandler);
    // The closure captures nothing and receives the handler as its argument, so it keeps no
    // pointer to the browser while it waits for the main thread.
    performOnMainThread([](KRPrintersManagerBrowsingHandler &handler) {
        static_cast<KRFavoritesPrintersManagerBrowsingHandler &>(handler).handleWillResolve();
    });
}

void KRFavoritesPrintersManagerBrowsingHandler::manualPrintServiceBrowserDidFinishServicesResolving(
    GBManualPrintServiceBrowser *)
{
    performOnMainThread([](KRPrintersManagerBrowsingHandler &handler) {
        static_cast<KRFavoritesPrintersManagerBrowsingHandler &>(handler).handleDidResolve();
    });
}

// The manager is asked for on delivery, not when the message was posted, so one that has gone by
// then comes back null and tellManager does nothing.
void KRFavoritesPrintersManagerBrowsingHandler::handleWillResolve()
{
    tellManager(printersManager(), &KRPrintersManagerDelegateFavoritesAddition::printersManagerDidStartResolvingFavoriteServices);
}

void KRFavoritesPrintersManagerBrowsingHandler::handleDidResolve()
{
    tellManager(printersManager(), &KRPrintersManagerDelegateFavoritesAddition::printersManagerDidFinishResolvingFavoriteServices);
}

namespace GBPrintersManagerFavoritesAdditions {

// Null both when no handler is found for that browser class and when the one found is of another
// type.
std::shared_ptr<KRFavoritesPrintersManagerBrowsingHandler> favoritesServiceBrowserHandler(const GBPrintersManager &manager)
{
    return std::dynamic_pointer_cast<KRFavoritesPrintersManagerBrowsingHandler>(
        manager.browsingHandlerForBrowserClass(QStringLiteral("KRFavoritesServiceBrowser")));
}

std::shared_ptr<KRFavoritesServiceBrowser> favoritesServiceBrowser(const GBPrintersManager &manager)
{
    auto handler = favoritesServiceBrowserHandler(manager);
    return handler ? std::dynamic_pointer_cast<KRFavoritesServiceBrowser>(handler->printServiceBrowser()) : nullptr;
}

// The closure owns the call and whatever it captured until it runs. Without a handler the call is
// dropped silently, and no result can come back this way.
static void perform(const GBPrintersManager &manager, std::function<void(KRFavoritesServiceBrowser &)> call)
{
    if (auto handler = favoritesServiceBrowserHandler(manager))
        handler->performOnBrowser([call = std::move(call)](GBPrintServiceBrowser &browser) { call(store(browser)); });
}

void addServicesFromFavoritePrinter(const GBPrintersManager &manager, const GBPrinter::Ptr &printer)
{
    if (!printer)
        return;
    const auto services = printer->printServices();
    perform(manager, [services](KRFavoritesServiceBrowser &browser) {
        for (const auto &service : services)
            browser.addPrintService(service);
    });
}

// Works by identifier, so it also reaches stored services that the printer object no longer lists.
// Just the "Default" group is taken away: a service that is also in "CurrentPrinter" stays stored.
void removeServicesFromFavoritePrinter(const GBPrintersManager &manager, const GBPrinter::Ptr &printer)
{
    if (!printer)
        return;
    const QString identifier = printer->identifier();
    perform(manager, [identifier](KRFavoritesServiceBrowser &browser) { browser.removePrintServicesWithIdentifier(identifier); });
}

// Replaces the content of the "CurrentPrinter" group. Clearing must come before adding, or the new
// services would be removed again. Without a current printer the list is empty and the group is
// just cleared.
void updateServicesForCurrentPrinter(const GBPrintersManager &manager)
{
    const auto current = manager.currentPrinter();
    const auto services = current ? current->printServices() : QList<GBPrintService::Ptr>();
    perform(manager, [services](KRFavoritesServiceBrowser &browser) {
        browser.removePrintServicesWithGroup(KRFavoritesServiceBrowser::CurrentPrinterGroup);
        for (const auto &service : services)
            browser.addPrintService(service, KRFavoritesServiceBrowser::CurrentPrinterGroup);
    });
}

// Unlike removal by printer, this drops the services of the type from every group, so membership
// of "CurrentPrinter" does not keep them.
void removeFavoritePrintServicesWithType(const GBPrintersManager &manager, const QString &type)
{
    perform(manager, [type](KRFavoritesServiceBrowser &browser) { browser.removePrintServicesWithType(type); });
}

void resolveFavoritePrintServicesWithType(const GBPrintersManager &manager, const QString &type)
{
    perform(manager, [type](KRFavoritesServiceBrowser &browser) { browser.resolvePrintServicesWithType(type); });
}

void resolveFavoriteServices(const GBPrintersManager &manager)
{
    perform(manager, [](KRFavoritesServiceBrowser &browser) { browser.refreshServices(); });
}

// Reads the flag straight from the browser, because perform cannot return an answer.
bool isResolvingFavoriteServices(const GBPrintersManager &manager)
{
    auto browser = favoritesServiceBrowser(manager);
    return browser && browser->isResolving();
}

} // namespace GBPrintersManagerFavoritesAdditions
