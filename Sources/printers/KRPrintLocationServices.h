#pragma once

#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "foundation/KRObjectsList.h"
#include "foundation/KRObjectsListComparator.h"
#include "platform/Error.h"
#include "platform/ui/ViewController.h"

#include <QtCore/QList>
#include <QtCore/QSizeF>
#include <QtPositioning/QGeoCoordinate>

#include <memory>
#include <optional>

class GBPrintersManager;
class KRMSVPrinterCalloutViewController;
class KRPrintersListTableViewSection;

// What the print-locations screens ask of the print-location subsystem, which registers its
// implementation at start-up. Until then: a text search ends at once finding nothing, lists are
// neither sorted nor grouped, the empty state is a plain screen, no printer has a position and
// no pin has a callout. Main thread.
class KRPrintLocationServices
{
public:
    using PrintersList = KRObjectsList<GBPrinter::Ptr>;
    using PrintersListPtr = std::shared_ptr<PrintersList>;

    static inline const QString ErrorDomain = QStringLiteral("KRMSVEnterpriseErrorDomain");
    // The near search had neither a search text nor a position to search near.
    static constexpr qint64 NoSearchCriteriaError = -999;

    virtual ~KRPrintLocationServices() = default;

    // The registered services, else ones that find nothing.
    static KRPrintLocationServices &shared();
    // Null puts back the ones that find nothing.
    static void registerServices(std::shared_ptr<KRPrintLocationServices> services);

    // The searches of the printers manager. The near search goes through the printing core's
    // browsing operations unless overridden; each started search reports its start and its end
    // (or failure) to the manager's delegates that adopt KRPrintersManagerDelegateMSRAddition.
    virtual bool isSearchingForMSRServices(GBPrintersManager &manager);
    virtual bool isSearchingForMSRServicesWithSearchString(GBPrintersManager &) { return false; }
    // False when no search started.
    virtual bool searchForNearMSRServices(GBPrintersManager &manager);
    virtual bool searchForMSRServicesWithSearchString(
        GBPrintersManager &, const QString &, bool /*usingCurrentLocation*/)
    {
        return false;
    }
    virtual void stopSearchingForMSRServicesWithSearchString(GBPrintersManager &) { }
    virtual void removeMSRServicesFoundWithSearchString(GBPrintersManager &) { }
    // None until a near search finished.
    virtual std::optional<bool> MSVNearSearchHasSucceed(GBPrintersManager &manager);
    virtual platform::ErrorPtr MSVNearSearchError(GBPrintersManager &) { return nullptr; }
    virtual QList<GBPrinter::Ptr> foundMSRPrinters(GBPrintersManager &) { return {}; }
    // The text of the running or last text search; empty for the near search.
    virtual QString MSRSearchString(GBPrintersManager &) { return QString(); }

    // Orders print locations as the near search found them; none leaves the order alone.
    virtual std::shared_ptr<KRObjectsListComparator<GBPrinter::Ptr>> newNearServicesComparator() { return nullptr; }
    // Groups print locations by directory: one object per directory, its first printer. Unregistered,
    // the printers themselves.
    virtual PrintersListPtr newDirectoriesList(const PrintersListPtr &printers) { return printers; }
    // The printers of the directory that an object of such a list stands for.
    virtual QList<GBPrinter::Ptr> directoryPrinters(PrintersList *, const GBPrinter::Ptr &object) { return { object }; }
    // The table section with one row per directory; none keeps the plain printer rows.
    virtual std::shared_ptr<KRPrintersListTableViewSection> newDirectoriesSection(const PrintersListPtr &)
    {
        return nullptr;
    }
    // The empty state of the print-locations list; none gives a plain screen.
    virtual std::unique_ptr<platform::ui::ViewController> newSuggestionViewController() { return nullptr; }

    // The print location's position; none for a printer without one.
    virtual std::optional<QGeoCoordinate> coordinateForPrinter(const GBPrinter &) { return std::nullopt; }
    // The callout of a print location on the map; none shows no callout.
    virtual std::shared_ptr<KRMSVPrinterCalloutViewController> newPrinterCalloutViewController(const GBPrinter::Ptr &)
    {
        return nullptr;
    }
    virtual QSizeF calloutContentSize() { return QSizeF(280, 120); }

    // Tells the printers manager's delegates about a print-location search.
    static void notifyDidStartSearching(GBPrintersManager &manager);
    static void notifyDidStopSearching(GBPrintersManager &manager);
    static void notifyFailedToSearch(GBPrintersManager &manager, const platform::ErrorPtr &error);
};
