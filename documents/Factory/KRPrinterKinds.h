#pragma once

#include <memory>

class GBPrinterBinding;

// The kinds of printer the choice of spool depends on, read from the printer's print services
// and, for a printer not seen on this network now, from its saved state.
namespace KRPrinterKinds {

// The printer prints through its cloud print service now.
bool isCloudSelected(const std::shared_ptr<GBPrinterBinding> &printer);
// The printer has the raster print service, or was saved as a Wi-Fi printer.
bool isWiFiPrinter(const std::shared_ptr<GBPrinterBinding> &printer);
// The printer has the print-location service, or was saved as such a printer.
bool isMSVPrinter(const std::shared_ptr<GBPrinterBinding> &printer);
bool isMSRPrinter(const std::shared_ptr<GBPrinterBinding> &printer);

} // namespace KRPrinterKinds
