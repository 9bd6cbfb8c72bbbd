/*
 * Runs one DNS-SD search per service type and feeds what it finds through a resolve queue into the
 * list of the base class. A found service is wrapped, stored in the map under its type and name,
 * and queued; the queue's answer then either lists it or drops it. Removed announcements are
 * traced back to their print service through the same key. Starting attaches the delegates and
 * begins the searches, while stopping detaches the queue and empties both queue and map.
 */
#include "KRNetPrintServiceBrowser.h"

#include "KRServiceBrowserFactory.h"

#include "platform/Scheduler.h"

namespace {
const bool registeredKRNetPrintServiceBrowser = KRServiceBrowserFactory::registerServiceBrowserClass<KRNetPrintServiceBrowser>(
    QStringLiteral("KRNetPrintServiceBrowser"));
} // namespace

// The types are copied once, here, so a service class registered later is not searched for by this
// browser.
KRNetPrintServiceBrowser::KRNetPrintServiceBrowser()
    : m_discoveryServiceTypes(KRNetPrintService::discoveryNetServiceTypes())
{
    Q_UNUSED(registeredKRNetPrintServiceBrowser);
    m_serviceResolveQueue.setConcurentResolveCount(ConcurrentResolveCount);
}

KRNetPrintServiceBrowser::~KRNetPrintServiceBrowser()
{
    // Called here because a virtual call made from the base destructor would no longer reach this
    // class's didStop().
    stop();
    for (auto &[type, browser] : m_serviceBrowsers)
        browser->setDelegate(nullptr);
    m_serviceResolveQueue.setDelegate(nullptr);
    m_serviceResolveQueue.removeAllServices();
}

const std::map<QString, std::unique_ptr<platform::NetServiceBrowser>> &KRNetPrintServiceBrowser::serviceBrowsers()
{
    if (!m_serviceBrowsersMade) {
        m_serviceBrowsersMade = true;
        for (const QString &type : std::as_const(m_discoveryServiceTypes))
            m_serviceBrowsers.emplace(type, std::make_unique<platform::NetServiceBrowser>());
    }
    return m_serviceBrowsers;
}

QString KRNetPrintServiceBrowser::keyForNetService(const platform::NetService &netService)
{
    return QStringLiteral("%1 %2").arg(netService.type(), netService.name());
}

double KRNetPrintServiceBrowser::browseTime() const
{
    const double measured = GBPrintServiceBrowser::browseTime();
    const QDateTime start = startBrowseTime();
    // A measured time of 0 while started is taken as not measured yet, so the running time is
    // worked out instead: a search begun 2500 ms ago gives 2.5.
    if (isStarted() && measured == 0 && !start.isNull())
        return start.msecsTo(platform::Scheduler::current().now()) / 1000.0;
    return measured;
}

void KRNetPrintServiceBrowser::didStart()
{
    GBPrintServiceBrowser::didStart();
    // The delegates are set before the search begins, so that no early result is missed. The queue
    // needs its delegate again on every start, because didStop() takes it away.
    for (auto &[type, browser] : serviceBrowsers()) {
        browser->setDelegate(this);
        m_serviceResolveQueue.setDelegate(this);
        browser->searchForServicesOfType(type, Domain);
    }
}

void KRNetPrintServiceBrowser::didStop()
{
    GBPrintServiceBrowser::didStop();
    for (auto &[type, browser] : m_serviceBrowsers)
        browser->stop();
    // Detached before it is emptied, so the queue can no longer report its stop to this object;
    // the resolving flag therefore has to be reset by hand below.
    m_serviceResolveQueue.setDelegate(nullptr);
    m_serviceResolveQueue.removeAllServices();
    m_resolvingServices.store(false);
    m_servicesMap.clear();
}

