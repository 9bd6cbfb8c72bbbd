// Fills what the job history asks of the print locations: print services made from SDK services.
// The print-location user and the managers' reset are filled with the request managers.
#include "KRMSRPrintService.h"
#include "KRMSVServiceManager.h"

namespace {
const bool registeredKRMSRPrintServiceMaker = [] {
    auto &operations = KRMSVServiceManager::operations();
    operations.makeMSRPrintService = [](const OVServicePtr &service) -> std::shared_ptr<GBPrintService> {
        return KRMSVPrintService::create<KRMSRPrintService>(service, nullptr);
    };
    return true;
}();
} // namespace
