// Fills what the printing core and the job history ask of the print locations: the account
// manager's print-location user, print services made from SDK services and the reset of the
// request managers when that user goes away.
#include "KRMSRPrintService.h"
#include "KRPrintServicesAccountManager.h"
#include "OVAccountManagerOperations.h"

#include "Spoolcraft/PrintService/core/KRPrintServicesBrowsingManager.h"

namespace {
const bool registeredKRMSVAccountUser = [] {
    auto &operations = KRMSVServiceManager::operations();
    if (!operations.MSRUser)
        operations.MSRUser = []() -> OVUserPtr {
            const auto *held = dynamic_cast<const OVAccountManagerUser *>(
                KRPrintServicesAccountManager::defaultManager()->MSRUser().get());
            return held ? held->user() : nullptr;
        };
    operations.makeMSRPrintService = [](const OVServicePtr &service) -> std::shared_ptr<GBPrintService> {
        return KRMSVPrintService::create<KRMSRPrintService>(service, nullptr);
    };
    KRPrintServicesBrowsingManager::operations().resetMSVServiceManagersForUsersWithAccountType
        = [](qint64 accountType) {
              KRMSVServiceManager::resetMSVServiceManagersForUsersWithAccountType(qint32(accountType));
          };
    return true;
}();
} // namespace
