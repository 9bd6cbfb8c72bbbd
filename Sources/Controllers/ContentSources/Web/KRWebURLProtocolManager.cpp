/*
 * Holds a process-wide pool of requests and a set of delegates behind one lock. Methods lock for
 * themselves and also call each other while holding the lock, so it has to be recursive. The two
 * notifications check the pool on the calling thread, then move to the main thread, where the
 * delegates are copied under the lock and called outside it.
 */
#include "KRWebURLProtocolManager.h"

#include "platform/RunLoop.h"

KRWebURLProtocolManager &KRWebURLProtocolManager::webURLProtocolManager()
{
    // Allocated once and never deleted, so the reference stays valid even while static objects are
    // destroyed at exit.
    static KRWebURLProtocolManager *shared = new KRWebURLProtocolManager;
    return *shared;
}

void KRWebURLProtocolManager::start()
{
    std::lock_guard lock(m_lock);
    m_started = true;
}

void KRWebURLProtocolManager::stop()
{
    std::lock_guard lock(m_lock);
    // Both changes happen under one lock, so no other thread sees catching off with requests still
    // pooled.
    removeAllRequests();
    m_started = false;
}

bool KRWebURLProtocolManager::isStarted() const
{
    std::lock_guard lock(m_lock);
    return m_started;
}

void KRWebURLProtocolManager::addDelegate(KRWebURLProtocolManagerDelegate *delegate)
{
    std::lock_guard lock(m_lock);
    m_delegatesHolder.addDelegate(delegate);
}

void KRWebURLProtocolManager::removeDelegate(KRWebURLProtocolManagerDelegate *delegate)
{
    std::lock_guard lock(m_lock);
    m_delegatesHolder.removeDelegate(delegate);
}

// The index holds only while the caller keeps the lock, so a caller that goes on to change the
// pool locks first. Headers and bodies are not compared.
qsizetype KRWebURLProtocolManager::indexOfMatch(const platform::URLRequest &request) const
{
    std::lock_guard lock(m_lock);
    for (qsizetype i = 0; i < m_requestsPool.size(); ++i) {
        const auto &pooled = m_requestsPool.at(i);
        if (pooled.URL() == request.URL() && pooled.HTTPMethod() == request.HTTPMethod())
            return i;
    }
    return -1;
}

void KRWebURLProtocolManager::addRequest(const platform::URLRequest &request)
{
    if (request.URL().isEmpty())
        return;
    std::lock_guard lock(m_lock);
    m_requestsPool.append(request);
}

void KRWebURLProtocolManager::removeRequest(const platform::URLRequest &request)
{
    std::lock_guard lock(m_lock);
    const qsizetype at = indexOfMatch(request);
    if (at >= 0)
        m_requestsPool.removeAt(at);
}

void KRWebURLProtocolManager::removeAllRequests()
{
    std::lock_guard lock(m_lock);
    m_requestsPool.clear();
}

void KRWebURLProtocolManager::replaceRequest(
    const platform::URLRequest &request, const platform::URLRequest &withRequest)
{
    std::lock_guard lock(m_lock);
    const qsizetype at = indexOfMatch(request);
    if (at < 0)
        return;
    // In a pool of A, B, C, replacing B with D gives A, C, D. A replacement with an empty address
    // is refused by addRequest, so the match is then just removed.
    m_requestsPool.removeAt(at);
    addRequest(withRequest);
}

bool KRWebURLProtocolManager::containsRequest(const platform::URLRequest &request) const
{
    return indexOfMatch(request) >= 0;
}

QList<platform::URLRequest> KRWebURLProtocolManager::requestsPool() const
{
    std::lock_guard lock(m_lock);
    return m_requestsPool;
}

void KRWebURLProtocolManager::willStartLoadRequest(const platform::URLRequest &request)
{
    // The pool is checked now, not when the main thread gets to the call, so a request removed in
    // between is still reported.
    if (!containsRequest(request))
        return;
    // Listeners are read when the call runs, so that one removed meanwhile is not called.
    platform::performOnMainThread([this, request] {
        std::unique_lock lock(m_lock);
        const auto delegates = m_delegatesHolder.delegates();
        lock.unlock();
        for (auto *delegate : delegates)
            delegate->webURLProtocolManagerWillLoadRequest(this, request);
    });
}

void KRWebURLProtocolManager::didReceiveResponse(
    const platform::HTTPURLResponsePtr &response, const platform::URLRequest &request)
{
    if (!containsRequest(request))
        return;
    platform::performOnMainThread([this, response, request] {
        std::unique_lock lock(m_lock);
        const auto delegates = m_delegatesHolder.delegates();
        // Released before the calls, so that a slow delegate does not hold up other threads that
        // need the pool.
        lock.unlock();
        for (auto *delegate : delegates)
            delegate->webURLProtocolManagerDidReceiveResponse(this, response, request);
    });
}
