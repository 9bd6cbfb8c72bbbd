/*
 * Runs the two print-location searches of a printers manager, one near the user and one by search
 * text. Each call finds the browsing handler by its browser's class name; commands are handed to
 * the browser through that handler, while queries read the browser directly. Errors and the
 * success flag live in the manager's info under fixed keys, so these functions hold no search
 * state of their own. Starting a search first clears the errors that belong to it. At load, the
 * printing core's hooks are pointed here, which lets the core start, stop and query searches
 * without calling this library by name.
 */
#include "GBPrintersManagerMSRSearch.h"

#include "GBPrinterMSVServiceAdditions.h"

#include "Spoolcraft/PrintService/core/KRPrintServicesBrowsingManager.h"

namespace GBPrintersManagerMSRAdditions {

namespace {

// A key with no stored error gives a default-constructed ErrorPtr, because QVariant::value() falls
// back to that when there is nothing to convert.
platform::ErrorPtr errorForKey(const GBPrintersManager &manager, const QString &key)
{
    return manager.infoForKey(key).value<platform::ErrorPtr>();
}

void setErrorForKey(GBPrintersManager &manager, const platform::ErrorPtr &error, const QString &key)
{
    // A null error is passed on as an invalid QVariant, not as a valid one that wraps a null
    // pointer, so "no error" has a single form in the manager's info.
    manager.setInfo(error ? QVariant::fromValue(error) : QVariant(), key);
}

// Hands a call to the handler's browser. Without a handler the call is dropped silently, so
// commands do nothing when the browser class has no handler in this manager.
void performOnMSRBrowser(
    const KRPrintersManagerBrowsingHandler::Ptr &handler, std::function<void(KRMSVPrintServiceBrowser &)> call)
{
    if (!handler)
        return;
    // The lambda owns the call by move, so it does not depend on this function's frame if the
    // handler runs it later on the browsing thread.
    handler->performOnBrowser([call = std::move(call)](GBPrintServiceBrowser &browser) {
        if (auto *location = dynamic_cast<KRMSVPrintServiceBrowser *>(&browser))
            call(*location);
    });
}

// Null when there is no handler or when its browser is of another class, so callers test one
// pointer for both cases. The result shares ownership, which keeps the browser alive while it is
// being read.
std::shared_ptr<KRMSVPrintServiceBrowser> browserOf(const KRPrintersManagerBrowsingHandler::Ptr &handler)
{
    return handler ? std::dynamic_pointer_cast<KRMSVPrintServiceBrowser>(handler->printServiceBrowser()) : nullptr;
}

const bool registeredGBPrintersManagerMSRSearch = [] {
    // Answers for the near search alone; a running search by text does not make this true.
    hooks().isSearchingForNearMSRServices = [](GBPrintersManager &manager) {
        const auto browser = MSRNearPrintServiceBrowser(manager);
        return browser && browser->isSearchingForNearServices();
    };
    auto &browsing = KRPrintServicesBrowsingManager::operations();
    browsing.searchForNearMSRServices = &startNearMSRSearch;
    browsing.stopSearchingForMSRServices = &stopSearchingForMSRServices;
    return true;
}();

} // namespace

KRPrintersManagerBrowsingHandler::Ptr MSRNearPrintServiceBrowserHandler(const GBPrintersManager &manager)
{
    // Names the registration constant so that the compiler does not report it as unused.
    Q_UNUSED(registeredGBPrintersManagerMSRSearch);
    return manager.browsingHandlerForBrowserClass(KRMSRNearPrintServiceBrowser::ClassName);
}

KRPrintersManagerBrowsingHandler::Ptr MSRSearchStringPrintServiceBrowserHandler(const GBPrintersManager &manager)
{
    return manager.browsingHandlerForBrowserClass(KRMSRSearchStringPrintServiceBrowser::ClassName);
}

std::shared_ptr<KRMSVPrintServiceBrowser> MSRNearPrintServiceBrowser(const GBPrintersManager &manager)
{
    return browserOf(MSRNearPrintServiceBrowserHandler(manager));
}

std::shared_ptr<KRMSVPrintServiceBrowser> MSRSearchStringPrintServiceBrowser(const GBPrintersManager &manager)
{
    return browserOf(MSRSearchStringPrintServiceBrowserHandler(manager));
}

void startNearMSRSearch(GBPrintersManager &manager)
{
    // Cleared before the search is handed over, so an error reported by the new search is not
    // wiped here. The error of the search by text is left as it was.
    setMSVNearSearchError(manager, nullptr);
    setMSVSearchError(manager, nullptr);
    performOnMSRBrowser(MSRNearPrintServiceBrowserHandler(manager),
        [](KRMSVPrintServiceBrowser &browser) { browser.searchForNearServices(); });
}

void searchForMSRServicesWithSearchString(
    GBPrintersManager &manager, const QString &searchString, bool usingCurrentLocation)
{
    // The counterpart of the near start: this search's own error and the general one go, and the
    // near error stays.
    setMSVSearchWithStringError(manager, nullptr);
    setMSVSearchError(manager, nullptr);
    performOnMSRBrowser(MSRSearchStringPrintServiceBrowserHandler(manager),
        [searchString, usingCurrentLocation](KRMSVPrintServiceBrowser &browser) {
            // Uses copies of the text and the flag, since the caller's string may be gone by the
            // time the browser runs this.
            browser.searchForServicesWithSearchString(searchString, usingCurrentLocation);
        });
}

void stopSearchingForMSRServices(GBPrintersManager &manager)
{
    // The two stops are independent: a missing handler for one browser does not keep the other
    // from being cancelled.
    stopSearchingForNearMSRServices(manager);
    stopSearchingForMSRServicesWithSearchString(manager);
}

void stopSearchingForNearMSRServices(GBPrintersManager &manager)
{
    performOnMSRBrowser(MSRNearPrintServiceBrowserHandler(manager),
        [](KRMSVPrintServiceBrowser &browser) { browser.cancelSearching(); });
}

void stopSearchingForMSRServicesWithSearchString(GBPrintersManager &manager)
{
    performOnMSRBrowser(MSRSearchStringPrintServiceBrowserHandler(manager),
        [](KRMSVPrintServiceBrowser &browser) { browser.cancelSearching(); });
}

void removeNearMSRServices(GBPrintersManager &manager)
{
    performOnMSRBrowser(MSRNearPrintServiceBrowserHandler(manager),
        [](KRMSVPrintServiceBrowser &browser) { browser.removeNearServices(); });
}

void removeMSRServicesFoundWithSearchString(GBPrintersManager &manager)
{
    performOnMSRBrowser(MSRSearchStringPrintServiceBrowserHandler(manager),
        [](KRMSVPrintServiceBrowser &browser) { browser.removeServicesFoundWithSearchStrings(); });
}

bool isSearchingForMSRServices(const GBPrintersManager &manager)
{
    const auto near = MSRNearPrintServiceBrowser(manager);
    const auto text = MSRSearchStringPrintServiceBrowser(manager);
    // Reads isStarted() of both browsers, unlike the narrower queries, which ask for one kind of
    // search. One started browser is enough, and a missing one counts as not started.
    return (near && near->isStarted()) || (text && text->isStarted());
}

bool isSearchingForMSRServicesWithSearchString(const GBPrintersManager &manager)
{
    const auto browser = MSRSearchStringPrintServiceBrowser(manager);
    return browser && browser->isSearchingWithSearchString();
}

QString MSRSearchString(const GBPrintersManager &manager)
{
    const auto browser = MSRSearchStringPrintServiceBrowser(manager);
    // Empty both without a browser and when its search info holds no text.
    return browser ? browser->searchInfo().value(KRMSVPrintServiceBrowser::SearchInfoSearchStringKey).toString()
                   : QString();
}

double nearMSRPrintersBrowseTime(const GBPrintersManager &manager)
{
    const auto browser = MSRNearPrintServiceBrowser(manager);
    // Zero also stands for a missing browser, so it does not prove that a browse took place.
    return browser ? browser->browseTime() : 0;
}

// Both tests must hold. Of a location found near, a location found only by text and an ordinary
// printer, just the first is counted. The found flag can come from saved state, so a printer from
// the last launch may count before any new search.
quint64 numberOfNearMSRPrinters(const GBPrintersManager &manager)
{
    quint64 count = 0;
    for (const auto &printer : manager.printers())
        if (GBPrinterMSVAdditions::isMSRPrinter(*printer) && GBPrinterMSVAdditions::isFoundAsNear(*printer))
            ++count;
    return count;
}

// Keeps the manager's order. A location found both by text and near the user is listed here and
// also counted in numberOfNearMSRPrinters().
QList<GBPrinter::Ptr> foundMSRPrinters(const GBPrintersManager &manager)
{
    QList<GBPrinter::Ptr> found;
    for (const auto &printer : manager.printers())
        if (GBPrinterMSVAdditions::isMSRPrinter(*printer) && GBPrinterMSVAdditions::isFoundWithSearchString(*printer))
            found.append(printer);
    return found;
}

platform::ErrorPtr MSVSearchError(const GBPrintersManager &manager)
{
    return errorForKey(manager, KRMSRPrintersManagerBrowsingHandler::MSVSearchErrorKey);
}

void setMSVSearchError(GBPrintersManager &manager, const platform::ErrorPtr &error)
{
    setErrorForKey(manager, error, KRMSRPrintersManagerBrowsingHandler::MSVSearchErrorKey);
}

platform::ErrorPtr MSVNearSearchError(const GBPrintersManager &manager)
{
    return errorForKey(manager, KRMSRPrintersManagerBrowsingHandler::MSVNearSearchErrorKey);
}

void setMSVNearSearchError(GBPrintersManager &manager, const platform::ErrorPtr &error)
{
    setErrorForKey(manager, error, KRMSRPrintersManagerBrowsingHandler::MSVNearSearchErrorKey);
}

platform::ErrorPtr MSVSearchWithStringError(const GBPrintersManager &manager)
{
    return errorForKey(manager, KRMSRPrintersManagerBrowsingHandler::MSVSearchWithStringErrorKey);
}

void setMSVSearchWithStringError(GBPrintersManager &manager, const platform::ErrorPtr &error)
{
    setErrorForKey(manager, error, KRMSRPrintersManagerBrowsingHandler::MSVSearchWithStringErrorKey);
}

void setMSVNearSearchHasSucceed(GBPrintersManager &manager, const std::optional<bool> &succeeded)
{
    // Three states are kept: true, false, and an invalid QVariant when no outcome is given.
    manager.setInfo(succeeded ? QVariant(*succeeded) : QVariant(), MSVNearSearchHasSucceedKey);
}

} // namespace GBPrintersManagerMSRAdditions
