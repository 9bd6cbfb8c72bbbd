#pragma once

#include "GBPrintServiceBrowser.h"

#include <QtCore/QHash>

#include <functional>
#include <mutex>

class GBPrintersManager;
class KRPrintersManagerBrowsingInfo;

// Glue between one browser (on the browsing thread) and the printers manager (on the main
// thread): every found, updated and removed service moves to the main thread, in order, into the
// manager's print services storage. Other threads drive the browser through performOnBrowser.
class KRPrintersManagerBrowsingHandler : public MPServiceBrowserDelegate,
                                         public std::enable_shared_from_this<KRPrintersManagerBrowsingHandler>
{
public:
    using Ptr = std::shared_ptr<KRPrintersManagerBrowsingHandler>;
    using BrowserPtr = std::shared_ptr<GBPrintServiceBrowser>;

    // A registered handler class: whether it takes a browser, and its maker.
    struct HandlerClass
    {
        QString className;
        std::function<bool(const GBPrintServiceBrowser &)> canHandleDelegateMethodsFromServiceBrowser;
        std::function<Ptr(KRPrintersManagerBrowsingInfo *, const BrowserPtr &)> create;
    };

    static bool canHandleDelegateMethodsFromServiceBrowser(const GBPrintServiceBrowser &browser)
    {
        Q_UNUSED(browser);
        return true;
    }
    static QHash<QString, HandlerClass> &browsingHandlersClassCatalog();
    static void registerBrowsingHandlerClass(const HandlerClass &handlerClass);
    // The first registered class that takes the browser, else a plain handler; null only for a
    // null browser.
    static Ptr browsingHandlerForBrowsingInfo(KRPrintersManagerBrowsingInfo *browsingInfo, const BrowserPtr &browser);
    // Makes a handler of the class and runs setup; null when the class does not take the browser.
    template <class Handler>
    static std::shared_ptr<Handler> create(KRPrintersManagerBrowsingInfo *browsingInfo, const BrowserPtr &browser)
    {
        if (!browser || !Handler::canHandleDelegateMethodsFromServiceBrowser(*browser))
            return nullptr;
        auto handler = std::make_shared<Handler>(browsingInfo, browser);
        handler->setup();
        return handler;
    }

    KRPrintersManagerBrowsingHandler(KRPrintersManagerBrowsingInfo *browsingInfo, BrowserPtr browser);
    ~KRPrintersManagerBrowsingHandler() override;
    KRPrintersManagerBrowsingHandler(const KRPrintersManagerBrowsingHandler &) = delete;
    KRPrintersManagerBrowsingHandler &operator=(const KRPrintersManagerBrowsingHandler &) = delete;

    // Listens to the browser; subclasses may add to it.
    virtual void setup();
    // Detaches for good: no browsing info, no browser, queued browser calls dropped.
    void invalidate();
    void scheduleInRunLoop(platform::RunLoop *runLoop, const QString &mode);
    void removeFromRunLoop(platform::RunLoop *runLoop, const QString &mode);

    // Null once the browsing info was invalidated.
    GBPrintersManager *printersManager() const;
    KRPrintersManagerBrowsingInfo *browsingInfo() const;
    void setBrowsingInfo(KRPrintersManagerBrowsingInfo *browsingInfo);
    BrowserPtr printServiceBrowser() const;
    void setPrintServiceBrowser(const BrowserPtr &browser);
    // Queues the call for the browser on the run loop the handler is scheduled in (held until it
    // is scheduled); the caller does not wait. Dropped after invalidate.
    void performOnBrowser(std::function<void(GBPrintServiceBrowser &)> call);

    void serviceBrowserWillSearch(MPServiceBrowser *browser) override;
    void serviceBrowserDidStopSearch(MPServiceBrowser *browser) override;
    void serviceBrowserDidFindService(MPServiceBrowser *browser, const std::shared_ptr<MPService> &service) override;
    void serviceBrowserDidUpdateService(MPServiceBrowser *browser, const std::shared_ptr<MPService> &service) override;
    void serviceBrowserDidRemoveService(MPServiceBrowser *browser, const std::shared_ptr<MPService> &service) override;

    // Main-thread hooks.
    virtual void handleWillSearch() { }
    virtual void handleDidStopSearch() { }
    virtual void handleDidFindService(const std::shared_ptr<MPService> &service);
    virtual void handleDidUpdateService(const std::shared_ptr<MPService> &service);
    virtual void handleDidRemoveService(const std::shared_ptr<MPService> &service);

protected:
    // Runs the hook on the main thread: at once there, else queued without waiting.
    void performOnMainThread(std::function<void(KRPrintersManagerBrowsingHandler &)> hook);

private:
    mutable std::recursive_mutex m_mutex;
    KRPrintersManagerBrowsingInfo *m_browsingInfo = nullptr;
    BrowserPtr m_printServiceBrowser;
    platform::RunLoop *m_proxyRunLoop = nullptr;
    bool m_proxyValid = true;
    QList<std::function<void(GBPrintServiceBrowser &)>> m_pendingCalls;
};
