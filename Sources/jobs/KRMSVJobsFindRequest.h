/*
 * Pairs the request for a user's jobs with a response for the same user, whose list is still empty
 * when response() returns it.
 */
#pragma once

#include "KRMSVRequest.h"

#include "OVJob.h"

#include <QtCore/QList>

class KRMSVJobsFindResponse : public KRMSVResponse
{
public:
    using KRMSVResponse::KRMSVResponse;
    // Newest first.
    QList<std::shared_ptr<OVJob>> jobs;
};

// Lists the jobs of a user.
class KRMSVJobsFindRequest : public KRMSVRequest
{
public:
    using KRMSVRequest::KRMSVRequest;
    std::shared_ptr<KRMSVResponse> response() const override { return std::make_shared<KRMSVJobsFindResponse>(user()); }
};
