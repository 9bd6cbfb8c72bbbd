/*
 * Keeps the one current set of print-location services and supplies the default near search, which
 * forwards to the printers manager's own additions. Screens reach it through shared(), while a
 * subsystem replaces it through registerServices() and reports search progress through the notify
 * functions.
 */
#include "KRPrintLocationServices.h"
#include "KRMSVPrinterCalloutViewController.h"

#include "Spoolcraft/PrintService/core/GBPrinterKinds.h"
#include "Spoolcraft/PrintService/core/GBPrintersManager.h"

namespace {

// Built at first use, so code that registers during static initialisation finds it ready.
std::shared_ptr<KRPrintLocationServices> &registeredPrintLocationServices()
{
    static std::shared_ptr<KRPrintLocationServices> services = std::make_shared<KRPrintLocationServices>();
    return services;
}

// A delegate that doesn't also adopt the print-location protocol fails the cast and is skipped.
template <class Call> void tellMSRDelegates(GBPrintersManager &manager, Call call)
{
    for (GBPrintersManagerDelegate *delegate : manager.delegates()) {
        if (auto *listener = dynamic_cast<KRPrintersManagerDelegateMSRAddition *>(delegate))
            call(listener);
    }
}

} // namespace

// Fetch this anew instead of storing the reference: registering other services drops the old
// object.
KRPrintLocationServices &KRPrintLocationServices::shared()
{
    return *registeredPrintLocationServices();
}

void KRPrintLocationServices::registerServices(std::shared_ptr<KRPrintLocationServices> services)
{
    registeredPrintLocationServices() = services ? std::move(services) : std::make_shared<KRPrintLocationServices>();
}

// Covers both kinds of search; the text search is asked through the virtual method, so overriding
// that one is enough to be counted here.
bool KRPrintLocationServices::isSearchingForMSRServices(GBPrintersManager &manager)
{
    return GBPrintersManagerMSRAdditions::isSearchingForNearMSRServices(manager)
        || isSearchingForMSRServicesWithSearchString(manager);
}

bool KRPrintLocationServices::searchForNearMSRServices(GBPrintersManager &manager)
{
    return GBPrintersManagerMSRAdditions::searchForNearMSRServices(manager);
}

std::optional<bool> KRPrintLocationServices::MSVNearSearchHasSucceed(GBPrintersManager &manager)
{
    return GBPrintersManagerMSRAdditions::MSVNearSearchHasSucceed(manager);
}

void KRPrintLocationServices::notifyDidStartSearching(GBPrintersManager &manager)
{
    tellMSRDelegates(
        manager, [&](auto *listener) { listener->printersManagerDidStartSearchingForMSRServices(&manager); });
}

void KRPrintLocationServices::notifyDidStopSearching(GBPrintersManager &manager)
{
    tellMSRDelegates(
        manager, [&](auto *listener) { listener->printersManagerDidStopSearchingForMSRServices(&manager); });
}

void KRPrintLocationServices::notifyFailedToSearch(GBPrintersManager &manager, const platform::ErrorPtr &error)
{
    tellMSRDelegates(manager,
        [&](auto *listener) { listener->printersManagerFailedToSearchForMSRServicesWithError(&manager, error); });
}

// Answered by the registered services, so the size can change once they are registered.
QSizeF KRMSVPrinterCalloutViewController::contentSize()
{
    return KRPrintLocationServices::shared().calloutContentSize();
}
