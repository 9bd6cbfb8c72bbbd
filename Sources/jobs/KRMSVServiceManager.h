#pragma once

#include "OVJob.h"
#include "OVService.h"

#include "platform/Error.h"

#include <functional>
#include <memory>

class GBPrintService;
class KRMSVRequest;
class KRMSVResponse;

// A requester of the print-location client; both callbacks are optional and come on the
// delegate's thread.
class KRMSVRequestDelegate
{
public:
    virtual ~KRMSVRequestDelegate() = default;
    virtual void MSVRequestDidFinishWithResponse(KRMSVRequest *request, const std::shared_ptr<KRMSVResponse> &response)
    {
        Q_UNUSED(request);
        Q_UNUSED(response);
    }
    virtual void MSVRequestDidFailWithError(KRMSVRequest *request, const platform::ErrorPtr &error)
    {
        Q_UNUSED(request);
        Q_UNUSED(error);
    }
};

class KRMSVRequest
{
public:
    explicit KRMSVRequest(std::shared_ptr<OVUser> user)
        : m_user(std::move(user))
    { }
    virtual ~KRMSVRequest() = default;
    const std::shared_ptr<OVUser> &user() const { return m_user; }
    KRMSVRequestDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRMSVRequestDelegate *delegate) { m_delegate = delegate; }

private:
    std::shared_ptr<OVUser> m_user;
    KRMSVRequestDelegate *m_delegate = nullptr;
};

class KRMSVResponse
{
public:
    virtual ~KRMSVResponse() = default;
};

// Lists the jobs of a user.
class KRMSVJobsFindRequest : public KRMSVRequest
{
public:
    using KRMSVRequest::KRMSVRequest;
};

class KRMSVJobsFindResponse : public KRMSVResponse
{
public:
    // Newest first.
    QList<std::shared_ptr<OVJob>> jobs;
};

// Fetches the current state of one job of a user.
class KRMSVJobFetchRequest : public KRMSVRequest
{
public:
    // Null without a job.
    static std::shared_ptr<KRMSVJobFetchRequest> requestWithUser(
        const std::shared_ptr<OVUser> &user, const std::shared_ptr<OVJob> &job)
    {
        if (!job)
            return nullptr;
        return std::make_shared<KRMSVJobFetchRequest>(user, job);
    }
    KRMSVJobFetchRequest(std::shared_ptr<OVUser> user, std::shared_ptr<OVJob> job)
        : KRMSVRequest(std::move(user))
        , m_job(std::move(job))
    { }
    const std::shared_ptr<OVJob> &job() const { return m_job; }

private:
    std::shared_ptr<OVJob> m_job;
};

class KRMSVJobFetchResponse : public KRMSVResponse
{
public:
    std::shared_ptr<OVJob> job;
};

// The print-location client and the few calls of that subsystem the job history makes. The
// print-location subsystem fills the operations at start-up; until then there is no user,
// requests fail with "MSVSDKErrorDomain" and the rest does nothing.
class KRMSVServiceManager
{
public:
    static inline const QString MSVSDKErrorDomain = QStringLiteral("MSVSDKErrorDomain");

    struct Operations
    {
        // Submits to the manager of the request's user; false with the error when it cannot.
        std::function<bool(const std::shared_ptr<KRMSVRequest> &, platform::ErrorPtr *)> submitRequest;
        std::function<void(KRMSVRequestDelegate *)> cancelRequestsForDelegate;
        // The account manager's print-location user.
        std::function<std::shared_ptr<OVUser>()> MSRUser;
        // Cancels an SDK print job.
        std::function<void(const std::shared_ptr<OVJob> &)> cancelPrint;
        // The print-location service of an SDK service (no directory).
        std::function<std::shared_ptr<GBPrintService>(const std::shared_ptr<OVService> &)> makeMSRPrintService;
    };
    static Operations &operations();

    static bool submitRequest(const std::shared_ptr<KRMSVRequest> &request, platform::ErrorPtr *error = nullptr);
    static void cancelRequestsForDelegate(KRMSVRequestDelegate *delegate);
    static std::shared_ptr<OVUser> MSRUser();
    static void cancelPrint(const std::shared_ptr<OVJob> &job);
    static std::shared_ptr<GBPrintService> MSRPrintServiceWithOVService(const std::shared_ptr<OVService> &service);
};
