/*
 * Moves requests from a waiting queue into a list of active entries, each with its own connection,
 * and turns connection callbacks into delegate calls. processRequestsIfNeeded() starts the
 * requests; it runs after one is added and after one ends, so the end of one pulls in the next.
 * Callbacks find their entry by connection address and do nothing when it is gone. Since the
 * delegate may destroy the scheduler, the notify methods report whether it still exists, and no
 * member may be touched after a false answer.
 */
#include "GBRequestScheduler.h"

#include "platform/RunLoop.h"

GBRequestScheduler::GBRequestScheduler()
    : GBRequestScheduler(DefaultMaxActiveRequestCount)
{ }

GBRequestScheduler::GBRequestScheduler(quint64 maxActiveRequestCount)
    : m_maxAllowedConnectionCount(maxActiveRequestCount ? maxActiveRequestCount : DefaultMaxActiveRequestCount)
{
    m_queue.reserve(5);
    m_activeEntries.reserve(5);
}

GBRequestScheduler::~GBRequestScheduler()
{
    cancel();
}

void GBRequestScheduler::scheduleRequest(const GBHTTPRequestPtr &request)
{
    if (!request)
        return;
    m_queue.append(request);
    processRequestsIfNeeded();
}

void GBRequestScheduler::cancel()
{
    m_queue.clear();
    // The list is emptied before any connection is cancelled, so a callback made during the
    // cancelling finds no entry and cannot change the list being walked.
    const auto entries = std::exchange(m_activeEntries, {});
    for (const auto &entry : entries) {
        // An entry has no connection yet while the delegate is being told that its request will be
        // sent, and cancel() may be called from there.
        if (entry->connection)
            entry->connection->cancel();
    }
}

void GBRequestScheduler::scheduleInRunLoop(platform::RunLoop *runLoop, const QString &mode)
{
    m_runLoop = runLoop;
    m_runLoopMode = mode;
}

void GBRequestScheduler::unscheduleFromRunLoop(platform::RunLoop *runLoop, const QString &mode)
{
    if (runLoop == m_runLoop.data() && mode == m_runLoopMode) {
        m_runLoop.clear();
        m_runLoopMode.clear();
    }
}

void GBRequestScheduler::processRequestsIfNeeded()
{
    if (m_queue.isEmpty() && m_activeEntries.isEmpty()) {
        notifyDelegateDidFinish();
        return;
    }
    // One call starts at most one request. With a limit of 5 and five active entries, a sixth
    // request stays queued until an entry is removed.
    if (m_queue.isEmpty() || quint64(m_activeEntries.size()) >= m_maxAllowedConnectionCount)
        return;

    auto entry = std::make_shared<GBSchedulerQueueEntry>();
    // The entry takes its slot before the delegate is told. With a limit of 1, a request scheduled
    // from inside that call sees one active entry and waits instead of starting as a second.
    m_activeEntries.append(entry);
    entry->request = m_queue.takeFirst();
    if (!notifyDelegateWillSendRequestForEntry(entry))
        return;
    // The delegate may have cancelled everything meanwhile.
    if (!m_activeEntries.contains(entry))
        return;
    // Our run loops serve one mode, so the mode only travels with the scheduler.
    entry->connection = std::make_unique<platform::URLConnection>(
        *entry->request, static_cast<platform::URLConnectionDelegate *>(this));
    // m_runLoop turns null by itself when its loop is destroyed; the current loop then serves, as
    // it does when none was set.
    entry->connection->scheduleInRunLoop(m_runLoop ? m_runLoop.data() : platform::RunLoop::current());
    entry->connection->start();
}

GBSchedulerQueueEntryPtr GBRequestScheduler::schedulerEntryForConnection(platform::URLConnection *connection) const
{
    for (const auto &entry : m_activeEntries) {
        if (entry->connection.get() == connection)
            return entry;
    }
    return nullptr;
}

void GBRequestScheduler::removeEntry(const GBSchedulerQueueEntryPtr &entry)
{
    m_activeEntries.removeOne(entry);
}

void GBRequestScheduler::connectionDidReceiveAuthenticationChallenge(
    platform::URLConnection *connection, platform::URLAuthenticationChallenge &challenge)
{
    challenge.continueWithoutCredential();
    // Offering a refused credential again could only be refused again.
    if (!schedulerEntryForConnection(connection) || challenge.previousFailureCount() > 0)
        return;
    if (const auto credential
        = platform::URLCredentialStorage::sharedCredentialStorage().defaultCredential(challenge.protectionSpace()))
        challenge.useCredential(*credential);
}

