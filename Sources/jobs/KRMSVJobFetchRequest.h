/*
 * Pairs the request for one job with the response that carries it back: response() makes a
 * response for the same user, whose job is null until it is filled in.
 */
#pragma once

#include "KRMSVRequest.h"

#include "OVJob.h"

class KRMSVJobFetchResponse : public KRMSVResponse
{
public:
    using KRMSVResponse::KRMSVResponse;
    std::shared_ptr<OVJob> job;
};

// Fetches the current state of one job of a user.
class KRMSVJobFetchRequest : public KRMSVRequest
{
public:
    // Null without a job.
    static std::shared_ptr<KRMSVJobFetchRequest> requestWithUser(
        const std::shared_ptr<OVUser> &user, const std::shared_ptr<OVJob> &job)
    {
        // Only this factory checks for a job; the public constructor below stores whatever it is
        // given.
        if (!job)
            return nullptr;
        return std::make_shared<KRMSVJobFetchRequest>(user, job);
    }
    KRMSVJobFetchRequest(std::shared_ptr<OVUser> user, std::shared_ptr<OVJob> job)
        : KRMSVRequest(std::move(user))
        , m_job(std::move(job))
    { }
    const std::shared_ptr<OVJob> &job() const { return m_job; }
    std::shared_ptr<KRMSVResponse> response() const override { return std::make_shared<KRMSVJobFetchResponse>(user()); }

private:
    std::shared_ptr<OVJob> m_job;
};
