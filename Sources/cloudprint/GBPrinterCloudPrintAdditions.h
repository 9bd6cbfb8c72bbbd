#pragma once

#include "GBCPPrintService.h"

#include "Spoolcraft/PrintService/core/GBPrinter.h"

// What a printer answers about its cloud side.
namespace GBPrinterCloudPrintAdditions {

inline const QString EmailStateKey = QStringLiteral("email");

// The printer's service of type "GBCPPrintServiceType", or none.
GBCPPrintService::Ptr cloudPrintService(const GBPrinter &printer);
bool isCloudPrintPrinter(const GBPrinter &printer);
// The printer prints through its cloud print service now.
bool isCloudSelected(const GBPrinter &printer);
// Its cloud print service was found in the signed-in account's printer list.
bool isWhiteListed(const GBPrinter &printer);
// The cloud print service's e-mail, else the one saved with the printer's state; null for none.
QString email(const GBPrinter &printer);

} // namespace GBPrinterCloudPrintAdditions
