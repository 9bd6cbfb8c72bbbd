/*
 * Gives the printers screens their print-location searches, lists and view controllers through the
 * KRPrintLocationServices interface. Loading the program registers one shared instance; the search
 * calls then pass straight to GBPrintersManagerMSRAdditions with the caller's manager, so this
 * object keeps no state of its own. The list calls build on one another: newDirectoriesList wraps
 * a printers list in a directories list, which newDirectoriesSection and directoryPrinters later
 * recognise by a dynamic cast.
 */
#include "KRMSVPrintLocationServices.h"
#include "GBPrintersManagerMSRSearch.h"
#include "KRMSRPrintersListSuggestionViewController.h"
#include "KRMSVDirectoriesList.h"
#include "KRMSVDirectoriesTableViewSection.h"
#include "KRMSVPrintersListComparator.h"

namespace {
// Static initialisation runs this lambda for its side effect; the bool exists to hang the call on.
const bool msvPrintLocationServicesRegistered = [] {
    KRPrintLocationServices::registerServices(std::make_shared<KRMSVPrintLocationServices>());
    return true;
}();
} // namespace

bool KRMSVPrintLocationServices::isSearchingForMSRServices(GBPrintersManager &manager)
{
    return GBPrintersManagerMSRAdditions::isSearchingForMSRServices(manager);
}

bool KRMSVPrintLocationServices::isSearchingForMSRServicesWithSearchString(GBPrintersManager &manager)
{
    return GBPrintersManagerMSRAdditions::isSearchingForMSRServicesWithSearchString(manager);
}

// True says the search was handed on, not that printers were found. False says nothing was
// started, so a caller must not wait for an end.
bool KRMSVPrintLocationServices::searchForNearMSRServices(GBPrintersManager &manager)
{
    // Without the near browser nothing would ever report the search's end.
    if (!GBPrintersManagerMSRAdditions::MSRNearPrintServiceBrowserHandler(manager))
        return false;
    GBPrintersManagerMSRAdditions::startNearMSRSearch(manager);
    return true;
}

// Depends on the search-string browser, not the near one, so one kind of search can be refused
// while the other still works.
bool KRMSVPrintLocationServices::searchForMSRServicesWithSearchString(
    GBPrintersManager &manager, const QString &searchString, bool usingCurrentLocation)
{
    if (!GBPrintersManagerMSRAdditions::MSRSearchStringPrintServiceBrowserHandler(manager))
        return false;
    GBPrintersManagerMSRAdditions::searchForMSRServicesWithSearchString(manager, searchString, usingCurrentLocation);
    return true;
}

void KRMSVPrintLocationServices::stopSearchingForMSRServicesWithSearchString(GBPrintersManager &manager)
{
    GBPrintersManagerMSRAdditions::stopSearchingForMSRServicesWithSearchString(manager);
}

void KRMSVPrintLocationServices::removeMSRServicesFoundWithSearchString(GBPrintersManager &manager)
{
    GBPrintersManagerMSRAdditions::removeMSRServicesFoundWithSearchString(manager);
}

// The optional has three answers: an empty one is not the same as false, so test for a value
// before reading it.
std::optional<bool> KRMSVPrintLocationServices::MSVNearSearchHasSucceed(GBPrintersManager &manager)
{
    return GBPrintersManagerMSRAdditions::MSVNearSearchHasSucceed(manager);
}

platform::ErrorPtr KRMSVPrintLocationServices::MSVNearSearchError(GBPrintersManager &manager)
{
    return GBPrintersManagerMSRAdditions::MSVNearSearchError(manager);
}

QList<GBPrinter::Ptr> KRMSVPrintLocationServices::foundMSRPrinters(GBPrintersManager &manager)
{
    return GBPrintersManagerMSRAdditions::foundMSRPrinters(manager);
}

QString KRMSVPrintLocationServices::MSRSearchString(GBPrintersManager &manager)
{
    return GBPrintersManagerMSRAdditions::MSRSearchString(manager);
}

std::shared_ptr<KRObjectsListComparator<GBPrinter::Ptr>> KRMSVPrintLocationServices::newNearServicesComparator()
{
    auto comparator = std::make_shared<KRMSVPrintersListComparator>();
    // Set here because callers receive the comparator under its base type.
    comparator->setSortingNearServices(true);
    return comparator;
}

KRPrintLocationServices::PrintersListPtr KRMSVPrintLocationServices::newDirectoriesList(const PrintersListPtr &printers)
{
    if (!printers)
        return nullptr;
    return std::make_shared<KRMSVDirectoriesList>(printers);
}

QList<GBPrinter::Ptr> KRMSVPrintLocationServices::directoryPrinters(PrintersList *list, const GBPrinter::Ptr &object)
{
    // A null list, or one of another kind, fails the cast and gets the base class's answer.
    auto *directories = dynamic_cast<KRMSVDirectoriesList *>(list);
    if (!directories)
        return KRPrintLocationServices::directoryPrinters(list, object);
    const KRMSVDirectoryList::Ptr directory = directories->directoryListForPrinter(object);
    if (!directory)
        return {};
    // The row's chosen printer first: the current one when the directory holds it, else the nearest.
    QList<GBPrinter::Ptr> printers = directory->objects();
    const GBPrinter::Ptr selected = directory->selectedPrinter();
    // Taking the printer out before putting it in front avoids listing it twice: [A, B, C] with B
    // selected becomes [B, A, C]. The list is a copy, so the directory keeps its own order.
    printers.removeAll(selected);
    printers.prepend(selected);
    return printers;
}

std::shared_ptr<KRPrintersListTableViewSection> KRMSVPrintLocationServices::newDirectoriesSection(
    const PrintersListPtr &list)
{
    // The cast shares ownership with the caller's list. A null or plain printers list gives no
    // section.
    auto directories = std::dynamic_pointer_cast<KRMSVDirectoriesList>(list);
    if (!directories)
        return nullptr;
    return std::make_shared<KRMSVDirectoriesTableViewSection>(directories);
}

std::unique_ptr<platform::ui::ViewController> KRMSVPrintLocationServices::newSuggestionViewController()
{
    return std::make_unique<KRMSRPrintersListSuggestionViewController>();
}
