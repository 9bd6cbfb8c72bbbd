// The print-location user is the one the cloud print account manager holds.
#include "KRMSVServiceManager.h"
#include "KRPrintServicesAccountManager.h"
#include "OVAccountManagerOperations.h"

namespace {
const bool registeredKRMSVAccountUser = [] {
    auto &operations = KRMSVServiceManager::operations();
    if (!operations.MSRUser)
        operations.MSRUser = []() -> OVUserPtr {
            const auto *held
                = dynamic_cast<const OVAccountManagerUser *>(KRPrintServicesAccountManager::defaultManager()->MSRUser().get());
            return held ? held->user() : nullptr;
        };
    return true;
}();
} // namespace
