/*
 * Pairs the directories request with its response: response() creates one for the request's own
 * user, with a directories list that starts out empty.
 */
#pragma once

#include "KRMSVRequest.h"

#include "OVDirectory.h"

#include <QtCore/QList>

class KRMSVDirectoriesFindResponse : public KRMSVResponse
{
public:
    using KRMSVResponse::KRMSVResponse;
    QList<std::shared_ptr<OVDirectory>> directories;
};

// Lists the directories of a user.
class KRMSVDirectoriesFindRequest : public KRMSVRequest
{
public:
    using KRMSVRequest::KRMSVRequest;
    std::shared_ptr<KRMSVResponse> response() const override
    {
        return std::make_shared<KRMSVDirectoriesFindResponse>(user());
    }
};
