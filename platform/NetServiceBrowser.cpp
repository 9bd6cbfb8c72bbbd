/*
 * Runs one service search at a time on the current backend and passes its events to the delegate.
 * An announcement or departure becomes a fresh, unresolved NetService with the reported name, type
 * and domain. The callbacks read the delegate when an event comes, so events without a delegate
 * are dropped.
 */
#include "NetServiceBrowser.h"

namespace platform {

NetServiceBrowser::~NetServiceBrowser()
{
    *m_alive = false;
    stop();
}

void NetServiceBrowser::searchForServicesOfType(const QString &type, const QString &domain)
{
    stop();
    std::weak_ptr<bool> alive = m_alive;
    NetServiceBackend::BrowseEvents events;
    events.found = [this, alive](const QString &name, const QString &foundType, const QString &foundDomain) {
        if (alive.expired() || !m_delegate)
            return;
        m_delegate->netServiceBrowserDidFindService(
            this, std::make_shared<NetService>(foundDomain, foundType, name), false);
    };
    events.removed = [this, alive](const QString &name, const QString &foundType, const QString &foundDomain) {
        if (alive.expired() || !m_delegate)
            return;
        // The object is newly made here too, so a delegate has to match it with the one it was
        // given earlier by name, type and domain, not by pointer.
        m_delegate->netServiceBrowserDidRemoveService(
            this, std::make_shared<NetService>(foundDomain, foundType, name), false);
    };
    events.failed = [this, alive](int code) {
        if (alive.expired() || !m_delegate)
            return;
        m_delegate->netServiceBrowserDidNotSearch(this, NetService::errorDictionary(code));
    };
    m_operation = NetServiceBackend::current().browse(type, domain, std::move(events));
    // No operation means the search did not start, so the failure is reported from within this
    // call.
    if (!m_operation && m_delegate)
        m_delegate->netServiceBrowserDidNotSearch(this, NetService::errorDictionary(NetService::UnknownError));
}

void NetServiceBrowser::stop()
{
    m_operation.reset();
}

void NetServiceBrowser::scheduleInRunLoop(RunLoop *runLoop, const QString &mode)
{
    Q_UNUSED(mode);
    if (!m_runLoop)
        m_runLoop = runLoop;
}

void NetServiceBrowser::removeFromRunLoop(RunLoop *runLoop, const QString &mode)
{
    Q_UNUSED(mode);
    if (m_runLoop == runLoop)
        m_runLoop = nullptr;
}

} // namespace platform
