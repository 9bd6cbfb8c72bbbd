/*
 * Carries browser events to the main thread, and calls for the browser back to its run loop.
 * create registers the handler as the browser's delegate; each delegate callback then goes through
 * performOnMainThread to a virtual hook, and the default hooks for found, updated and removed
 * services edit the manager's storage. In the other direction, performOnBrowser holds calls until
 * scheduleInRunLoop supplies a run loop. One recursive mutex guards the state that both sides
 * share.
 */
#include "KRPrintersManagerBrowsingHandler.h"

#include "GBPrintersManager.h"

#include "platform/RunLoop.h"

QHash<QString, KRPrintersManagerBrowsingHandler::HandlerClass> &
KRPrintersManagerBrowsingHandler::browsingHandlersClassCatalog()
{
    // Built on first use, so classes can register from static initialisers in other source files,
    // whatever order those run in.
    static QHash<QString, HandlerClass> catalog;
    return catalog;
}

void KRPrintersManagerBrowsingHandler::registerBrowsingHandlerClass(const HandlerClass &handlerClass)
{
    // An entry without a name or without either function is silently ignored, so the lookup can
    // call both functions unchecked.
    if (handlerClass.className.isEmpty() || !handlerClass.create
        || !handlerClass.canHandleDelegateMethodsFromServiceBrowser)
        return;
    browsingHandlersClassCatalog().insert(handlerClass.className, handlerClass);
}

KRPrintersManagerBrowsingHandler::Ptr KRPrintersManagerBrowsingHandler::browsingHandlerForBrowsingInfo(
    KRPrintersManagerBrowsingInfo *browsingInfo, const BrowserPtr &browser)
{
    if (!browser)
        return nullptr;
    // QHash keeps no registration order, so classes that accept the same browser have no defined
    // priority among themselves.
    for (const auto &handlerClass : std::as_const(browsingHandlersClassCatalog())) {
        if (!handlerClass.canHandleDelegateMethodsFromServiceBrowser(*browser))
            continue;
        if (auto handler = handlerClass.create(browsingInfo, browser))
            return handler;
        // Only one accepting class gets a try: if its create returns null, the loop ends and the
        // plain handler below takes over.
        break;
    }
    return create<KRPrintersManagerBrowsingHandler>(browsingInfo, browser);
}

KRPrintersManagerBrowsingHandler::KRPrintersManagerBrowsingHandler(
    KRPrintersManagerBrowsingInfo *browsingInfo, BrowserPtr browser)
    : m_browsingInfo(browsingInfo)
    , m_printServiceBrowser(std::move(browser))
{ }

KRPrintersManagerBrowsingHandler::~KRPrintersManagerBrowsingHandler()
{
    // The browser is shared and may outlive the handler, so the raw pointer it got in setup must
    // be withdrawn here.
    if (m_printServiceBrowser)
        m_printServiceBrowser->removeDelegate(this);
}

// Kept out of the constructor because it is virtual, and because callbacks may need
// shared_from_this, which works only once a shared_ptr owns the handler.
void KRPrintersManagerBrowsingHandler::setup()
{
    if (m_printServiceBrowser)
        m_printServiceBrowser->addDelegate(this);
}

void KRPrintersManagerBrowsingHandler::invalidate()
{
    std::lock_guard lock(m_mutex);
    m_browsingInfo = nullptr;
    if (m_printServiceBrowser)
        m_printServiceBrowser->removeDelegate(this);
    m_printServiceBrowser.reset();
    // Nothing sets this back to true, so calls already waiting in a run loop find it false and do
    // nothing.
    m_proxyValid = false;
    m_proxyRunLoop = nullptr;
    m_pendingCalls.clear();
}

void KRPrintersManagerBrowsingHandler::scheduleInRunLoop(platform::RunLoop *runLoop, const QString &mode)
{
    QList<std::function<void(GBPrintServiceBrowser &)>> pending;
    {
        std::lock_guard lock(m_mutex);
        if (m_printServiceBrowser)
            m_printServiceBrowser->scheduleInRunLoop(runLoop, mode);
        // The first run loop stays the one for calls: scheduling in A and then in B puts the
        // browser in both, but performOnBrowser keeps using A.
        if (!m_proxyValid || m_proxyRunLoop)
            return;
        m_proxyRunLoop = runLoop;
        // The run loop is set first so that the held calls, replayed below in order, are passed on
        // to it and not appended to m_pendingCalls again.
        pending.swap(m_pendingCalls);
    }
    for (auto &call : pending)
        performOnBrowser(std::move(call));
}

void KRPrintersManagerBrowsingHandler::removeFromRunLoop(platform::RunLoop *runLoop, const QString &mode)
{
    std::lock_guard lock(m_mutex);
    // Once its run loop is removed, later calls are held again until the next scheduling; removing
    // a different run loop does not affect them.
    if (m_proxyRunLoop == runLoop)
        m_proxyRunLoop = nullptr;
    if (m_printServiceBrowser)
        m_printServiceBrowser->removeFromRunLoop(runLoop, mode);
}

