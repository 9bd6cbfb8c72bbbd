#include "KRMSVPrintLocationServices.h"

namespace {
const bool msvPrintLocationServicesRegistered = [] {
    KRPrintLocationServices::registerServices(std::make_shared<KRMSVPrintLocationServices>());
    return true;
}();
} // namespace

bool KRMSVPrintLocationServices::isSearchingForMSRServices(GBPrintersManager &manager)
{
    return KRPrintLocationServices::isSearchingForMSRServices(manager);
}

bool KRMSVPrintLocationServices::isSearchingForMSRServicesWithSearchString(GBPrintersManager &manager)
{
    return KRPrintLocationServices::isSearchingForMSRServicesWithSearchString(manager);
}

bool KRMSVPrintLocationServices::searchForNearMSRServices(GBPrintersManager &manager)
{
    return KRPrintLocationServices::searchForNearMSRServices(manager);
}

bool KRMSVPrintLocationServices::searchForMSRServicesWithSearchString(
    GBPrintersManager &manager, const QString &searchString, bool usingCurrentLocation)
{
    return KRPrintLocationServices::searchForMSRServicesWithSearchString(manager, searchString, usingCurrentLocation);
}

void KRMSVPrintLocationServices::stopSearchingForMSRServicesWithSearchString(GBPrintersManager &manager)
{
    KRPrintLocationServices::stopSearchingForMSRServicesWithSearchString(manager);
}

void KRMSVPrintLocationServices::removeMSRServicesFoundWithSearchString(GBPrintersManager &manager)
{
    KRPrintLocationServices::removeMSRServicesFoundWithSearchString(manager);
}

std::optional<bool> KRMSVPrintLocationServices::MSVNearSearchHasSucceed(GBPrintersManager &manager)
{
    return KRPrintLocationServices::MSVNearSearchHasSucceed(manager);
}

platform::ErrorPtr KRMSVPrintLocationServices::MSVNearSearchError(GBPrintersManager &manager)
{
    return KRPrintLocationServices::MSVNearSearchError(manager);
}

QList<GBPrinter::Ptr> KRMSVPrintLocationServices::foundMSRPrinters(GBPrintersManager &manager)
{
    return KRPrintLocationServices::foundMSRPrinters(manager);
}

QString KRMSVPrintLocationServices::MSRSearchString(GBPrintersManager &manager)
{
    return KRPrintLocationServices::MSRSearchString(manager);
}

std::shared_ptr<KRObjectsListComparator<GBPrinter::Ptr>> KRMSVPrintLocationServices::newNearServicesComparator()
{
    return KRPrintLocationServices::newNearServicesComparator();
}

KRPrintLocationServices::PrintersListPtr KRMSVPrintLocationServices::newDirectoriesList(const PrintersListPtr &printers)
{
    return KRPrintLocationServices::newDirectoriesList(printers);
}

QList<GBPrinter::Ptr> KRMSVPrintLocationServices::directoryPrinters(PrintersList *list, const GBPrinter::Ptr &object)
{
    return KRPrintLocationServices::directoryPrinters(list, object);
}

std::shared_ptr<KRPrintersListTableViewSection> KRMSVPrintLocationServices::newDirectoriesSection(
    const PrintersListPtr &list)
{
    return KRPrintLocationServices::newDirectoriesSection(list);
}

std::unique_ptr<platform::ui::ViewController> KRMSVPrintLocationServices::newSuggestionViewController()
{
    return KRPrintLocationServices::newSuggestionViewController();
}
