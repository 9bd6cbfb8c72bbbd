/*
 * Passes a printer that is available and, tested second, a cloud print one.
 */
#include "KRPrintersListAddFilter.h"

#include "Spoolcraft/PrintService/core/GBPrinterKinds.h"

bool KRPrintersListAddFilter::filterStatusForPrinter(const GBPrinter &printer) const
{
    return printer.isAvailable() && GBPrinterKinds::isCloudPrintPrinter(printer);
}
