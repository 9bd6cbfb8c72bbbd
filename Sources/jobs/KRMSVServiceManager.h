#pragma once

#include "KRMSVJobFetchRequest.h"
#include "KRMSVJobsFindRequest.h"
#include "KRMSVRequest.h"

#include "OVJob.h"
#include "OVService.h"

#include "platform/Error.h"

#include <functional>
#include <memory>

class GBPrintService;

// The print-location client: every request of the application reaches the SDK through these
// class methods, which hand it to the request manager of the request's user. The print-location
// subsystem fills the operations at start-up; until then there is no user, requests are refused
// with "MSVSDKErrorDomain" and the rest does nothing.
class KRMSVServiceManager
{
public:
    static inline const QString MSVSDKErrorDomain = QStringLiteral("MSVSDKErrorDomain");

    struct Operations
    {
        // Submits to the manager of the request's user; false with the error when it cannot.
        std::function<bool(const std::shared_ptr<KRMSVRequest> &, platform::ErrorPtr *)> submitRequest;
        std::function<void(const std::shared_ptr<KRMSVRequest> &)> cancelRequest;
        std::function<void(KRMSVRequestDelegate *)> cancelRequestsForDelegate;
        std::function<void(const std::shared_ptr<OVUser> &)> cancelRequestsForUser;
        std::function<void()> cancelAllRequests;
        // Cancel everything of the manager(s) and drop them.
        std::function<void(const std::shared_ptr<OVUser> &)> resetMSVServiceManagerForUser;
        std::function<void(qint32)> resetMSVServiceManagersForUsersWithAccountType;
        std::function<void()> resetAllMSVServiceManagers;
        // The account manager's print-location user.
        std::function<std::shared_ptr<OVUser>()> MSRUser;
        // Cancels an SDK print job.
        std::function<void(const std::shared_ptr<OVJob> &)> cancelPrint;
        // The print-location service of an SDK service (no directory).
        std::function<std::shared_ptr<GBPrintService>(const std::shared_ptr<OVService> &)> makeMSRPrintService;
    };
    static Operations &operations();

    static bool submitRequest(const std::shared_ptr<KRMSVRequest> &request, platform::ErrorPtr *error = nullptr);
    static void cancelRequest(const std::shared_ptr<KRMSVRequest> &request);
    static void cancelRequestsForDelegate(KRMSVRequestDelegate *delegate);
    static void cancelRequestsForUser(const std::shared_ptr<OVUser> &user);
    static void cancelAllRequests();
    static void resetMSVServiceManagerForUser(const std::shared_ptr<OVUser> &user);
    // Account type 0 public, 1 enterprise.
    static void resetMSVServiceManagersForUsersWithAccountType(qint32 accountType);
    static void resetAllMSVServiceManagers();

    static std::shared_ptr<OVUser> MSRUser();
    static void cancelPrint(const std::shared_ptr<OVJob> &job);
    static std::shared_ptr<GBPrintService> MSRPrintServiceWithOVService(const std::shared_ptr<OVService> &service);
};
