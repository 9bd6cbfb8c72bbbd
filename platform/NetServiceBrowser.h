/*
 * Reports services that appear and leave to a delegate, whose handlers do nothing unless
 * overridden. The browser owns the running operation, and dropping that operation ends the search.
 * The delegate is a plain pointer the browser does not own, so it must outlive the browser or be
 * cleared with setDelegate(). The run loop is recorded and has no part in the search.
 */
#pragma once

#include "NetService.h"

#include <QtCore/QHash>

#include <memory>

namespace platform {

class NetServiceBrowser;
class RunLoop;

class NetServiceBrowserDelegate
{
public:
    virtual ~NetServiceBrowserDelegate() = default;
    // A new, unresolved service object for each announcement.
    virtual void netServiceBrowserDidFindService(
        NetServiceBrowser *browser, const std::shared_ptr<NetService> &service, bool moreComing)
    {
        Q_UNUSED(browser);
        Q_UNUSED(service);
        Q_UNUSED(moreComing);
    }
    // NetServiceBrowser passes false for moreComing, here as for found services, so a delegate
    // should not wait for a last event of a batch.
    virtual void netServiceBrowserDidRemoveService(
        NetServiceBrowser *browser, const std::shared_ptr<NetService> &service, bool moreComing)
    {
        Q_UNUSED(browser);
        Q_UNUSED(service);
        Q_UNUSED(moreComing);
    }
    virtual void netServiceBrowserDidNotSearch(NetServiceBrowser *browser, const QVariantMap &errorDict)
    {
        Q_UNUSED(browser);
        Q_UNUSED(errorDict);
    }
};

// Searches one DNS-SD type in one domain; callbacks come on the thread that started the search.
class NetServiceBrowser
{
public:
    NetServiceBrowser() = default;
    ~NetServiceBrowser();
    NetServiceBrowser(const NetServiceBrowser &) = delete;
    NetServiceBrowser &operator=(const NetServiceBrowser &) = delete;

    NetServiceBrowserDelegate *delegate() const { return m_delegate; }
    void setDelegate(NetServiceBrowserDelegate *delegate) { m_delegate = delegate; }

    // A running search is stopped first.
    void searchForServicesOfType(const QString &type, const QString &domain);
    void stop();
    // True while an operation is held; a search that could not be started leaves none.
    bool isSearching() const { return m_operation != nullptr; }

    void scheduleInRunLoop(RunLoop *runLoop, const QString &mode);
    void removeFromRunLoop(RunLoop *runLoop, const QString &mode);
    RunLoop *runLoop() const { return m_runLoop; }

private:
    NetServiceBrowserDelegate *m_delegate = nullptr;
    std::unique_ptr<NetServiceBackend::Operation> m_operation;
    RunLoop *m_runLoop = nullptr;
    // Callbacks hold this weakly; destroying the browser expires their reference and they return
    // early.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace platform
