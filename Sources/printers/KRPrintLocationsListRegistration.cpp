// Hands the print-locations lists to the phone printers screen and the tablet sheet.

#include "KRMSRPrintersListViewController.h"
#include "KRPrintersListScreenFactories.h"
#include "KRiPadMSRPrintersListViewController.h"

namespace {

const bool printLocationsListsRegistered = [] {
    auto &factories = KRPrintersListScreenFactories::shared();
    factories.makePrintLocationsList = [](GBPrintersManager *manager) -> std::unique_ptr<KRPrintersListViewController> {
        return std::make_unique<KRiPhoneMSRPrintersListViewController>(manager);
    };
    factories.makeiPadPrintLocationsList =
        [](GBPrintersManager *manager) -> std::unique_ptr<KRPrintersListViewController> {
        return std::make_unique<KRiPadMSRPrintersListViewController>(manager);
    };
    // The suggestion screen is not built here; the tablet sheet styles it once it is registered.
    return true;
}();

} // namespace
