/*
 * Keeps one request manager per SDK user in a process-wide list and runs each user's requests
 * through a serial queue. submitRequest first offers a request to the queued operations; if none
 * takes it, a new operation is queued but held back until startOperation makes it ready.
 * Cancelling goes through the queue to the operations. The list has one lock and each manager
 * another for its queue and cache.
 */
#include "KRMSVUserServiceManager.h"

#include "KRMSVServiceManager.h"

#include "platform/RunLoop.h"

#include <QtCore/QMutex>

namespace {

// MSVServiceManagersStorage: every manager, under one class-wide lock.
struct MSVServiceManagersStorage
{
    // Recursive because MSVServiceManagerForUser calls existingManagerForUser while holding it.
    QRecursiveMutex mutex;
    QList<std::shared_ptr<KRMSVUserServiceManager>> managers;
};

MSVServiceManagersStorage &msvServiceManagersStorage()
{
    // Built on first use, so a caller in another file's static initialisation also finds it
    // constructed.
    static MSVServiceManagersStorage storage;
    return storage;
}

platform::ErrorPtr msvManagerRefusal()
{
    return platform::makeError(KRMSVServiceManager::MSVSDKErrorDomain, 0);
}

} // namespace

KRMSVUserServiceManager::KRMSVUserServiceManager(std::shared_ptr<OVUser> user)
    : m_user(std::move(user))
{ }

KRMSVUserServiceManager::~KRMSVUserServiceManager()
{
    cancelAllRequests();
}

bool KRMSVUserServiceManager::isSameUser(const std::shared_ptr<OVUser> &a, const std::shared_ptr<OVUser> &b)
{
    // Two nulls count as the same user; a null and a real user do not.
    return a == b || (a && b && a->isEqual(b.get()));
}

std::shared_ptr<KRMSVUserServiceManager> KRMSVUserServiceManager::existingManagerForUser(
    const std::shared_ptr<OVUser> &user)
{
    auto &storage = msvServiceManagersStorage();
    QMutexLocker lock(&storage.mutex);
    for (const auto &manager : std::as_const(storage.managers)) {
        if (isSameUser(manager->user(), user))
            return manager;
    }
    return nullptr;
}

std::shared_ptr<KRMSVUserServiceManager> KRMSVUserServiceManager::MSVServiceManagerForUser(
    const std::shared_ptr<OVUser> &user)
{
    auto &storage = msvServiceManagersStorage();
    QMutexLocker lock(&storage.mutex);
    // Lookup and insertion share one lock, or two threads could each make a manager for the same
    // user.
    if (auto found = existingManagerForUser(user))
        return found;
    auto made = std::make_shared<KRMSVUserServiceManager>(user);
    storage.managers.append(made);
    return made;
}

QList<std::shared_ptr<KRMSVUserServiceManager>> KRMSVUserServiceManager::allManagers()
{
    auto &storage = msvServiceManagersStorage();
    QMutexLocker lock(&storage.mutex);
    // The copied shared pointers keep the managers alive for the caller, even if they are dropped
    // from the set meanwhile.
    return storage.managers;
}

void KRMSVUserServiceManager::resetManagers(const std::function<bool(const std::shared_ptr<OVUser> &)> &which)
{
    QList<std::shared_ptr<KRMSVUserServiceManager>> dropped;
    {
        auto &storage = msvServiceManagersStorage();
        QMutexLocker lock(&storage.mutex);
        // Going backwards, taking an entry out does not shift those still to be visited, and
        // prepend restores the order. If A and C of A, B, C match, dropped is first C, then A, C.
        for (qsizetype i = storage.managers.size() - 1; i >= 0; --i) {
            if (!which || which(storage.managers.at(i)->user()))
                dropped.prepend(storage.managers.takeAt(i));
        }
    }
    // Cancelled outside the class lock: the SDK's cancels may call back.
    for (const auto &manager : std::as_const(dropped))
        manager->cancelAllRequests();
}

