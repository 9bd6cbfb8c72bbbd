#pragma once

#include "Sources/printers/KRPrintLocationServices.h"

// The print-location subsystem's answers to the printers screens: its searches, the directories
// list and section, the suggestion screen, positions and callouts. Registered at start-up.
class KRMSVPrintLocationServices : public KRPrintLocationServices
{
public:
    // Searches, lists, sections and the suggestion screen.
    bool isSearchingForMSRServices(GBPrintersManager &manager) override;
    bool isSearchingForMSRServicesWithSearchString(GBPrintersManager &manager) override;
    bool searchForNearMSRServices(GBPrintersManager &manager) override;
    bool searchForMSRServicesWithSearchString(
        GBPrintersManager &manager, const QString &searchString, bool usingCurrentLocation) override;
    void stopSearchingForMSRServicesWithSearchString(GBPrintersManager &manager) override;
    void removeMSRServicesFoundWithSearchString(GBPrintersManager &manager) override;
    std::optional<bool> MSVNearSearchHasSucceed(GBPrintersManager &manager) override;
    platform::ErrorPtr MSVNearSearchError(GBPrintersManager &manager) override;
    QList<GBPrinter::Ptr> foundMSRPrinters(GBPrintersManager &manager) override;
    QString MSRSearchString(GBPrintersManager &manager) override;
    std::shared_ptr<KRObjectsListComparator<GBPrinter::Ptr>> newNearServicesComparator() override;
    PrintersListPtr newDirectoriesList(const PrintersListPtr &printers) override;
    QList<GBPrinter::Ptr> directoryPrinters(PrintersList *list, const GBPrinter::Ptr &object) override;
    std::shared_ptr<KRPrintersListTableViewSection> newDirectoriesSection(const PrintersListPtr &list) override;
    std::unique_ptr<platform::ui::ViewController> newSuggestionViewController() override;

    // Positions and callouts on the map.
    std::optional<QGeoCoordinate> coordinateForPrinter(const GBPrinter &printer) override;
    std::shared_ptr<KRMSVPrinterCalloutViewController> newPrinterCalloutViewController(
        const GBPrinter::Ptr &printer) override;
    QSizeF calloutContentSize() override;
};
