/*
 * Answers a group of find requests for one user with a single SDK call. onStart() gathers the
 * distinct services and picks either a full sync or a fetch of one service; the matching SDK
 * callback then fills each request's response, tells its delegate and finishes the operation. The
 * two flags set at start record which call is running, so that a cancel stops the right one. The
 * callbacks share a fixed order: release the hold that keeps the operation alive, take the lock,
 * and give up if the operation has already finished.
 */
#include "KRMSVFindOperation.h"

#include "KRMSVDirectoriesFindRequest.h"
#include "KRMSVJobsFindRequest.h"
#include "KRMSVServiceFindRequest.h"

#include "OVSearch.h"

namespace {

// The registration is a side effect of this initialiser, which runs at program load; nothing here
// reads the value.
const bool findOperationRegistered = KRMSVOperation::registerMSVOperationClass<KRMSVFindOperation>();

// Filters by dynamic cast and keeps the order of arrival. A request of another kind casts to null
// and is left out, so the result holds no null entries.
template <class T> QList<std::shared_ptr<T>> findRequestsOfKind(const QList<std::shared_ptr<KRMSVRequest>> &all)
{
    QList<std::shared_ptr<T>> found;
    for (const auto &request : all) {
        if (auto typed = std::dynamic_pointer_cast<T>(request))
            found.append(std::move(typed));
    }
    return found;
}

// Two different objects with empty IDs count as different services, since an empty ID identifies
// nothing; the same object matches itself even without an ID.
bool sameFindService(const std::shared_ptr<OVService> &a, const std::shared_ptr<OVService> &b)
{
    return a == b || (a && b && !a->serviceId().isEmpty() && a->serviceId() == b->serviceId());
}

std::shared_ptr<OVService> findServiceWithID(
    const QList<std::shared_ptr<OVService>> &services, const QString &serviceID)
{
    for (const auto &service : services) {
        if (service && service->serviceId() == serviceID)
            return service;
    }
    return nullptr;
}

// The device type of a secure pull-print queue.
constexpr qint32 kFindAcceleratedDeviceType = 2;

} // namespace

// Accepts three kinds, and handlesRequest() uses the same test for joining, so one operation can
// hold a mix of service, directories and jobs requests.
bool KRMSVFindOperation::canHandleMSVRequest(const KRMSVRequest &request)
{
    return dynamic_cast<const KRMSVServiceFindRequest *>(&request)
        || dynamic_cast<const KRMSVDirectoriesFindRequest *>(&request)
        || dynamic_cast<const KRMSVJobsFindRequest *>(&request);
}

QList<std::shared_ptr<KRMSVServiceFindRequest>> KRMSVFindOperation::serviceFindRequests() const
{
    return findRequestsOfKind<KRMSVServiceFindRequest>(requests());
}

QList<std::shared_ptr<KRMSVDirectoriesFindRequest>> KRMSVFindOperation::directoriesFindRequests() const
{
    return findRequestsOfKind<KRMSVDirectoriesFindRequest>(requests());
}

QList<std::shared_ptr<KRMSVJobsFindRequest>> KRMSVFindOperation::jobsFindRequests() const
{
    return findRequestsOfKind<KRMSVJobsFindRequest>(requests());
}

// Both flags are false until onStart() has run; from then on exactly one is true, and it stays so
// after the operation finishes.
bool KRMSVFindOperation::isSearching() const
{
    QMutexLocker lock(&m_lock);
    return m_searching;
}

bool KRMSVFindOperation::isSynching() const
{
    QMutexLocker lock(&m_lock);
    return m_synching;
}

QList<std::shared_ptr<OVService>> KRMSVFindOperation::distinctServices() const
{
    QList<std::shared_ptr<OVService>> services;
    for (const auto &request : serviceFindRequests()) {
        const auto &service = request->service();
        if (!service)
            continue;
        // Of equal services the first object is kept: requests for IDs "7", "9", "7" give two
        // services, which is enough to make onStart() choose a sync when there is a user.
        if (std::none_of(services.cbegin(), services.cend(),
                [&service](const std::shared_ptr<OVService> &known) { return sameFindService(known, service); }))
            services.append(service);
    }
    return services;
}

void KRMSVFindOperation::onStart()
{
    const auto services = distinctServices();
    const auto serviceCache = cache();
    const bool cachedDirectory
        = services.size() == 1 && serviceCache && serviceCache->directoryWithID(services.first()->directoryId());
    // A fetch brings back a service but no directory, jobs or directory list, so it suffices only
    // for one service whose directory is cached. One service with a cached directory gives false
    // here; adding a jobs request, or a second service, gives true.
    m_synching = !directoriesFindRequests().isEmpty() || !jobsFindRequests().isEmpty() || services.size() != 1
        || !cachedDirectory;
    // A sync needs a user, so without one the search is taken whatever was decided above.
    // m_synching therefore stays true only when user() is set, which onCancel() relies on.
    m_searching = !m_synching || !user();
    if (m_searching) {
        m_synching = false;
        // Nothing to fetch: the SDK would refuse the call.
        if (services.isEmpty()) {
            finishWithRefusedCall();
            return;
        }
        // Taken before the call, so that an answer arriving within the call finds the hold and
        // releases it; a hold taken afterwards would then never be dropped.
        holdUntilSDKAnswers();
        if (!OVSearch::serviceFetch(services.last(), this))
            finishWithRefusedCall();
        return;
    }
    holdUntilSDKAnswers();
    if (!OVSync::sync(user(), services, this))
        finishWithRefusedCall();
}

