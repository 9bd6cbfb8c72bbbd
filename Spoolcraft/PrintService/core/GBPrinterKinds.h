#pragma once

#include "GBPrinter.h"

#include <functional>
#include <optional>

class GBPrintersManager;

// What lists, favourites, suggestion and search ask of a printer about the print paths that the
// raster, cloud and print-location subsystems add. Each of those subsystems may replace its
// answers at start-up; until then each is read from the printer's services, their search
// information and its saved state. Main thread.
namespace GBPrinterKinds {

struct Hooks
{
    std::function<bool(const GBPrinter &)> isWiFiPrinter;
    std::function<bool(const GBPrinter &)> isCloudPrintPrinter;
    std::function<bool(const GBPrinter &)> isWhiteListed;
    std::function<bool(const GBPrinter &)> isMSVPrinter;
    std::function<bool(const GBPrinter &)> isMSRPrinter;
    std::function<bool(const GBPrinter &)> isFoundAsNear;
    std::function<bool(const GBPrinter &)> isFoundWithSearchString;
    std::function<std::optional<quint64>(const GBPrinter &)> distanceRank;
    std::function<bool(const GBPrinter &)> isSecurePullPrintQueue;
    std::function<std::optional<double>(const GBPrinter &)> distance;
    std::function<QString(const GBPrinter &)> email;
    std::function<QString(const GBPrinter &)> searchString;
    // Of a cloud print service: its cloud printer ID and its printer's e-mail address.
    std::function<QString(const GBPrintService &)> cloudPrinterID;
    std::function<QString(const GBPrintService &)> cloudPrintServiceEmail;
};
// Unset members fall back to the defaults.
Hooks &hooks();

// A raster network printer, or one saved as such.
bool isWiFiPrinter(const GBPrinter &printer);
// Holds a cloud print service.
bool isCloudPrintPrinter(const GBPrinter &printer);
GBPrintService::Ptr cloudPrintService(const GBPrinter &printer);
// Its cloud print service was found in the signed-in account's printer list.
bool isWhiteListed(const GBPrinter &printer);
// A print location, or one saved as such.
bool isMSVPrinter(const GBPrinter &printer);
bool isMSRPrinter(const GBPrinter &printer);
bool isFoundAsNear(const GBPrinter &printer);
bool isFoundWithSearchString(const GBPrinter &printer);
// The print location's distance rank; none for other printers.
std::optional<quint64> distanceRank(const GBPrinter &printer);
// A print location that holds jobs until they are released with a PIN, or one saved as such.
bool isSecurePullPrintQueue(const GBPrinter &printer);
// The print location's distance from the user in metres; none for other printers.
std::optional<double> distance(const GBPrinter &printer);
// The cloud printer's e-mail address; empty for none.
QString email(const GBPrinter &printer);
// The text a print location was found with; empty for none.
QString searchString(const GBPrinter &printer);
// Empty for none, and for any service until the cloud print subsystem answers.
QString cloudPrinterID(const GBPrintService &service);
QString cloudPrintServiceEmail(const GBPrintService &service);

} // namespace GBPrinterKinds

// The printers manager's side of the print-location search, filled by the print-location
// subsystem; unfilled, there is no search and none has succeeded.
namespace GBPrintersManagerMSRAdditions {

inline const QString MSVNearSearchHasSucceedKey = QStringLiteral("MSVNearSearchHasSucceed");

struct Hooks
{
    std::function<bool(GBPrintersManager &)> isSearchingForNearMSRServices;
};
Hooks &hooks();

bool isSearchingForNearMSRServices(GBPrintersManager &manager);
// Read from the manager's info: none before a near search started, then whether one succeeded.
std::optional<bool> MSVNearSearchHasSucceed(const GBPrintersManager &manager);
// Starts the near search through the print services browsing manager's operations; false when
// no search is registered, so none will ever report its end.
bool searchForNearMSRServices(GBPrintersManager &manager);

} // namespace GBPrintersManagerMSRAdditions

// Told about the print-location search by the subsystem that runs it; a printers manager
// delegate that also adopts this protocol is told, on the main thread.
class KRPrintersManagerDelegateMSRAddition
{
public:
    virtual ~KRPrintersManagerDelegateMSRAddition() = default;
    virtual void printersManagerDidStartSearchingForMSRServices(GBPrintersManager *manager) { Q_UNUSED(manager); }
    virtual void printersManagerDidStopSearchingForMSRServices(GBPrintersManager *manager) { Q_UNUSED(manager); }
    virtual void printersManagerFailedToSearchForMSRServicesWithError(
        GBPrintersManager *manager, const platform::ErrorPtr &error)
    {
        Q_UNUSED(manager);
        Q_UNUSED(error);
    }
};
