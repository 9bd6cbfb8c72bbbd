/*
 * Offers the print-location searches as free functions over a GBPrintersManager, so the manager
 * class needs no knowledge of them. Start, stop and remove calls are passed to a browser, and
 * their effect is seen later through the queries, the manager's printers and the stored errors.
 */
#pragma once

#include "KRMSRPrintersManagerBrowsingHandler.h"

#include "Spoolcraft/PrintService/core/GBPrinterKinds.h"
#include "Spoolcraft/PrintService/core/GBPrintersManager.h"

// The printers manager's print-location searches: the near and the search-string browsers, their
// errors and their results. Main thread; the browsers are driven on the browsing thread.
namespace GBPrintersManagerMSRAdditions {

// These four lookups may return null, when the manager has no handler for the browser class or,
// for the browsers, when it is of another type.
KRPrintersManagerBrowsingHandler::Ptr MSRNearPrintServiceBrowserHandler(const GBPrintersManager &manager);
KRPrintersManagerBrowsingHandler::Ptr MSRSearchStringPrintServiceBrowserHandler(const GBPrintersManager &manager);
std::shared_ptr<KRMSVPrintServiceBrowser> MSRNearPrintServiceBrowser(const GBPrintersManager &manager);
std::shared_ptr<KRMSVPrintServiceBrowser> MSRSearchStringPrintServiceBrowser(const GBPrintersManager &manager);

// Clears the near and the general error, then searches near the user.
void startNearMSRSearch(GBPrintersManager &manager);
// Clears the search-string and the general error first, and leaves the near error alone.
void searchForMSRServicesWithSearchString(
    GBPrintersManager &manager, const QString &searchString, bool usingCurrentLocation);
void stopSearchingForMSRServices(GBPrintersManager &manager);
void stopSearchingForNearMSRServices(GBPrintersManager &manager);
void stopSearchingForMSRServicesWithSearchString(GBPrintersManager &manager);
void removeNearMSRServices(GBPrintersManager &manager);
void removeMSRServicesFoundWithSearchString(GBPrintersManager &manager);

// True when at least one of the two browsers is started.
bool isSearchingForMSRServices(const GBPrintersManager &manager);
bool isSearchingForMSRServicesWithSearchString(const GBPrintersManager &manager);
QString MSRSearchString(const GBPrintersManager &manager);
double nearMSRPrintersBrowseTime(const GBPrintersManager &manager);
quint64 numberOfNearMSRPrinters(const GBPrintersManager &manager);
QList<GBPrinter::Ptr> foundMSRPrinters(const GBPrintersManager &manager);

// There are three separate error slots: general, near and search-string. Setting a null error
// empties the slot.
platform::ErrorPtr MSVSearchError(const GBPrintersManager &manager);
void setMSVSearchError(GBPrintersManager &manager, const platform::ErrorPtr &error);
platform::ErrorPtr MSVNearSearchError(const GBPrintersManager &manager);
void setMSVNearSearchError(GBPrintersManager &manager, const platform::ErrorPtr &error);
platform::ErrorPtr MSVSearchWithStringError(const GBPrintersManager &manager);
void setMSVSearchWithStringError(GBPrintersManager &manager, const platform::ErrorPtr &error);
// Pass std::nullopt to forget the outcome, which differs from storing false.
void setMSVNearSearchHasSucceed(GBPrintersManager &manager, const std::optional<bool> &succeeded);

} // namespace GBPrintersManagerMSRAdditions
