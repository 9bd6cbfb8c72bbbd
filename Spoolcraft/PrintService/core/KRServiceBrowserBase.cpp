/*
 * Keeps the found services of a browser and tells its delegates about searches and about services
 * that come, change or go. Starting and stopping pass through didStart and didStop, which also
 * time the search from m_startBrowseTime. A refresh is a stop and a start in one that spares
 * services still printing. The run loop and mode are recorded once and passed to the subclass
 * hooks.
 */
#include "KRServiceBrowserBase.h"

#include "GBPrintServiceBase.h"

#include "platform/Scheduler.h"

KRServiceBrowserBase::~KRServiceBrowserBase()
{
    for (const auto &service : m_mutableServices)
        service->removeFromRunLoop(m_runLoop, m_runLoopMode);
}

void KRServiceBrowserBase::start()
{
    if (!isStarted())
        didStart();
}

void KRServiceBrowserBase::didStart()
{
    // A start time that is already set is kept, so a restart through the hooks alone goes on
    // measuring from the first start.
    if (m_startBrowseTime.isNull()) {
        m_startBrowseTime = platform::Scheduler::current().now();
        setBrowseTime(0);
    }
    notifyDelegateWillSearch();
    setStarted(true);
}

void KRServiceBrowserBase::didStop()
{
    // Records the duration once: a stop 2500 ms after the start stores 2.5, and a later stop
    // leaves that value because it is no longer 0.
    if (browseTime() == 0 && !m_startBrowseTime.isNull())
        setBrowseTime(m_startBrowseTime.msecsTo(platform::Scheduler::current().now()) / 1000.0);
    setStarted(false);
    notifyDelegateDidStopSearch();
}

void KRServiceBrowserBase::stop()
{
    // With the start time cleared before didStop runs, no duration is computed and browseTime
    // stays 0.
    m_startBrowseTime = QDateTime();
    setBrowseTime(0);
    if (isStarted()) {
        removeAllServices();
        didStop();
    }
}

void KRServiceBrowserBase::refreshServices()
{
    // Clearing the start time makes didStart below take a new one.
    m_startBrowseTime = QDateTime();
    setBrowseTime(0);
    if (isStarted()) {
        removeUnusedServices();
        didStop();
        didStart();
    }
}

bool KRServiceBrowserBase::servicesEqual(const std::shared_ptr<MPService> &a, const std::shared_ptr<MPService> &b)
{
    if (a == b)
        return true;
    // Both must be print services for isEqual to decide; otherwise different objects are different
    // services.
    auto printA = std::dynamic_pointer_cast<GBPrintService>(a);
    auto printB = std::dynamic_pointer_cast<GBPrintService>(b);
    return printA && printB && printA->isEqual(*printB);
}

void KRServiceBrowserBase::addService(const std::shared_ptr<MPService> &service)
{
    if (!service)
        return;
    // Appended before the notification, so a delegate that reads services() already finds it.
    // Duplicates are not filtered here.
    m_mutableServices.append(service);
    notifyDelegateDidFindService(service);
}

void KRServiceBrowserBase::removeService(const std::shared_ptr<MPService> &service)
{
    if (!service)
        return;
    // The argument may refer to an element of the list itself, so this copy keeps the service
    // alive and the reference usable while elements are removed.
    const auto keep = service;
    const qsizetype removed
        = m_mutableServices.removeIf([&](const std::shared_ptr<MPService> &s) { return servicesEqual(s, keep); });
    if (removed > 0)
        notifyDelegateDidRemoveService(keep);
}

void KRServiceBrowserBase::removeAllServices()
{
    // Iterates over a copy, so a delegate may change the list during the notifications.
    const auto services = m_mutableServices;
    for (const auto &service : services)
        notifyDelegateDidRemoveService(service);
    m_mutableServices.clear();
}

void KRServiceBrowserBase::removeUnusedServices()
{
    const auto services = m_mutableServices;
    for (const auto &service : services) {
        auto printService = std::dynamic_pointer_cast<GBPrintServiceBase>(service);
        // A service that is not a GBPrintServiceBase fails the cast and is dropped as unused.
        if (printService && printService->isPrinting())
            continue;
        notifyDelegateDidRemoveService(service);
        m_mutableServices.removeOne(service);
    }
}

void KRServiceBrowserBase::updateService(const std::shared_ptr<MPService> &service)
{
    if (service)
        notifyDelegateDidUpdateService(service);
}

void KRServiceBrowserBase::scheduleInRunLoop(platform::RunLoop *runLoop, const QString &mode)
{
    // The first scheduling wins; another is ignored until removeFromRunLoop has cleared both
    // fields. A non-null mode counts as scheduled even without a run loop.
    if (m_runLoop || !m_runLoopMode.isNull())
        return;
    m_runLoop = runLoop;
    m_runLoopMode = mode;
    didScheduleInRunLoop(runLoop, mode);
}

void KRServiceBrowserBase::removeFromRunLoop(platform::RunLoop *runLoop, const QString &mode)
{
    if (runLoop != m_runLoop || mode != m_runLoopMode || (!m_runLoop && m_runLoopMode.isNull()))
        return;
    // Cleared before the services and the hook are called, so they already see the browser as
    // unscheduled.
    m_runLoop = nullptr;
    m_runLoopMode = QString();
    for (const auto &service : m_mutableServices)
        service->removeFromRunLoop(runLoop, mode);
    didRemoveFromRunLoop(runLoop, mode);
}

void KRServiceBrowserBase::notifyDelegateWillSearch()
{
    m_delegatesHolder.makeDelegatesPerform(&MPServiceBrowserDelegate::serviceBrowserWillSearch, this);
}

void KRServiceBrowserBase::notifyDelegateDidStopSearch()
{
    m_delegatesHolder.makeDelegatesPerform(&MPServiceBrowserDelegate::serviceBrowserDidStopSearch, this);
}

void KRServiceBrowserBase::notifyDelegateDidFindService(const std::shared_ptr<MPService> &service)
{
    m_delegatesHolder.makeDelegatesPerform(&MPServiceBrowserDelegate::serviceBrowserDidFindService, this, service);
}

void KRServiceBrowserBase::notifyDelegateDidUpdateService(const std::shared_ptr<MPService> &service)
{
    m_delegatesHolder.makeDelegatesPerform(&MPServiceBrowserDelegate::serviceBrowserDidUpdateService, this, service);
}

void KRServiceBrowserBase::notifyDelegateDidRemoveService(const std::shared_ptr<MPService> &service)
{
    m_delegatesHolder.makeDelegatesPerform(&MPServiceBrowserDelegate::serviceBrowserDidRemoveService, this, service);
}