GBPrintersManager *KRPrintersManagerBrowsingHandler::printersManager() const
{
    std::lock_guard lock(m_mutex);
    return m_browsingInfo ? m_browsingInfo->printersManager() : nullptr;
}

KRPrintersManagerBrowsingInfo *KRPrintersManagerBrowsingHandler::browsingInfo() const
{
    std::lock_guard lock(m_mutex);
    return m_browsingInfo;
}

void KRPrintersManagerBrowsingHandler::setBrowsingInfo(KRPrintersManagerBrowsingInfo *browsingInfo)
{
    std::lock_guard lock(m_mutex);
    m_browsingInfo = browsingInfo;
}

KRPrintersManagerBrowsingHandler::BrowserPtr KRPrintersManagerBrowsingHandler::printServiceBrowser() const
{
    std::lock_guard lock(m_mutex);
    return m_printServiceBrowser;
}

void KRPrintersManagerBrowsingHandler::setPrintServiceBrowser(const BrowserPtr &browser)
{
    std::lock_guard lock(m_mutex);
    m_printServiceBrowser = browser;
}

void KRPrintersManagerBrowsingHandler::performOnBrowser(std::function<void(GBPrintServiceBrowser &)> call)
{
    std::lock_guard lock(m_mutex);
    if (!m_proxyValid || !call)
        return;
    if (!m_proxyRunLoop) {
        m_pendingCalls.append(std::move(call));
        return;
    }
    // A queued call does not keep the handler alive; if the handler is destroyed first, the call
    // is dropped.
    std::weak_ptr<KRPrintersManagerBrowsingHandler> weak = weak_from_this();
    m_proxyRunLoop->perform([weak, call = std::move(call)] {
        auto self = weak.lock();
        if (!self)
            return;
        BrowserPtr browser;
        {
            std::lock_guard lock(self->m_mutex);
            if (!self->m_proxyValid)
                return;
            // The copy keeps the browser alive while the call runs outside the lock, even if
            // invalidate resets the member meanwhile.
            browser = self->m_printServiceBrowser;
        }
        if (browser)
            call(*browser);
    });
}

void KRPrintersManagerBrowsingHandler::performOnMainThread(std::function<void(KRPrintersManagerBrowsingHandler &)> hook)
{
    if (platform::isMainThread()) {
        hook(*this);
        return;
    }
    // The handler stays alive while the hook waits in the main thread's queue.
    auto self = shared_from_this();
    platform::performOnMainThread([self, hook = std::move(hook)] { hook(*self); });
}

void KRPrintersManagerBrowsingHandler::serviceBrowserWillSearch(MPServiceBrowser *)
{
    performOnMainThread([](KRPrintersManagerBrowsingHandler &h) { h.handleWillSearch(); });
}

void KRPrintersManagerBrowsingHandler::serviceBrowserDidStopSearch(MPServiceBrowser *)
{
    performOnMainThread([](KRPrintersManagerBrowsingHandler &h) { h.handleDidStopSearch(); });
}

void KRPrintersManagerBrowsingHandler::serviceBrowserDidFindService(
    MPServiceBrowser *, const std::shared_ptr<MPService> &service)
{
    // The lambda holds its own reference to the service, so the service still exists when the hook
    // runs, even if the browser has let go of it.
    performOnMainThread([service](KRPrintersManagerBrowsingHandler &h) { h.handleDidFindService(service); });
}

void KRPrintersManagerBrowsingHandler::serviceBrowserDidUpdateService(
    MPServiceBrowser *, const std::shared_ptr<MPService> &service)
{
    performOnMainThread([service](KRPrintersManagerBrowsingHandler &h) { h.handleDidUpdateService(service); });
}

void KRPrintersManagerBrowsingHandler::serviceBrowserDidRemoveService(
    MPServiceBrowser *, const std::shared_ptr<MPService> &service)
{
    performOnMainThread([service](KRPrintersManagerBrowsingHandler &h) { h.handleDidRemoveService(service); });
}

void KRPrintersManagerBrowsingHandler::handleDidFindService(const std::shared_ptr<MPService> &service)
{
    // An event queued before invalidate still arrives here, but the manager is then null and the
    // event is ignored. So is a service that is null or not a GBPrintService.
    auto *manager = printersManager();
    auto printService = std::dynamic_pointer_cast<GBPrintService>(service);
    if (manager && printService)
        manager->printServicesStorage().addPrintService(printService);
}

void KRPrintersManagerBrowsingHandler::handleDidUpdateService(const std::shared_ptr<MPService> &service)
{
    auto *manager = printersManager();
    auto printService = std::dynamic_pointer_cast<GBPrintService>(service);
    if (manager && printService)
        manager->printServicesStorage().updatePrintService(printService);
}

void KRPrintersManagerBrowsingHandler::handleDidRemoveService(const std::shared_ptr<MPService> &service)
{
    auto *manager = printersManager();
    auto printService = std::dynamic_pointer_cast<GBPrintService>(service);
    if (!manager || !printService)
        return;
    printService->printServiceBecameUnavailable();
    manager->printServicesStorage().removePrintService(printService);
}
