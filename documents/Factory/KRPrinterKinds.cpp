/*
 * Sorts printers into kinds by the print services they offer. Each test first casts the binding to
 * GBPrinter, so a null binding or one of another class answers false. The three kind tests share
 * one helper, which accepts a matching service or a saved flag, while isCloudSelected looks at the
 * current service alone.
 */
#include "documents/Factory/KRPrinterKinds.h"

#include "Spoolcraft/PrintService/core/GBPrinter.h"

namespace KRPrinterKinds {
namespace {

bool hasServiceOrSavedFlag(const std::shared_ptr<GBPrinterBinding> &binding, const QString &type, const QString &key)
{
    const auto printer = std::dynamic_pointer_cast<GBPrinter>(binding);
    if (!printer)
        return false;
    for (const GBPrintService::Ptr &service : printer->printServices()) {
        if (service && service->printServiceType() == type)
            return true;
    }
    // Reached when no listed service matches, so a live service outweighs a saved flag of false. A
    // key that was not saved reads as false.
    return printer->savedState().value(key).toBool();
}

} // namespace

bool isCloudSelected(const std::shared_ptr<GBPrinterBinding> &binding)
{
    const auto printer = std::dynamic_pointer_cast<GBPrinter>(binding);
    const GBPrintService::Ptr current = printer ? printer->currentPrintService() : nullptr;
    return current && current->printServiceType() == GBPrintService::GBCPPrintServiceType;
}

bool isWiFiPrinter(const std::shared_ptr<GBPrinterBinding> &printer)
{
    return hasServiceOrSavedFlag(printer, GBPrintService::TRAKPrintServiceType, QStringLiteral("isWiFiPrinterNumber"));
}

bool isMSVPrinter(const std::shared_ptr<GBPrinterBinding> &printer)
{
    return hasServiceOrSavedFlag(printer, GBPrintService::MSRPrintServiceType, QStringLiteral("isMSVPrinterNumber"));
}

bool isMSRPrinter(const std::shared_ptr<GBPrinterBinding> &printer)
{
    return hasServiceOrSavedFlag(printer, GBPrintService::MSRPrintServiceType, QStringLiteral("isMSRPrinterNumber"));
}

} // namespace KRPrinterKinds
