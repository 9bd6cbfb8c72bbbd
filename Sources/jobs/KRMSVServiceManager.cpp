#include "KRMSVServiceManager.h"

KRMSVServiceManager::Operations &KRMSVServiceManager::operations()
{
    static Operations filled;
    return filled;
}

bool KRMSVServiceManager::submitRequest(const std::shared_ptr<KRMSVRequest> &request, platform::ErrorPtr *error)
{
    const auto &submit = operations().submitRequest;
    if (request && submit)
        return submit(request, error);
    platform::setError(error, platform::makeError(MSVSDKErrorDomain, 0));
    return false;
}

void KRMSVServiceManager::cancelRequest(const std::shared_ptr<KRMSVRequest> &request)
{
    if (const auto &cancel = operations().cancelRequest; cancel && request)
        cancel(request);
}

void KRMSVServiceManager::cancelRequestsForDelegate(KRMSVRequestDelegate *delegate)
{
    if (const auto &cancel = operations().cancelRequestsForDelegate; cancel && delegate)
        cancel(delegate);
}

void KRMSVServiceManager::cancelRequestsForUser(const std::shared_ptr<OVUser> &user)
{
    if (const auto &cancel = operations().cancelRequestsForUser)
        cancel(user);
}

void KRMSVServiceManager::cancelAllRequests()
{
    if (const auto &cancel = operations().cancelAllRequests)
        cancel();
}

void KRMSVServiceManager::resetMSVServiceManagerForUser(const std::shared_ptr<OVUser> &user)
{
    if (const auto &reset = operations().resetMSVServiceManagerForUser)
        reset(user);
}

void KRMSVServiceManager::resetMSVServiceManagersForUsersWithAccountType(qint32 accountType)
{
    if (const auto &reset = operations().resetMSVServiceManagersForUsersWithAccountType)
        reset(accountType);
}

void KRMSVServiceManager::resetAllMSVServiceManagers()
{
    if (const auto &reset = operations().resetAllMSVServiceManagers)
        reset();
}

std::shared_ptr<OVUser> KRMSVServiceManager::MSRUser()
{
    const auto &user = operations().MSRUser;
    return user ? user() : nullptr;
}

void KRMSVServiceManager::cancelPrint(const std::shared_ptr<OVJob> &job)
{
    if (const auto &cancel = operations().cancelPrint; cancel && job)
        cancel(job);
}

std::shared_ptr<GBPrintService> KRMSVServiceManager::MSRPrintServiceWithOVService(
    const std::shared_ptr<OVService> &service)
{
    const auto &make = operations().makeMSRPrintService;
    // A service without an ID names no location.
    if (!make || !service || service->serviceId().isEmpty())
        return nullptr;
    return make(service);
}