std::shared_ptr<KRMSVServiceCache> KRMSVUserServiceManager::cache()
{
    QMutexLocker lock(&m_mutex);
    if (!m_cache)
        m_cache = std::make_shared<KRMSVServiceCache>();
    return m_cache;
}

platform::OperationQueue &KRMSVUserServiceManager::operationQueue()
{
    QMutexLocker lock(&m_mutex);
    if (!m_operationQueue) {
        m_operationQueue = std::make_unique<platform::OperationQueue>();
        m_operationQueue->setMaxConcurrentOperationCount(1);
        m_operationQueue->setName(QStringLiteral("KRMSVServiceManager"));
    }
    return *m_operationQueue;
}

bool KRMSVUserServiceManager::submitRequest(const std::shared_ptr<KRMSVRequest> &request, platform::ErrorPtr *error)
{
    if (!request || !isSameUser(request->user(), m_user)) {
        platform::setError(error, msvManagerRefusal());
        return false;
    }
    platform::RunLoop *submittingThread = platform::RunLoop::current();
    // Held from the search for an operation to join until the new one is queued, so two threads
    // cannot both miss and queue one each. operationQueue() and cache() lock it again, which the
    // recursive mutex allows.
    QMutexLocker lock(&m_mutex);
    platform::OperationQueue &queue = operationQueue();
    // Set before the request can be seen by a starting operation.
    request->setDelegateThread(submittingThread);
    for (const auto &queued : queue.operations()) {
        const auto operation = std::dynamic_pointer_cast<KRMSVOperation>(queued);
        // The request shares the operation that accepts it, so no further start is scheduled.
        if (operation && operation->appendRequest(request))
            return true;
    }
    const KRMSVOperationPtr operation = KRMSVOperation::MSVOperationForRequest(request);
    if (!operation) {
        // Undoes the assignment above, so a refused request does not keep pointing at the thread.
        request->setDelegateThread(nullptr);
        platform::setError(error, msvManagerRefusal());
        return false;
    }
    // Cleared before queuing, because the queue could otherwise start the operation at once and
    // leave no time for others to join.
    operation->setReady(false);
    operation->setCache(cache());
    queue.addOperation(operation);
    // Requests submitted on this thread before its next turn can still join the operation.
    std::weak_ptr<KRMSVUserServiceManager> weakManager = weak_from_this();
    // The weak pointer keeps a pending turn from prolonging the manager's life. If the manager is
    // gone by then, its destructor has already cancelled the operation.
    submittingThread->perform([weakManager, operation] {
        if (auto manager = weakManager.lock())
            manager->startOperation(operation);
    });
    return true;
}

void KRMSVUserServiceManager::startOperation(const KRMSVOperationPtr &operation)
{
    if (operation && !operation->isCancelled())
        operation->setReady(true);
}

void KRMSVUserServiceManager::cancelRequest(const std::shared_ptr<KRMSVRequest> &request)
{
    if (!request || !isSameUser(request->user(), m_user))
        return;
    // The request may have joined any of the operations, so each is told.
    for (const auto &queued : operationQueue().operations()) {
        if (const auto operation = std::dynamic_pointer_cast<KRMSVOperation>(queued))
            operation->cancelRequest(request);
    }
}

void KRMSVUserServiceManager::cancelRequestsForDelegate(KRMSVRequestDelegate *delegate)
{
    if (!delegate)
        return;
    for (const auto &queued : operationQueue().operations()) {
        if (const auto operation = std::dynamic_pointer_cast<KRMSVOperation>(queued))
            operation->cancelRequestsForDelegate(delegate);
    }
}

void KRMSVUserServiceManager::cancelAllRequests()
{
    QList<std::shared_ptr<platform::Operation>> queued;
    {
        QMutexLocker lock(&m_mutex);
        // Reads the member directly, as operationQueue() would make a queue just to find it empty.
        // The copied list lets the lock go before the operations are cancelled.
        if (m_operationQueue)
            queued = m_operationQueue->operations();
    }
    for (const auto &operation : std::as_const(queued))
        operation->cancel();
}