void KRMSVFindOperation::onCancel()
{
    // The operation finishes without waiting for the SDK. The hold from onStart() remains, and a
    // callback that still comes drops it, sees isFinished() and returns.
    if (m_synching)
        OVSync::cancelSync(user());
    else
        OVSearch::cancelSearch(searchOwner(user()));
    finish();
}

void KRMSVFindOperation::failServiceFind(const std::shared_ptr<KRMSVServiceFindRequest> &request)
{
    request->notifyDelegateDidFailWithError(errorWithEnum(0));
}

void KRMSVFindOperation::syncComplete(const std::shared_ptr<OVUser> &user, const QList<std::shared_ptr<OVJob>> &jobs,
    const QList<std::shared_ptr<OVDirectory>> &directories, const QList<std::shared_ptr<OVService>> &services,
    const QList<std::shared_ptr<OVService>> &accelerators)
{
    Q_UNUSED(user);
    // Declared before the lock on purpose: locals go in reverse order, so the mutex is unlocked
    // before the reference goes that may be the operation's last. Swapped, the unlock could touch
    // a destroyed mutex.
    const auto keep = releaseSDKHold();
    QMutexLocker lock(&m_lock);
    if (isFinished())
        return;
    const auto serviceCache = cache();
    // Stored before the loop below, which looks up each found service's directory in this cache.
    if (serviceCache)
        serviceCache->setDirectories(directories);
    // The loop runs over a copy of the list, so it stays valid if a request leaves the operation
    // meanwhile.
    for (const auto &request : serviceFindRequests()) {
        const QString serviceID = request->service() ? request->service()->serviceId() : QString();
        const auto response = std::static_pointer_cast<KRMSVServiceFindResponse>(request->response());
        response->service = findServiceWithID(services, serviceID);
        // The ordinary services win: an ID present in both lists is answered from the first and
        // not marked accelerated here.
        if (!response->service) {
            response->service = findServiceWithID(accelerators, serviceID);
            response->accelerated = response->service != nullptr;
        }
        if (response->service && serviceCache)
            response->directory = serviceCache->directoryWithID(response->service->directoryId());
        if (response->service && response->directory)
            request->notifyDelegateDidFinishWithResponse(response);
        else
            failServiceFind(request);
    }
    for (const auto &request : jobsFindRequests()) {
        const auto response = std::static_pointer_cast<KRMSVJobsFindResponse>(request->response());
        response->jobs = jobs;
        request->notifyDelegateDidFinishWithResponse(response);
    }
    for (const auto &request : directoriesFindRequests()) {
        const auto response = std::static_pointer_cast<KRMSVDirectoriesFindResponse>(request->response());
        response->directories = directories;
        request->notifyDelegateDidFinishWithResponse(response);
    }
    finish();
}

void KRMSVFindOperation::serviceFetchComplete(
    const std::shared_ptr<OVUser> &user, const std::shared_ptr<OVService> &service)
{
    Q_UNUSED(user);
    const auto keep = releaseSDKHold();
    QMutexLocker lock(&m_lock);
    if (isFinished())
        return;
    const auto serviceCache = cache();
    for (const auto &request : serviceFindRequests()) {
        const auto response = std::static_pointer_cast<KRMSVServiceFindResponse>(request->response());
        response->service = service;
        if (service) {
            response->accelerated = service->deviceType() == kFindAcceleratedDeviceType;
            if (serviceCache)
                response->directory = serviceCache->directoryWithID(service->directoryId());
        }
        // With a user, a missing directory is a failure, even though onStart() saw it cached;
        // without a user the service alone is a complete answer.
        if (!service || (!response->directory && this->user()))
            failServiceFind(request);
        else
            request->notifyDelegateDidFinishWithResponse(response);
    }
    // Without a user a fetch stands in for a sync; it has nothing for these.
    for (const auto &request : requests()) {
        if (!std::dynamic_pointer_cast<KRMSVServiceFindRequest>(request))
            request->notifyDelegateDidFailWithError(errorWithEnum(0));
    }
    finish();
}

void KRMSVFindOperation::syncDidFail(
    const std::shared_ptr<OVUser> &user, qint32 syncErrorEnum, const QString &errorDescription)
{
    Q_UNUSED(user);
    const auto keep = releaseSDKHold();
    QMutexLocker lock(&m_lock);
    if (isFinished())
        return;
    // One failed sync fails the whole group, whatever the kinds of its requests.
    finishWithError(errorWithEnum(syncErrorEnum, errorDescription));
}

void KRMSVFindOperation::serviceFetchDidFail(
    const std::shared_ptr<OVUser> &user, qint32 serviceFetchErrorEnum, const QString &errorDescription)
{
    Q_UNUSED(user);
    const auto keep = releaseSDKHold();
    QMutexLocker lock(&m_lock);
    if (isFinished())
        return;
    finishWithError(errorWithEnum(serviceFetchErrorEnum, errorDescription));
}
