// Fills the print-location client's class methods with the per-user request managers, and the
// cloud print account manager's SDK operations with the enterprise SDK's.
#include "KRMSVServiceManager.h"
#include "KRMSVUserServiceManager.h"

#include "KRMSVAccountManagerOperations.h"
#include "KRPrintServicesAccountManager.h"
#include "KRPrintServicesBrowsingManager.h"
#include "OVPrint.h"

namespace {

// Walks the copy that allManagers returns, so the work runs without the class lock and the set may
// change meanwhile.
void forEachMSVManager(const std::function<void(KRMSVUserServiceManager &)> &work)
{
    for (const auto &manager : KRMSVUserServiceManager::allManagers())
        work(*manager);
}

// Runs during static initialisation: the lambda fills the operation tables, and the bool is there
// to trigger it.
const bool msvServiceManagerRegistered = [] {
    auto &ops = KRMSVServiceManager::operations();
    ops.submitRequest = [](const std::shared_ptr<KRMSVRequest> &request, platform::ErrorPtr *error) {
        // Makes the manager when the user has none yet. The request is read before the manager's
        // own null check, so it must not be null here.
        const auto manager = KRMSVUserServiceManager::MSVServiceManagerForUser(request->user());
        if (!manager) {
            platform::setError(error, platform::makeError(KRMSVServiceManager::MSVSDKErrorDomain, 0));
            return false;
        }
        return manager->submitRequest(request, error);
    };
    ops.cancelRequest = [](const std::shared_ptr<KRMSVRequest> &request) {
        // Cancelling looks for an existing manager only, because a user without one has nothing
        // queued.
        if (const auto manager = KRMSVUserServiceManager::existingManagerForUser(request->user()))
            manager->cancelRequest(request);
    };
    ops.cancelRequestsForDelegate = [](KRMSVRequestDelegate *delegate) {
        // One delegate may wait on requests of several users, so every manager is asked.
        forEachMSVManager(
            [delegate](KRMSVUserServiceManager &manager) { manager.cancelRequestsForDelegate(delegate); });
    };
    ops.cancelRequestsForUser = [](const std::shared_ptr<OVUser> &user) {
        if (const auto manager = KRMSVUserServiceManager::existingManagerForUser(user))
            manager->cancelAllRequests();
    };
    ops.cancelAllRequests
        = [] { forEachMSVManager([](KRMSVUserServiceManager &manager) { manager.cancelAllRequests(); }); };
    ops.resetMSVServiceManagerForUser = [](const std::shared_ptr<OVUser> &user) {
        // The test runs while the class lock is held. A null user matches the manager made for a
        // null user.
        KRMSVUserServiceManager::resetManagers([user](const std::shared_ptr<OVUser> &managed) {
            return KRMSVUserServiceManager::isSameUser(managed, user);
        });
    };
    ops.resetMSVServiceManagersForUsersWithAccountType = [](qint32 accountType) {
        KRMSVUserServiceManager::resetManagers([accountType](const std::shared_ptr<OVUser> &managed) {
            // The manager of a null user has no account type and is kept.
            return managed && managed->accountType() == accountType;
        });
    };
    // A null test matches every manager.
    ops.resetAllMSVServiceManagers = [] { KRMSVUserServiceManager::resetManagers(nullptr); };
    ops.MSRUser = []() -> std::shared_ptr<OVUser> {
        const auto &accounts = KRPrintServicesAccountManager::defaultManager();
        const KRPrintLocationsSDKUserPtr user = accounts ? accounts->MSRUser() : nullptr;
        // The account manager returns a general user type. The cast gives null for another kind of
        // user as well as for none, and the local pointer keeps the object alive while it is read.
        const auto *sdkUser = dynamic_cast<const KRMSVAccountManagerUser *>(user.get());
        return sdkUser ? sdkUser->user() : nullptr;
    };
    ops.cancelPrint = [](const std::shared_ptr<OVJob> &job) { OVPrint::cancelPrint(job); };

    // The cloud print account manager keeps its print-location user through the SDK.
    KRPrintLocationsSDK::operations() = KRMSVAccountManagerOperations::operations();

    // The printing core drops the public users' managers when the print-location user goes away.
    KRPrintServicesBrowsingManager::operations().resetMSVServiceManagersForUsersWithAccountType = [](qint64 type) {
        // The browsing table passes a qint64 while the account type is compared as a qint32, so it
        // is narrowed here.
        KRMSVServiceManager::resetMSVServiceManagersForUsersWithAccountType(static_cast<qint32>(type));
    };
    return true;
}();

} // namespace
