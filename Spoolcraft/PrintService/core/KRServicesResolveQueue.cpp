/*
 * Feeds services to resolve() in order while limiting how many run at once. Adding or removing a
 * service leads to processServices, which updates the started state and may start one waiting
 * service. A result comes back through the service's delegate call, is reported to the queue's
 * delegate, and removes the service, which in turn starts the next one.
 */
#include "KRServicesResolveQueue.h"

KRServicesResolveQueue::~KRServicesResolveQueue()
{
    for (const auto &service : std::as_const(m_services))
        service->removeDelegate(this);
}

void KRServicesResolveQueue::addService(const std::shared_ptr<MPService> &service)
{
    if (!service || m_services.contains(service))
        return;
    m_services.append(service);
    processServices();
}

void KRServicesResolveQueue::removeService(const std::shared_ptr<MPService> &service)
{
    if (!service || !m_services.contains(service))
        return;
    // The argument may refer to an element of m_services, so a copy is held across the removal.
    const auto keep = service;
    keep->removeDelegate(this);
    m_services.removeAll(keep);
    // The removal may have freed a place for a waiting service, or emptied the queue and so
    // stopped it.
    processServices();
}

void KRServicesResolveQueue::removeAllServices()
{
    const auto services = m_services;
    for (const auto &service : services)
        service->removeDelegate(this);
    m_services.clear();
    processServices();
}

QList<std::shared_ptr<MPService>> KRServicesResolveQueue::resolvingServices() const
{
    QList<std::shared_ptr<MPService>> resolving;
    for (const auto &service : m_services)
        if (service->isResolving())
            resolving.append(service);
    return resolving;
}

QList<std::shared_ptr<MPService>> KRServicesResolveQueue::unresolvedServices() const
{
    QList<std::shared_ptr<MPService>> waiting;
    for (const auto &service : m_services)
        if (!service->isResolving())
            waiting.append(service);
    return waiting;
}

void KRServicesResolveQueue::setStarted(bool started)
{
    // Only a change is reported, so the delegate hears of one start however many services are then
    // added.
    if (m_started == started)
        return;
    m_started = started;
    if (!m_delegate)
        return;
    if (started)
        m_delegate->servicesResolveQueueDidStart(this);
    else
        m_delegate->servicesResolveQueueDidStop(this);
}

void KRServicesResolveQueue::processServices()
{
    if (m_services.isEmpty()) {
        setStarted(false);
        return;
    }
    setStarted(true);
    const auto waiting = unresolvedServices();
    if (waiting.isEmpty())
        return;
    // With a limit of 2 and two services resolving, 2 >= 2 and nothing starts. A limit of 0 holds
    // back every service.
    if (quint64(resolvingServices().size()) >= m_concurentResolveCount)
        return;
    const auto next = waiting.first();
    // Registered before resolve(), so a result delivered during that call is not missed.
    next->addDelegate(this);
    next->resolve();
}

// Turns the raw pointer of a callback into the queue's shared pointer; null means the service is
// no longer queued, and the callers then ignore the result.
std::shared_ptr<MPService> KRServicesResolveQueue::find(MPService *service) const
{
    for (const auto &queued : m_services)
        if (queued.get() == service)
            return queued;
    return nullptr;
}

void KRServicesResolveQueue::serviceDidResolveAttributes(MPService *service)
{
    const auto queued = find(service);
    if (!queued)
        return;
    // The service is still queued while the delegate is told. If the delegate removes it itself,
    // the removal below does nothing.
    if (m_delegate)
        m_delegate->servicesResolveQueueDidResolveService(this, queued);
    removeService(queued);
}

void KRServicesResolveQueue::serviceDidNotResolve(MPService *service, const platform::ErrorPtr &error)
{
    const auto queued = find(service);
    if (!queued)
        return;
    if (m_delegate)
        m_delegate->servicesResolveQueueFailedToResolveService(this, queued, error);
    removeService(queued);
}

void KRServicesResolveQueue::scheduleInRunLoop(platform::RunLoop *runLoop, const QString &mode)
{
    Q_UNUSED(runLoop);
    Q_UNUSED(mode);
}

void KRServicesResolveQueue::removeFromRunLoop(platform::RunLoop *runLoop, const QString &mode)
{
    Q_UNUSED(runLoop);
    Q_UNUSED(mode);
}
