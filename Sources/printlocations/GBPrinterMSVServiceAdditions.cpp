/*
 * Answers questions about a printer from its KRMSVPrintService and, for some yes-or-no questions,
 * from the printer's saved state when it has no such service. The accessors go through
 * MSRPrintService or the directory behind it and turn a missing service into an empty result.
 * Distance, position, phone and sort indexes have no saved fallback. During static initialisation
 * the same accessors are installed in the shared hooks that decide on file limits and disclaimers.
 */
#include "GBPrinterMSVServiceAdditions.h"

#include "KRMSVPrintServiceDirectoryManager.h"

namespace GBPrinterMSVAdditions {

namespace {

QVariant savedPrinterState(const GBPrinter &printer, const QString &key)
{
    return GBPrinter::stateValueForKey(key, printer.savedState());
}

// The entry one search type left in the service's search info; none without the service.
std::optional<QVariantMap> searchEntry(const GBPrinter &printer, const QString &type)
{
    const auto service = MSRPrintService(printer);
    if (!service)
        return std::nullopt;
    // The local service pointer keeps the service alive while info is in use.
    const QVariantMap &info = service->searchInfo();
    // Presence is tested apart from content: a type stored with an empty map still counts as
    // found, while an absent type does not.
    if (!info.contains(type))
        return std::nullopt;
    return info.value(type).toMap();
}

// Gives none for a missing entry, a missing key, or a value that does not convert to a number,
// such as "abc". Index 0 is a real index and stays distinct from none.
std::optional<quint64> sortIndexOf(const std::optional<QVariantMap> &entry)
{
    if (!entry || !entry->contains(SortIndexKey))
        return std::nullopt;
    bool ok = false;
    const qulonglong index = entry->value(SortIndexKey).toULongLong(&ok);
    return ok ? std::optional<quint64>(index) : std::nullopt;
}

} // namespace

// Null when the printer has no service of this type, and also when the service is of another
// class, since the cast is checked.
KRMSVPrintService::Ptr MSRPrintService(const GBPrinter &printer)
{
    return std::dynamic_pointer_cast<KRMSVPrintService>(
        printer.printServiceWithType(GBPrintService::MSRPrintServiceType));
}

// Null has two causes: no service, or a service without a directory.
KRMSVPrintServiceDirectory::Ptr MSVServiceDirectory(const GBPrinter &printer)
{
    const auto service = MSRPrintService(printer);
    return service ? service->directory() : nullptr;
}

// Having the service is itself the yes. This and isMSRPrinterNumber make the same test and differ
// only in the saved key they fall back on.
QVariant isMSVPrinterNumber(const GBPrinter &printer)
{
    return MSRPrintService(printer) ? QVariant(true) : savedPrinterState(printer, MSVPrinterNumberStateKey);
}

QVariant isMSRPrinterNumber(const GBPrinter &printer)
{
    return MSRPrintService(printer) ? QVariant(true) : savedPrinterState(printer, MSRPrinterNumberStateKey);
}

// An invalid QVariant converts to false, so a printer with nothing known about it counts as no.
bool isMSVPrinter(const GBPrinter &printer)
{
    return isMSVPrinterNumber(printer).toBool();
}

bool isMSRPrinter(const GBPrinter &printer)
{
    return isMSRPrinterNumber(printer).toBool();
}

// Unlike the two above, having the service does not settle the answer: the service is asked and
// may say no.
QVariant isSecurePullPrintQueueNumber(const GBPrinter &printer)
{
    const auto service = MSRPrintService(printer);
    return service ? QVariant(service->isSecureQueue()) : savedPrinterState(printer, SecurePullPrintQueueStateKey);
}

bool isSecurePullPrintQueue(const GBPrinter &printer)
{
    return isSecurePullPrintQueueNumber(printer).toBool();
}

// Empty both without a service and when the service itself has no distance.
std::optional<double> distance(const GBPrinter &printer)
{
    const auto service = MSRPrintService(printer);
    return service ? service->distance() : std::nullopt;
}

std::optional<quint64> distanceRank(const GBPrinter &printer)
{
    const auto service = MSRPrintService(printer);
    return service ? service->distanceRank() : std::nullopt;
}

QString phone(const GBPrinter &printer)
{
    const auto service = MSRPrintService(printer);
    return service ? service->phone() : QString();
}

std::optional<double> latitude(const GBPrinter &printer)
{
    const auto service = MSRPrintService(printer);
    return service ? service->latitude() : std::nullopt;
}

std::optional<double> longitude(const GBPrinter &printer)
{
    const auto service = MSRPrintService(printer);
    return service ? service->longitude() : std::nullopt;
}

QList<std::shared_ptr<OVDisclaimer>> disclaimers(const GBPrinter &printer)
{
    const auto directory = MSVServiceDirectory(printer);
    return directory ? directory->disclaimers() : QList<std::shared_ptr<OVDisclaimer>>();
}

// When there is a service its search info alone decides, even if the saved state says otherwise;
// the saved flag is for printers without one.
bool isFoundWithSearchString(const GBPrinter &printer)
{
    if (MSRPrintService(printer))
        return searchEntry(printer, SearchInfoTypeWithSearchString).has_value();
    return savedPrinterState(printer, FoundWithSearchStringStateKey).toBool();
}

bool isFoundAsNear(const GBPrinter &printer)
{
    if (MSRPrintService(printer))
        return searchEntry(printer, SearchInfoTypeNear).has_value();
    return savedPrinterState(printer, FoundAsNearStateKey).toBool();
}

// Read from the service only, so a printer that counts as found through its saved state has no
// index.
std::optional<quint64> foundWithSearchStringSortIndex(const GBPrinter &printer)
{
    return sortIndexOf(searchEntry(printer, SearchInfoTypeWithSearchString));
}

std::optional<quint64> foundAsNearSortIndex(const GBPrinter &printer)
{
    return sortIndexOf(searchEntry(printer, SearchInfoTypeNear));
}

QString searchString(const GBPrinter &printer)
{
    const auto entry = searchEntry(printer, SearchInfoTypeWithSearchString);
    return entry ? entry->value(SearchInfoSearchStringKey).toString() : QString();
}

namespace {

// The printing core asks these of any printer; printers without a print-location service keep
// its defaults: no disclaimer, no file limit.
const bool registeredGBPrinterMSVServiceAdditions = [] {
    // The constant exists for this initialiser, which runs once with the static objects. The
    // reference matters: a copy would leave the shared hooks unset.
    auto &installed = hooks();
    installed.maxJobFileNumber = [](const GBPrinter &printer) -> quint64 {
        const auto service = MSRPrintService(printer);
        return service ? service->maxJobFileNumber() : 0;
    };
    // A missing directory gives false and ends the test before it is dereferenced.
    installed.hasPermanentDisclaimer = [](const GBPrinter &printer) {
        const auto directory = MSVServiceDirectory(printer);
        return directory && directory->disclaimerDisplay() == KRMSVPrintServiceDirectory::AlwaysDisplay;
    };
    // An ordinary printer has no directory and is not MSV, so the answer is no; with a directory,
    // the manager decides.
    installed.showDisclaimer = [](const GBPrinter &printer) {
        const auto directory = MSVServiceDirectory(printer);
        // A location restored from the saved state has no directory yet: its disclaimer is due.
        if (!directory)
            return isMSVPrinter(printer);
        return KRMSVPrintServiceDirectoryManager::showDisclaimerForMSVPrintServiceDirectory(*directory);
    };
    // No remembers the directory for good; yes records nothing.
    installed.setShowDisclaimer = [](GBPrinter &printer, bool show) {
        // The directory is what a no is saved under, so without one nothing is recorded.
        const auto directory = MSVServiceDirectory(printer);
        if (!show && directory)
            KRMSVPrintServiceDirectoryManager::saveDirectoryWithoutDisclaimer(*directory);
    };
    return true;
}();

} // namespace

} // namespace GBPrinterMSVAdditions
