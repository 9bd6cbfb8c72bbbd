// Hands the print-location cells, the suggestion screen and the disclaimer screens to the printers
// screens, the preview and the print-location info sections.

#include "KRMSRPrintersListSuggestionViewController.h"
#include "KRMSVDisclaimerToPrintViewController.h"
#include "KRMSVDisclaimersViewController.h"
#include "KRMSVPrinterLegalInfoTableViewSection.h"
#include "KRMSVPrinterCell.h"

#include "Sources/printers/KRPrinterCellFactory.h"
#include "Sources/printers/KRPrintersListScreenFactories.h"

namespace {

// The constant exists for the sake of its initialiser, which does the registering while the
// program loads, before any screen is asked for.
const bool msvPrintLocationScreensRegistered = [] {
    // Phone and tablet have separate entries, so a change to the cell must be considered for both
    // classes.
    KRPrinterCellFactory::setPrintLocationCellClass(
        KRPrinterCellFactory::PrintLocationCell::Phone, KRPrinterCellFactory::cellClass<KRMSVPrinterCell>());
    KRPrinterCellFactory::setPrintLocationCellClass(
        KRPrinterCellFactory::PrintLocationCell::Tablet, KRPrinterCellFactory::cellClass<KRiPadMSVPrinterCell>());
    KRPrintersListScreenFactories::shared().printLocationsSuggestionClass
        = &KRMSRPrintersListSuggestionViewController::staticMetaObject;
    // The declared return type turns the concrete controller into its base, which is all the
    // caller sees.
    KRDisclaimerToPrintViewController::setMaker(
        [](const GBPrinter::Ptr &printer) -> std::shared_ptr<KRDisclaimerToPrintViewController> {
            return std::make_shared<KRMSVDisclaimerToPrintViewController>(printer);
        });
    // The disclaimers are read from the printer each time a screen is made, not when this maker is
    // registered.
    KRMSVPrinterLegalInfoTableViewSection::setDisclaimersScreenMaker(
        [](const GBPrinter::Ptr &printer) -> std::shared_ptr<platform::ui::ViewController> {
            return KRMSVDisclaimersViewController::create(KRMSVDisclaimersViewController::disclaimersOfPrinter(printer));
        });
    return true;
}();

} // namespace
