/*
 * Provides the common life of the SDK operations: a catalog that picks the class for a request,
 * the grouping of requests, and start, cancel and finish. Requests can join until main() sets the
 * started flag; main() then tells them of the start and calls the subclass's onStart(). Each path
 * ends in finish(), which empties the request list, so delegates must be told before it. One
 * recursive lock guards these steps, which lets them call each other while holding it.
 */
#include "KRMSVOperation.h"

#include "KRMSVServiceManager.h"

#include "OVSearch.h"

#include <QtCore/QMutex>

namespace {

struct MSVOperationClass
{
    KRMSVOperation::Handles handles;
    KRMSVOperation::Maker make;
};

struct MSVOperationsClassCatalog
{
    QMutex mutex;
    QList<MSVOperationClass> classes;
};

MSVOperationsClassCatalog &msvOperationsClassCatalog()
{
    // Built on first use, so registrations made by other files' initialisers find it ready
    // whatever order the files are initialised in.
    static MSVOperationsClassCatalog catalog;
    return catalog;
}

} // namespace

bool KRMSVOperation::registerMSVOperationClass(Handles canHandleMSVRequest, Maker make)
{
    // An empty function is refused here because calling it during a lookup would throw.
    if (!canHandleMSVRequest || !make)
        return false;
    auto &catalog = msvOperationsClassCatalog();
    QMutexLocker lock(&catalog.mutex);
    catalog.classes.append({ std::move(canHandleMSVRequest), std::move(make) });
    return true;
}

std::shared_ptr<KRMSVOperation> KRMSVOperation::MSVOperationForRequest(const std::shared_ptr<KRMSVRequest> &request)
{
    if (!request)
        return nullptr;
    // The tests and makers run on a copy, outside the catalog's mutex; that mutex is not
    // recursive, so a maker that used the catalog would otherwise deadlock.
    QList<MSVOperationClass> classes;
    {
        auto &catalog = msvOperationsClassCatalog();
        QMutexLocker lock(&catalog.mutex);
        classes = catalog.classes;
    }
    for (const auto &operationClass : std::as_const(classes)) {
        if (operationClass.handles(*request))
            return operationClass.make(request);
    }
    return nullptr;
}

platform::ErrorPtr KRMSVOperation::errorWithEnum(qint32 code, const QString &description)
{
    return platform::makeError(KRMSVServiceManager::MSVSDKErrorDomain, code, description);
}

KRMSVOperation::KRMSVOperation(const std::shared_ptr<KRMSVRequest> &request)
{
    if (request) {
        m_mutableRequests.append(request);
        // Set only here, which is why user() can read it without the lock. A null request leaves
        // no user and an empty list.
        m_user = request->user();
    }
}

KRMSVOperation::~KRMSVOperation() = default;

std::shared_ptr<KRMSVRequest> KRMSVOperation::request() const
{
    QMutexLocker lock(&m_lock);
    return m_mutableRequests.isEmpty() ? nullptr : m_mutableRequests.last();
}

QList<std::shared_ptr<KRMSVRequest>> KRMSVOperation::requests() const
{
    QMutexLocker lock(&m_lock);
    return m_mutableRequests;
}

std::shared_ptr<KRMSVServiceCache> KRMSVOperation::cache() const
{
    QMutexLocker lock(&m_lock);
    return m_cache;
}

void KRMSVOperation::setCache(const std::shared_ptr<KRMSVServiceCache> &cache)
{
    QMutexLocker lock(&m_lock);
    m_cache = cache;
}

bool KRMSVOperation::isReady() const
{
    // Asked by the queue under its own lock: never take the operation's lock here.
    return m_ready.load();
}

void KRMSVOperation::setReady(bool ready)
{
    // Only a change from false to true is announced; setting true twice announces it once.
    if (m_ready.exchange(ready) != ready && ready)
        readinessChanged();
}

bool KRMSVOperation::sameUser(const std::shared_ptr<OVUser> &a, const std::shared_ptr<OVUser> &b)
{
    // Two missing users are equal, so requests without a user can share an operation.
    return a == b || (a && b && a->isEqual(b.get()));
}

bool KRMSVOperation::canAppendRequest(const KRMSVRequest &request) const
{
    QMutexLocker lock(&m_lock);
    if (m_started || isExecuting() || isCancelled() || isFinished())
        return false;
    return handlesRequest(request) && sameUser(request.user(), m_user);
}

