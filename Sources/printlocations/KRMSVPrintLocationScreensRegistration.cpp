// Hands the print-location cells, the suggestion screen and the disclaimer screen to the printers
// screens and the preview.

#include "KRMSRPrintersListSuggestionViewController.h"
#include "KRMSVDisclaimerToPrintViewController.h"
#include "KRMSVPrinterCell.h"

#include "Sources/printers/KRPrinterCellFactory.h"
#include "Sources/printers/KRPrintersListScreenFactories.h"

namespace {

const bool msvPrintLocationScreensRegistered = [] {
    KRPrinterCellFactory::setPrintLocationCellClass(
        KRPrinterCellFactory::PrintLocationCell::Phone, KRPrinterCellFactory::cellClass<KRMSVPrinterCell>());
    KRPrinterCellFactory::setPrintLocationCellClass(
        KRPrinterCellFactory::PrintLocationCell::Tablet, KRPrinterCellFactory::cellClass<KRiPadMSVPrinterCell>());
    KRPrintersListScreenFactories::shared().printLocationsSuggestionClass
        = &KRMSRPrintersListSuggestionViewController::staticMetaObject;
    KRDisclaimerToPrintViewController::setMaker(
        [](const GBPrinter::Ptr &printer) -> std::shared_ptr<KRDisclaimerToPrintViewController> {
            return std::make_shared<KRMSVDisclaimerToPrintViewController>(printer);
        });
    return true;
}();

} // namespace
