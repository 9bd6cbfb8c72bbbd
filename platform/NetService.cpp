/*
 * Resolves one service through the current backend and reports the outcome to a delegate, with a
 * timer as the limit. A held m_operation marks a resolution in progress; success, failure, timeout
 * and stop() all release it and clear the timer. Backend and timer callbacks hold a weak reference
 * to m_alive, so one that runs after the service is gone returns without touching it.
 */
#include "NetService.h"

#include <chrono>

namespace platform {

NetService::NetService(const QString &domain, const QString &type, const QString &name)
    : m_domain(domain)
    , m_type(type)
    , m_name(name)
{ }

NetService::~NetService()
{
    *m_alive = false;
    stop();
}

QVariantMap NetService::errorDictionary(int code)
{
    return { { ErrorCodeKey, code }, { ErrorDomainKey, ErrorDomain } };
}

void NetService::resolveWithTimeout(double seconds)
{
    if (m_operation) {
        // One resolution at a time, as the system services do.
        if (m_delegate)
            m_delegate->netServiceDidNotResolve(this, errorDictionary(ActivityInProgress));
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    NetServiceBackend::ResolveEvents events;
    events.resolved = [this, alive](const NetServiceResolution &resolution) {
        if (alive.expired())
            return;
        Scheduler::current().cancel(m_timeout);
        m_timeout = 0;
        // Stored before the delegate is told, so its callback can already read port() and
        // addresses().
        m_resolution = resolution;
        if (m_delegate)
            m_delegate->netServiceDidResolveAddress(this);
        // The backend's operation may end now; it is dropped outside its own callback.
        if (!alive.expired())
            m_operation.reset();
    };
    events.failed = [this, alive](int code) {
        if (!alive.expired())
            finishWithError(code ? code : UnknownError);
    };
    m_operation = NetServiceBackend::current().resolve(m_name, m_type, m_domain, std::move(events));
    if (!m_operation) {
        finishWithError(UnknownError);
        return;
    }
    // Negative waits count as 0 and fractions of a millisecond are cut off: 2.5 gives 2500 ms, -1
    // gives 0.
    const auto delay = std::chrono::milliseconds(qint64(std::max(0.0, seconds) * 1000));
    m_timeout = Scheduler::current().schedule(delay, nullptr, [this, alive] {
        if (alive.expired())
            return;
        m_timeout = 0;
        finishWithError(TimeoutError);
    });
}

void NetService::finishWithError(int code)
{
    Scheduler::current().cancel(m_timeout);
    m_timeout = 0;
    // Moved to a local first: the member is null while the delegate runs, so the delegate may
    // start a new resolution or destroy the service, and no member is touched after the call.
    auto operation = std::move(m_operation);
    if (m_delegate)
        m_delegate->netServiceDidNotResolve(this, errorDictionary(code));
    // Dropped last: the backend may be inside its own callback.
    operation.reset();
}

void NetService::stop()
{
    if (m_timeout) {
        Scheduler::current().cancel(m_timeout);
        m_timeout = 0;
    }
    m_operation.reset();
}

void NetService::scheduleInRunLoop(RunLoop *runLoop, const QString &mode)
{
    Q_UNUSED(mode);
    // The first run loop recorded stays until that same one is removed.
    if (!m_runLoop)
        m_runLoop = runLoop;
}

void NetService::removeFromRunLoop(RunLoop *runLoop, const QString &mode)
{
    Q_UNUSED(mode);
    if (m_runLoop == runLoop)
        m_runLoop = nullptr;
}

} // namespace platform