bool KRMSVOperation::appendRequest(const std::shared_ptr<KRMSVRequest> &request)
{
    if (!request)
        return false;
    // The check and the append share one lock. Otherwise main() could start in between, and the
    // request would join after the others were told and the SDK call was made.
    QMutexLocker lock(&m_lock);
    if (!canAppendRequest(*request))
        return false;
    m_mutableRequests.append(request);
    return true;
}

void KRMSVOperation::cancelRequest(const std::shared_ptr<KRMSVRequest> &request)
{
    QMutexLocker lock(&m_lock);
    // A request that is not in the list keeps its delegate.
    if (!request || !m_mutableRequests.removeOne(request))
        return;
    request->setDelegate(nullptr);
    request->setDelegateThread(nullptr);
    if (m_mutableRequests.isEmpty())
        cancel();
}

void KRMSVOperation::cancelRequestsForDelegate(KRMSVRequestDelegate *delegate)
{
    if (!delegate)
        return;
    QMutexLocker lock(&m_lock);
    bool removed = false;
    // Goes backwards, so that a removal does not shift the entries still to be visited.
    for (qsizetype i = m_mutableRequests.size() - 1; i >= 0; --i) {
        // A copy, not a reference: the list's entry is gone by the time the delegate is cleared.
        const auto request = m_mutableRequests.at(i);
        if (request->delegate() != delegate)
            continue;
        m_mutableRequests.removeAt(i);
        request->setDelegate(nullptr);
        request->setDelegateThread(nullptr);
        removed = true;
    }
    // Without the flag, a delegate with no request here would cancel an operation that was already
    // empty.
    if (removed && m_mutableRequests.isEmpty())
        cancel();
}

void KRMSVOperation::main()
{
    // Held through onStart(), so a cancel from another thread waits until the SDK call has been
    // made and then takes the running path.
    QMutexLocker lock(&m_lock);
    // A cancel that came between the queue's start and here found nothing running.
    if (isCancelled() || isFinished()) {
        finish();
        return;
    }
    m_started = true;
    for (const auto &request : std::as_const(m_mutableRequests))
        request->notifyDelegateDidStart();
    onStart();
}

void KRMSVOperation::cancel()
{
    QMutexLocker lock(&m_lock);
    if (isCancelled() || isFinished())
        return;
    const bool running = m_started;
    // Comes before onCancel(), so isCancelled() is already true there and finishWithError() would
    // stay silent.
    platform::Operation::cancel();
    if (running)
        onCancel();
    else
        finish(); // leaves the queue at once, never holding up the next operation
}

void KRMSVOperation::finish()
{
    QList<std::shared_ptr<KRMSVRequest>> released;
    {
        QMutexLocker lock(&m_lock);
        released = std::exchange(m_mutableRequests, {});
        // Only the threads are cleared; unlike in cancelRequest(), the delegates stay set.
        for (const auto &request : std::as_const(released))
            request->setDelegateThread(nullptr);
        m_cache.reset();
    }
    platform::Operation::finish();
}

void KRMSVOperation::finishWithError(const platform::ErrorPtr &error)
{
    {
        QMutexLocker lock(&m_lock);
        if (!isCancelled()) {
            for (const auto &request : std::as_const(m_mutableRequests))
                request->notifyDelegateDidFailWithError(error);
        }
    }
    finish();
}

void KRMSVOperation::holdUntilSDKAnswers()
{
    // Needs an operation already owned by a shared pointer. The reference to itself lasts until
    // releaseSDKHold(), so each hold must be matched by a release.
    QMutexLocker lock(&m_lock);
    m_sdkHold = std::static_pointer_cast<KRMSVOperation>(shared_from_this());
}

std::shared_ptr<KRMSVOperation> KRMSVOperation::releaseSDKHold()
{
    QMutexLocker lock(&m_lock);
    return std::exchange(m_sdkHold, nullptr);
}

void KRMSVOperation::finishWithRefusedCall()
{
    // Keeps the operation alive through the finish below; null, and harmless, when no hold was
    // taken.
    const auto keep = releaseSDKHold();
    finishWithError(errorWithEnum(0));
}

std::shared_ptr<OVUser> KRMSVOperation::searchOwner(const std::shared_ptr<OVUser> &user)
{
    return user ? user : OVSearch::anonymousUser();
}
