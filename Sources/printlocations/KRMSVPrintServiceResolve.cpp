// Resolving a print location through the request manager.
#include "KRMSVPrintService.h"
#include "KRMSVServiceFindRequest.h"

// Puts the current user on the held service, replacing an absent or different one. Without a
// current user the service keeps the user it has.
void KRMSVPrintService::actForCurrentUser() const
{
    const OVUserPtr acting = user();
    if (m_service && acting && !(m_service->user() && m_service->user()->isEqual(acting)))
        m_service->setUser(acting);
}

void KRMSVPrintService::resolve()
{
    actForCurrentUser();
    const OVUserPtr acting = user();
    if (acting && !acting->isActivated()) {
        // The failure is reported 100 ms later, so the caller has returned from resolve() before
        // its listener hears of it.
        platform::Scheduler::current().schedule(std::chrono::milliseconds(100), &m_timerContext,
            [this] { notifyDidNotResolve(platform::makeError(ServiceErrorDomain, 0)); });
        return;
    }
    if (m_resolving)
        return;
    OVServicePtr service = m_service;
    // With no service held yet, a temporary one carrying just the user and the two IDs is enough
    // to ask with. It is not stored in m_service.
    if (!service) {
        service = std::make_shared<OVService>();
        service->setUser(acting);
        service->setServiceId(serviceID());
        service->setDirectoryId(directoryID());
    }
    resolveWithOVService(service);
}

void KRMSVPrintService::resolveWithOVService(const OVServicePtr &service)
{
    auto request = KRMSVServiceFindRequest::requestWithService(service);
    request->setDelegate(this);
    m_resolving = true;
    platform::ErrorPtr refused;
    // A refused request is reported right here, and the flag is cleared first, or later calls to
    // resolve() would return early.
    if (!KRMSVServiceManager::submitRequest(request, &refused)) {
        m_resolving = false;
        notifyDidNotResolve(refused);
    }
}

void KRMSVPrintService::MSVRequestDidFinishWithResponse(KRMSVRequest *, const std::shared_ptr<KRMSVResponse> &response)
{
    m_resolving = false;
    const auto *found = dynamic_cast<const KRMSVServiceFindResponse *>(response.get());
    // A missing directory is accepted for an anonymous search only; with a user it counts as a
    // failure.
    if (!found || !found->service || (!found->directory && user())) {
        notifyDidNotResolve(nullptr);
        return;
    }
    m_directory = found->directory ? KRMSVPrintServiceDirectory::createWithOVDirectory(found->directory)
                                   : KRMSVPrintServiceDirectory::createWithOVService(found->service);
    m_secureQueue = found->accelerated;
    // Runs last, when the directory and the queue kind of this answer are already in place.
    if (!updateWithOVService(found->service))
        notifyDidNotResolve(nullptr);
}

void KRMSVPrintService::MSVRequestDidFailWithError(KRMSVRequest *, const platform::ErrorPtr &error)
{
    // Cleared before notifying, so a listener may call resolve() again from its callback.
    m_resolving = false;
    notifyDidNotResolve(error);
}
