#pragma once

#include "KRMSVOperation.h"
#include "KRMSVRequest.h"
#include "KRMSVServiceCache.h"

#include "platform/Error.h"
#include "platform/OperationQueue.h"

#include <QtCore/QList>

#include <functional>
#include <memory>

// The request manager of one SDK user: one operation at a time, compatible requests joining a
// waiting operation until the submitting thread's next run-loop turn, and the user's directory
// cache. Callers go through KRMSVServiceManager's class methods, which find the manager here.
class KRMSVUserServiceManager : public std::enable_shared_from_this<KRMSVUserServiceManager>
{
public:
    explicit KRMSVUserServiceManager(std::shared_ptr<OVUser> user);
    // Cancels every operation it still holds.
    ~KRMSVUserServiceManager();
    KRMSVUserServiceManager(const KRMSVUserServiceManager &) = delete;
    KRMSVUserServiceManager &operator=(const KRMSVUserServiceManager &) = delete;

    // The manager of the user (equal or the very same, so a null user has one too), made on
    // first use.
    static std::shared_ptr<KRMSVUserServiceManager> MSVServiceManagerForUser(const std::shared_ptr<OVUser> &user);
    // Every manager now alive in the set.
    static QList<std::shared_ptr<KRMSVUserServiceManager>> allManagers();
    // Cancels all requests of each manager whose user passes the test and drops it from the set.
    static void resetManagers(const std::function<bool(const std::shared_ptr<OVUser> &)> &which);
    // The manager of that user when there is one; nothing is made.
    static std::shared_ptr<KRMSVUserServiceManager> existingManagerForUser(const std::shared_ptr<OVUser> &user);
    static bool isSameUser(const std::shared_ptr<OVUser> &a, const std::shared_ptr<OVUser> &b);

    const std::shared_ptr<OVUser> &user() const { return m_user; }
    std::shared_ptr<KRMSVServiceCache> cache();
    platform::OperationQueue &operationQueue();

    // Joins a waiting operation or queues a new one that becomes ready at the next turn of the
    // current thread's run loop. False with "MSVSDKErrorDomain" 0 for a request of another user or
    // one no operation handles.
    bool submitRequest(const std::shared_ptr<KRMSVRequest> &request, platform::ErrorPtr *error = nullptr);
    // Only a request of this manager's user.
    void cancelRequest(const std::shared_ptr<KRMSVRequest> &request);
    void cancelRequestsForDelegate(KRMSVRequestDelegate *delegate);
    void cancelAllRequests();
    // The deferred start: ready unless cancelled meanwhile.
    void startOperation(const KRMSVOperationPtr &operation);

private:
    std::shared_ptr<OVUser> m_user;
    std::unique_ptr<platform::OperationQueue> m_operationQueue;
    std::shared_ptr<KRMSVServiceCache> m_cache;
    QRecursiveMutex m_mutex;
};
