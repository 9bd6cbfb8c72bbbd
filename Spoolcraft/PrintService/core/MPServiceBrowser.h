/*
 * Declares the contract between code that finds services and code that listens for them. A
 * listener registers with addDelegate and is handed the browser in each callback, so one listener
 * can serve several browsers and tell them apart. The callbacks have empty bodies, which lets a
 * listener override just the ones it needs.
 */
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

namespace platform {
class RunLoop;
}

class MPService;
class MPServiceBrowser;

// What a browser tells its listeners; every callback is optional.
class MPServiceBrowserDelegate
{
public:
    virtual ~MPServiceBrowserDelegate() = default;
    virtual void serviceBrowserWillSearch(MPServiceBrowser *browser) { Q_UNUSED(browser); }
    virtual void serviceBrowserDidStopSearch(MPServiceBrowser *browser) { Q_UNUSED(browser); }
    virtual void serviceBrowserDidFindService(MPServiceBrowser *browser, const std::shared_ptr<MPService> &service)
    {
        Q_UNUSED(browser);
        Q_UNUSED(service);
    }
    virtual void serviceBrowserDidUpdateService(MPServiceBrowser *browser, const std::shared_ptr<MPService> &service)
    {
        Q_UNUSED(browser);
        Q_UNUSED(service);
    }
    // The shared pointer keeps the service alive during the call, even when the browser has
    // already dropped its own reference.
    virtual void serviceBrowserDidRemoveService(MPServiceBrowser *browser, const std::shared_ptr<MPService> &service)
    {
        Q_UNUSED(browser);
        Q_UNUSED(service);
    }
};

// Finds services; the browsers of every print path derive from it.
class MPServiceBrowser
{
public:
    virtual ~MPServiceBrowser() = default;

    // Returned by value with shared ownership, so the caller's list stays usable when the
    // browser's own set changes.
    virtual QList<std::shared_ptr<MPService>> services() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void refreshServices() = 0;
    virtual void addDelegate(MPServiceBrowserDelegate *delegate) = 0;
    virtual void removeDelegate(MPServiceBrowserDelegate *delegate) = 0;
    virtual void scheduleInRunLoop(platform::RunLoop *runLoop, const QString &mode) = 0;
    virtual void removeFromRunLoop(platform::RunLoop *runLoop, const QString &mode) = 0;
};
