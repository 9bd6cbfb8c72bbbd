/*
 * Reads a printer's cloud side through one typed lookup, so a printer without such a service
 * answers null or false, and its e-mail comes from the saved state.
 */
#include "GBPrinterCloudPrintAdditions.h"

#include "GBCPWhiteListServiceBrowser.h"

namespace GBPrinterCloudPrintAdditions {

GBCPPrintService::Ptr cloudPrintService(const GBPrinter &printer)
{
    return std::dynamic_pointer_cast<GBCPPrintService>(
        printer.printServiceWithType(GBPrintService::GBCPPrintServiceType));
}

bool isCloudPrintPrinter(const GBPrinter &printer)
{
    return cloudPrintService(printer) != nullptr;
}

bool isCloudSelected(const GBPrinter &printer)
{
    const auto current = printer.currentPrintService();
    // Testing the current service first keeps a printer with neither service from counting as
    // selected because two null pointers are equal.
    return current && current == cloudPrintService(printer);
}

bool isWhiteListed(const GBPrinter &printer)
{
    const auto service = cloudPrintService(printer);
    return service && service->searchInfo().value(GBCPWhiteListServiceBrowser::WhiteListedKey).toBool();
}

QString email(const GBPrinter &printer)
{
    if (const auto service = cloudPrintService(printer)) {
        const QString address = service->email();
        // An empty address counts as missing and falls through to the saved one.
        if (!address.isEmpty())
            return address;
    }
    const QVariant saved = GBPrinter::stateValueForKey(EmailStateKey, printer.savedState());
    return saved.isValid() ? saved.toString() : QString();
}

} // namespace GBPrinterCloudPrintAdditions
