#pragma once

#include "KRMSVRequest.h"

#include "OVDirectory.h"
#include "OVService.h"

class KRMSVServiceFindResponse : public KRMSVResponse
{
public:
    using KRMSVResponse::KRMSVResponse;
    std::shared_ptr<OVService> service;
    std::shared_ptr<OVDirectory> directory;
    // The service is a secure pull-print queue.
    bool accelerated = false;
};

// Brings an SDK service up to date together with its directory. The user is the service's.
class KRMSVServiceFindRequest : public KRMSVRequest
{
public:
    static std::shared_ptr<KRMSVServiceFindRequest> requestWithService(const std::shared_ptr<OVService> &service)
    {
        return std::make_shared<KRMSVServiceFindRequest>(service);
    }
    explicit KRMSVServiceFindRequest(std::shared_ptr<OVService> service)
        : KRMSVRequest(service ? service->user() : nullptr)
        , m_service(std::move(service))
    { }
    const std::shared_ptr<OVService> &service() const { return m_service; }

    std::shared_ptr<KRMSVResponse> response() const override
    {
        return std::make_shared<KRMSVServiceFindResponse>(user());
    }

private:
    std::shared_ptr<OVService> m_service;
};
