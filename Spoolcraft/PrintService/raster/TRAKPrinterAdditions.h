#pragma once

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>

class GBModelInfo;
class GBPrinter;
class TRAKPrintService;

// Raster-path questions asked of a printer.
namespace TRAKPrinterAdditions {

std::shared_ptr<TRAKPrintService> TRAKPrintServiceOf(const GBPrinter &printer);
std::shared_ptr<GBModelInfo> modelInfo(const GBPrinter &printer);
// True when the printer has the raster service, else what its saved state says (invalid: nothing).
QVariant isWiFiPrinterNumber(const GBPrinter &printer);
bool isWiFiPrinter(const GBPrinter &printer);
bool isBeaconFeatureSupported(const GBPrinter &printer);
QString TRAKBonjourName(const GBPrinter &printer);

} // namespace TRAKPrinterAdditions
