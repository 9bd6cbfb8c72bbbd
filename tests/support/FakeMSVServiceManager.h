#pragma once

// Header-only: the print-location client's interface belongs to the jobs library, which only the
// test programs that use this fake link.
#include "KRMSVServiceManager.h"

#include <QtCore/QList>

namespace testsupport {

// Fills the print-location operations for the scope: requests wait until the test answers them,
// the user is the test's, cancelled SDK jobs are recorded.
class FakeMSVServiceManager
{
public:
    FakeMSVServiceManager()
        : m_saved(KRMSVServiceManager::operations())
    {
        auto &ops = KRMSVServiceManager::operations();
        ops.submitRequest = [this](const std::shared_ptr<KRMSVRequest> &request, platform::ErrorPtr *error) {
            if (refuse) {
                platform::setError(error, platform::makeError(KRMSVServiceManager::MSVSDKErrorDomain, 7));
                return false;
            }
            pending.append(request);
            all.append(request);
            return true;
        };
        ops.cancelRequestsForDelegate = [this](KRMSVRequestDelegate *delegate) {
            pending.removeIf([delegate](const auto &request) { return request->delegate() == delegate; });
        };
        ops.MSRUser = [this] { return user; };
        ops.cancelPrint = [this](const std::shared_ptr<OVJob> &job) { cancelled.append(job); };
    }
    // Puts back what was filled before (the real client where the program links it).
    ~FakeMSVServiceManager() { KRMSVServiceManager::operations() = m_saved; }
    FakeMSVServiceManager(const FakeMSVServiceManager &) = delete;
    FakeMSVServiceManager &operator=(const FakeMSVServiceManager &) = delete;

    // Answers the oldest pending request.
    bool answer(const std::shared_ptr<KRMSVResponse> &response)
    {
        if (pending.isEmpty())
            return false;
        const auto request = pending.takeFirst();
        if (request->delegate())
            request->delegate()->MSVRequestDidFinishWithResponse(request.get(), response);
        return true;
    }
    bool fail()
    {
        if (pending.isEmpty())
            return false;
        const auto request = pending.takeFirst();
        if (request->delegate())
            request->delegate()->MSVRequestDidFailWithError(
                request.get(), platform::makeError(KRMSVServiceManager::MSVSDKErrorDomain, 1));
        return true;
    }

    std::shared_ptr<OVUser> user;
    bool refuse = false;
    QList<std::shared_ptr<KRMSVRequest>> pending;
    QList<std::shared_ptr<KRMSVRequest>> all;
    QList<std::shared_ptr<OVJob>> cancelled;

private:
    KRMSVServiceManager::Operations m_saved;
};

} // namespace testsupport
