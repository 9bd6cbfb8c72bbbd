#pragma once

#include "KRMSVPrintService.h"

#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "Spoolcraft/PrintService/core/GBPrinterMSVAdditions.h"

// A printer's print-location facts, read from its print-location service, else from the state
// saved for it at the last launch. The disclaimer and file-limit questions are the printing core's
// (GBPrinterMSVAdditions.h there); this library answers them through its hooks at load.
namespace GBPrinterMSVAdditions {

inline const QString FoundWithSearchStringStateKey = QStringLiteral("foundWithSearchString");
inline const QString FoundAsNearStateKey = QStringLiteral("foundAsNear");
inline const QString SecurePullPrintQueueStateKey = QStringLiteral("isSecurePullPrintQueue");
inline const QString MSRPrinterNumberStateKey = QStringLiteral("isMSRPrinterNumber");
inline const QString MSVPrinterNumberStateKey = QStringLiteral("isMSVPrinterNumber");

inline const QString SearchInfoTypeNear = QStringLiteral("SearchInfoTypeNear");
inline const QString SearchInfoTypeWithSearchString = QStringLiteral("SearchInfoTypeWithSearchString");
inline const QString SearchInfoSearchStringKey = QStringLiteral("SearchInfoSearchStringKey");
inline const QString SortIndexKey = QStringLiteral("SortIndex");

// Both name the printer's service of type "MSRPrintServiceType".
KRMSVPrintService::Ptr MSRPrintService(const GBPrinter &printer);
inline KRMSVPrintService::Ptr MSVPrintService(const GBPrinter &printer)
{
    return MSRPrintService(printer);
}
KRMSVPrintServiceDirectory::Ptr MSVServiceDirectory(const GBPrinter &printer);

QVariant isMSVPrinterNumber(const GBPrinter &printer);
QVariant isMSRPrinterNumber(const GBPrinter &printer);
bool isMSVPrinter(const GBPrinter &printer);
bool isMSRPrinter(const GBPrinter &printer);
QVariant isSecurePullPrintQueueNumber(const GBPrinter &printer);
bool isSecurePullPrintQueue(const GBPrinter &printer);

std::optional<double> distance(const GBPrinter &printer);
std::optional<quint64> distanceRank(const GBPrinter &printer);
QString phone(const GBPrinter &printer);
std::optional<double> latitude(const GBPrinter &printer);
std::optional<double> longitude(const GBPrinter &printer);

QList<std::shared_ptr<OVDisclaimer>> disclaimers(const GBPrinter &printer);

// From the service's search info; the found flags fall back to the saved state.
bool isFoundWithSearchString(const GBPrinter &printer);
bool isFoundAsNear(const GBPrinter &printer);
std::optional<quint64> foundWithSearchStringSortIndex(const GBPrinter &printer);
std::optional<quint64> foundAsNearSortIndex(const GBPrinter &printer);
QString searchString(const GBPrinter &printer);

} // namespace GBPrinterMSVAdditions