void KRNetPrintServiceBrowser::didScheduleInRunLoop(platform::RunLoop *runLoop, const QString &mode)
{
    GBPrintServiceBrowser::didScheduleInRunLoop(runLoop, mode);
    // Makes the browsers if didStart() has not done so yet. Removal and stopping walk the plain
    // map instead, so they never create any.
    for (auto &[type, browser] : serviceBrowsers())
        browser->scheduleInRunLoop(runLoop, mode);
    m_serviceResolveQueue.scheduleInRunLoop(runLoop, mode);
}

void KRNetPrintServiceBrowser::didRemoveFromRunLoop(platform::RunLoop *runLoop, const QString &mode)
{
    GBPrintServiceBrowser::didRemoveFromRunLoop(runLoop, mode);
    for (auto &[type, browser] : m_serviceBrowsers)
        browser->removeFromRunLoop(runLoop, mode);
    m_serviceResolveQueue.removeFromRunLoop(runLoop, mode);
}

void KRNetPrintServiceBrowser::netServiceBrowserDidFindService(
    platform::NetServiceBrowser *browser, const std::shared_ptr<platform::NetService> &service, bool moreComing)
{
    Q_UNUSED(browser);
    Q_UNUSED(moreComing);
    auto printService = KRNetPrintService::netPrintServiceForNetService(service);
    if (!printService)
        return;
    // Set before queuing, since resolution may begin as soon as the service is added.
    printService->setExtendedResolving(isPerformingExtendedResolve());
    const QString key = keyForNetService(*service);
    // A repeated announcement replaces the earlier one, whose resolution must not go on beside the
    // new one.
    if (const auto earlier = m_servicesMap.value(key))
        m_serviceResolveQueue.removeService(earlier);
    // Stored before it is queued: a service that resolves at once finds its entry.
    m_servicesMap.insert(key, printService);
    m_serviceResolveQueue.addService(printService);
}

void KRNetPrintServiceBrowser::netServiceBrowserDidRemoveService(
    platform::NetServiceBrowser *browser, const std::shared_ptr<platform::NetService> &service, bool moreComing)
{
    Q_UNUSED(browser);
    Q_UNUSED(moreComing);
    // Looked up by key, so the announcement need not be the same object as the one found: type
    // "_ipp._tcp." and name "Office" give "_ipp._tcp. Office".
    const QString key = keyForNetService(*service);
    const auto printService = m_servicesMap.value(key);
    if (!printService)
        return;
    m_serviceResolveQueue.removeService(printService);
    m_servicesMap.remove(key);
    removeService(printService);
}

void KRNetPrintServiceBrowser::servicesResolveQueueDidResolveService(
    KRServicesResolveQueue *queue, const std::shared_ptr<MPService> &service)
{
    Q_UNUSED(queue);
    addService(service);
}

void KRNetPrintServiceBrowser::servicesResolveQueueFailedToResolveService(
    KRServicesResolveQueue *queue, const std::shared_ptr<MPService> &service, const platform::ErrorPtr &error)
{
    Q_UNUSED(queue);
    Q_UNUSED(error);
    // Holds its own reference, so the service outlives the removal of its map entry until
    // removeService() has run.
    const auto keep = std::dynamic_pointer_cast<KRNetPrintService>(service);
    if (!keep)
        return;
    const QString key = keyForNetService(*keep->netService());
    // Only the entry of this very service: a newer announcement under the key stays.
    if (m_servicesMap.value(key) == keep)
        m_servicesMap.remove(key);
    removeService(keep);
}

void KRNetPrintServiceBrowser::servicesResolveQueueDidStart(KRServicesResolveQueue *queue)
{
    Q_UNUSED(queue);
    // Stored before notifying, so a listener that asks isResolvingServices() gets the new value.
    m_resolvingServices.store(true);
    notifyNetDelegates(&KRNetPrintServiceBrowserDelegate::netPrintServiceBrowserDidStartResolvingServices);
}

void KRNetPrintServiceBrowser::servicesResolveQueueDidStop(KRServicesResolveQueue *queue)
{
    Q_UNUSED(queue);
    m_resolvingServices.store(false);
    notifyNetDelegates(&KRNetPrintServiceBrowserDelegate::netPrintServiceBrowserDidFinishResolvingServices);
}