void GBRequestScheduler::connectionDidReceiveResponse(
    platform::URLConnection *connection, const platform::HTTPURLResponsePtr &response)
{
    auto entry = schedulerEntryForConnection(connection);
    if (!entry)
        return;
    // A further response on the same connection replaces this object, along with the data gathered
    // in it.
    entry->response = entry->request->responseClass()(response);
    notifyDelegateDidReceiveResponseForEntry(entry);
}

void GBRequestScheduler::connectionDidSendBodyData(platform::URLConnection *connection, qint64, qint64 total, qint64)
{
    // A negative total is raised to 0 first, because -1 cast to quint64 would be reported as
    // 18446744073709551615 bytes.
    if (auto entry = schedulerEntryForConnection(connection))
        notifyDelegateDidSendBodyBytes(quint64(std::max<qint64>(0, total)), entry);
}

void GBRequestScheduler::connectionDidReceiveData(platform::URLConnection *connection, const QByteArray &data)
{
    auto entry = schedulerEntryForConnection(connection);
    if (!entry)
        return;
    bool handled = false;
    if (!notifyDelegateDidReceiveData(data, entry, &handled))
        return;
    // Data that comes before any response has no body to go into and is not kept.
    if (!handled && entry->response)
        entry->response->appendData(data);
}

void GBRequestScheduler::connectionDidFinishLoading(platform::URLConnection *connection)
{
    const auto entry = schedulerEntryForConnection(connection);
    if (!entry)
        return;
    platform::ErrorPtr error;
    if (entry->response && entry->response->statusCode() >= 400)
        error = std::make_shared<platform::Error>(platform::Error::URLDomain, entry->response->statusCode());
    // Removed before the delegate hears of it, so the slot is free and a request scheduled from
    // that call can start at once; the local entry keeps request and response alive meanwhile.
    removeEntry(entry);
    if (!notifyDelegateDidFinishLoadingRequestForEntry(entry, error))
        return;
    processRequestsIfNeeded();
}

void GBRequestScheduler::connectionDidFailWithError(
    platform::URLConnection *connection, const platform::ErrorPtr &error)
{
    const auto entry = schedulerEntryForConnection(connection);
    if (!entry)
        return;
    if (!notifyDelegateDidFinishLoadingRequestForEntry(entry, error))
        return;
    removeEntry(entry);
    processRequestsIfNeeded();
}

bool GBRequestScheduler::notifyDelegateWillSendRequestForEntry(const GBSchedulerQueueEntryPtr &entry)
{
    if (!m_delegate)
        return true;
    // The weak pointer lives on the stack and expires with m_alive, so the check after the call
    // reads no member of a scheduler that may be gone.
    const Alive alive = m_alive;
    m_delegate->requestSchedulerWillSendRequest(this, entry->request);
    return !alive.expired();
}

bool GBRequestScheduler::notifyDelegateDidSendBodyBytes(quint64 count, const GBSchedulerQueueEntryPtr &entry)
{
    if (!m_delegate)
        return true;
    const Alive alive = m_alive;
    m_delegate->requestSchedulerDidSendBodyBytes(this, count, entry->request);
    return !alive.expired();
}

bool GBRequestScheduler::notifyDelegateDidReceiveResponseForEntry(const GBSchedulerQueueEntryPtr &entry)
{
    if (!m_delegate)
        return true;
    const Alive alive = m_alive;
    m_delegate->requestSchedulerDidReceiveResponse(this, entry->response, entry->request);
    return !alive.expired();
}

bool GBRequestScheduler::notifyDelegateDidReceiveData(
    const QByteArray &data, const GBSchedulerQueueEntryPtr &entry, bool *handled)
{
    *handled = false;
    if (!m_delegate)
        return true;
    // The handled flag belongs to the caller's stack, so it can be written even if the delegate
    // destroyed the scheduler.
    const Alive alive = m_alive;
    *handled = m_delegate->requestSchedulerDidReceiveData(this, data, entry->request, entry->response);
    return !alive.expired();
}

bool GBRequestScheduler::notifyDelegateDidFinishLoadingRequestForEntry(
    const GBSchedulerQueueEntryPtr &entry, const platform::ErrorPtr &error)
{
    if (!m_delegate)
        return true;
    const Alive alive = m_alive;
    m_delegate->requestSchedulerDidFinishLoadingRequest(this, entry->request, entry->response, error);
    return !alive.expired();
}

bool GBRequestScheduler::notifyDelegateDidFinish()
{
    if (!m_delegate)
        return true;
    const Alive alive = m_alive;
    m_delegate->requestSchedulerDidFinish(this);
    return !alive.expired();
}
