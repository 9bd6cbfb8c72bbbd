/*
 * Answers questions about a printer by asking it for its print service of the raster type and
 * going on from that service. TRAKPrintServiceOf is the common first step; when it yields null,
 * each question has its own fallback: no model, the printer's saved state, or an empty name. The
 * beacon question tests the model name first and looks up the model's capabilities second.
 */
#include "TRAKPrinterAdditions.h"

#include "TRAKPrintService.h"

#include "Spoolcraft/PrintService/core/GBDeviceCapabilitiesAdditions.h"
#include "Spoolcraft/PrintService/core/GBModelInfo.h"
#include "Spoolcraft/PrintService/core/GBModelInfoManager.h"
#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "Spoolcraft/PrintService/core/NSStringModelNameExtension.h"

namespace TRAKPrinterAdditions {

std::shared_ptr<TRAKPrintService> TRAKPrintServiceOf(const GBPrinter &printer)
{
    return std::dynamic_pointer_cast<TRAKPrintService>(printer.printServiceWithType(GBPrintService::TRAKPrintServiceType));
}

std::shared_ptr<GBModelInfo> modelInfo(const GBPrinter &printer)
{
    const auto service = TRAKPrintServiceOf(printer);
    return service ? GBModelInfoManager::defaultManager().modelInfoForName(service->makeAndModelName()) : nullptr;
}

QVariant isWiFiPrinterNumber(const GBPrinter &printer)
{
    if (TRAKPrintServiceOf(printer))
        return true;
    return GBPrinter::stateValueForKey(QStringLiteral("isWiFiPrinterNumber"), printer.savedState());
}

bool isWiFiPrinter(const GBPrinter &printer)
{
    return isWiFiPrinterNumber(printer).toBool();
}

bool isBeaconFeatureSupported(const GBPrinter &printer)
{
    if (NSStringModelNameExtension::isCorinDeviceModelName(printer.makeAndModelName()))
        return false;
    const auto model = modelInfo(printer);
    // A printer whose model is not known counts as supporting the feature: a known model must say
    // that it does not.
    return !(model && GBDeviceCapabilitiesAdditions::isBeaconFeatureUnsupported(model->deviceCapabilities()));
}

QString TRAKBonjourName(const GBPrinter &printer)
{
    const auto service = TRAKPrintServiceOf(printer);
    return service ? service->bonjourName() : QString();
}

} // namespace TRAKPrinterAdditions
