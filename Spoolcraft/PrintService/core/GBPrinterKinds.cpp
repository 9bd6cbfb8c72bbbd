/*
 * Answers questions about what kind of printer a GBPrinter is and how it was found. An installed
 * hook decides first; without one, most answers come from the printer's services, their search
 * info or its saved state, and the rest are simply empty. The second namespace does the same for
 * the manager's near search, reading its outcome from the manager's info and starting it through
 * the browsing manager's operations. Hooks are shared by the whole process, so one installed later
 * changes the answers from then on.
 */
#include "GBPrinterKinds.h"

#include "GBPrintersManager.h"
#include "KRPrintServicesBrowsingManager.h"

namespace GBPrinterKinds {
namespace {

const QString NearSearchInfoKey = QStringLiteral("SearchInfoTypeNear");
const QString TextSearchInfoKey = QStringLiteral("SearchInfoTypeWithSearchString");

// A missing key or the null placeholder reads as an invalid variant, so the flag is false.
bool savedFlag(const GBPrinter &printer, const QString &key)
{
    return GBPrinter::stateValueForKey(key, printer.savedState()).toBool();
}

QVariantMap searchInfoOf(const GBPrintService::Ptr &service)
{
    return service ? service->searchInfo() : QVariantMap();
}

// The hook's answer replaces the fallback instead of being combined with it: a hook returning
// false wins even over a saved flag that is true. The fallback runs only when no hook is set.
template <class Hook, class Fallback> auto answer(const Hook &hook, const GBPrinter &printer, Fallback fallback)
{
    return hook ? hook(printer) : fallback();
}

} // namespace

Hooks &hooks()
{
    // Built on the first call, so hooks can be installed during static initialization of another
    // source file.
    static Hooks installed;
    return installed;
}

bool isWiFiPrinter(const GBPrinter &printer)
{
    return answer(hooks().isWiFiPrinter, printer, [&] {
        // A service counts even while unavailable. The saved flag keeps the answer for a printer
        // decoded from an archive, which has no services.
        return printer.printServiceWithType(GBPrintService::TRAKPrintServiceType) != nullptr
            || savedFlag(printer, QStringLiteral("isWiFiPrinterNumber"));
    });
}

GBPrintService::Ptr cloudPrintService(const GBPrinter &printer)
{
    return printer.printServiceWithType(GBPrintService::GBCPPrintServiceType);
}

bool isCloudPrintPrinter(const GBPrinter &printer)
{
    // No saved flag backs this up, so without a hook a printer that has lost its cloud service
    // stops counting as one.
    return answer(hooks().isCloudPrintPrinter, printer, [&] { return cloudPrintService(printer) != nullptr; });
}

bool isWhiteListed(const GBPrinter &printer)
{
    return answer(hooks().isWhiteListed, printer,
        [&] { return searchInfoOf(cloudPrintService(printer)).value(QStringLiteral("whiteListed")).toBool(); });
}

bool isMSVPrinter(const GBPrinter &printer)
{
    // One MSR service makes both this and isMSRPrinter true; without it, each goes by its own
    // saved flag.
    return answer(hooks().isMSVPrinter, printer, [&] {
        return printer.printServiceWithType(GBPrintService::MSRPrintServiceType) != nullptr
            || savedFlag(printer, QStringLiteral("isMSVPrinterNumber"));
    });
}

bool isMSRPrinter(const GBPrinter &printer)
{
    return answer(hooks().isMSRPrinter, printer, [&] {
        return printer.printServiceWithType(GBPrintService::MSRPrintServiceType) != nullptr
            || savedFlag(printer, QStringLiteral("isMSRPrinterNumber"));
    });
}

bool isFoundAsNear(const GBPrinter &printer)
{
    return answer(hooks().isFoundAsNear, printer, [&] {
        // Only the key's presence matters, so an entry holding false still counts.
        return searchInfoOf(printer.printServiceWithType(GBPrintService::MSRPrintServiceType))
            .contains(NearSearchInfoKey);
    });
}

bool isFoundWithSearchString(const GBPrinter &printer)
{
    return answer(hooks().isFoundWithSearchString, printer, [&] {
        return searchInfoOf(printer.printServiceWithType(GBPrintService::MSRPrintServiceType))
            .contains(TextSearchInfoKey);
    });
}

std::optional<quint64> distanceRank(const GBPrinter &printer)
{
    // No value means the rank is unknown, which differs from a rank of 0.
    return answer(hooks().distanceRank, printer, [] { return std::optional<quint64>(); });
}

bool isSecurePullPrintQueue(const GBPrinter &printer)
{
    return answer(hooks().isSecurePullPrintQueue, printer,
        [&] { return savedFlag(printer, QStringLiteral("isSecurePullPrintQueue")); });
}

std::optional<double> distance(const GBPrinter &printer)
{
    return answer(hooks().distance, printer, [] { return std::optional<double>(); });
}

QString email(const GBPrinter &printer)
{
    return answer(hooks().email, printer, [&] {
        const QVariant value = printer.valueForStateKey(QStringLiteral("email"));
        // A valid but empty current value still wins over the saved one.
        return value.isValid() ? value.toString()
                               : GBPrinter::stateValueForKey(QStringLiteral("email"), printer.savedState()).toString();
    });
}

QString searchString(const GBPrinter &printer)
{
    return answer(hooks().searchString, printer, [] { return QString(); });
}

QString cloudPrinterID(const GBPrintService &service)
{
    return hooks().cloudPrinterID ? hooks().cloudPrinterID(service) : QString();
}

QString cloudPrintServiceEmail(const GBPrintService &service)
{
    return hooks().cloudPrintServiceEmail ? hooks().cloudPrintServiceEmail(service) : QString();
}

} // namespace GBPrinterKinds

namespace GBPrintersManagerMSRAdditions {

Hooks &hooks()
{
    static Hooks installed;
    return installed;
}

bool isSearchingForNearMSRServices(GBPrintersManager &manager)
{
    return hooks().isSearchingForNearMSRServices && hooks().isSearchingForNearMSRServices(manager);
}

std::optional<bool> MSVNearSearchHasSucceed(const GBPrintersManager &manager)
{
    const QVariant value = manager.infoForKey(MSVNearSearchHasSucceedKey);
    // Keeps "no result recorded" apart from a search that failed.
    if (!value.isValid())
        return std::nullopt;
    return value.toBool();
}

bool searchForNearMSRServices(GBPrintersManager &manager)
{
    const auto &search = KRPrintServicesBrowsingManager::operations().searchForNearMSRServices;
    if (!search)
        return false;
    search(manager);
    // True means only that the search was called, not that it found anything.
    return true;
}

} // namespace GBPrintersManagerMSRAdditions
