// Hooks the print-location facts into the printing core at load: the printer's saved-state keys,
// the printer kinds and the suggestion's order of print locations.
#include "GBPrinterMSVServiceAdditions.h"
#include "KRMSVPrintersListComparator.h"

#include "Spoolcraft/PrintService/core/GBPrinterKinds.h"
#include "Spoolcraft/PrintService/core/KRPrintersSuggestionManager.h"

namespace {

// A false flag is still a valid QVariant, so it differs from a value that was not set.
QVariant savedFlagValue(bool value)
{
    return QVariant(value);
}

// The constant exists for its initialiser, which runs the registrations. The order of static
// initialisers across source files is not fixed, so nothing called here may rely on another file's
// globals being ready.
const bool registeredKRMSVPrinterState = [] {
    namespace msv = GBPrinterMSVAdditions;
    GBPrinter::registerStateKey(msv::FoundWithSearchStringStateKey,
        [](const GBPrinter &p) { return savedFlagValue(msv::isFoundWithSearchString(p)); });
    GBPrinter::registerStateKey(
        msv::FoundAsNearStateKey, [](const GBPrinter &p) { return savedFlagValue(msv::isFoundAsNear(p)); });
    GBPrinter::registerStateKey(msv::SecurePullPrintQueueStateKey, &msv::isSecurePullPrintQueueNumber);
    GBPrinter::registerStateKey(msv::MSRPrinterNumberStateKey, &msv::isMSRPrinterNumber);
    GBPrinter::registerStateKey(msv::MSVPrinterNumberStateKey, &msv::isMSVPrinterNumber);

    // Held by reference: filling a copy would leave the shared hooks unset.
    auto &kinds = GBPrinterKinds::hooks();
    kinds.isMSVPrinter = &msv::isMSVPrinter;
    kinds.isMSRPrinter = &msv::isMSRPrinter;
    kinds.isFoundAsNear = &msv::isFoundAsNear;
    kinds.isFoundWithSearchString = &msv::isFoundWithSearchString;
    kinds.isSecurePullPrintQueue = &msv::isSecurePullPrintQueue;
    kinds.distance = &msv::distance;
    kinds.distanceRank = &msv::distanceRank;
    kinds.searchString = &msv::searchString;

    // Each call makes its own comparator, so a setting changed on one does not reach another.
    // Sorting of near services is switched on before the comparator is handed out.
    KRPrintersSuggestionManager::setMSVPrintersListComparatorFactory([]() -> KRPrintersListComparator::Ptr {
        auto comparator = std::make_shared<KRMSVPrintersListComparator>();
        comparator->setSortingNearServices(true);
        return comparator;
    });
    return true;
}();

} // namespace
