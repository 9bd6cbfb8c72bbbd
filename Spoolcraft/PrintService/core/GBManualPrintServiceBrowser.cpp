/*
 * Keeps a list of services added by hand and resolves them on start, on request and from a timer.
 * A service begins as unresolved, moves to the resolved list on success and back again on failure,
 * while a third list tracks the answers still awaited. Results arrive through the service delegate
 * calls, which update the lists and then tell the manual delegates. The resolving state turns on
 * with a pass and off when the awaited list is empty.
 */
#include "GBManualPrintServiceBrowser.h"

#include "GBPrintService.h"

#include "foundation/KRError.h"

namespace {

// A service that is not a GBPrintService has no availability to ask for and counts as available.
bool availabilityOf(const MPService *service)
{
    auto printService = dynamic_cast<const GBPrintService *>(service);
    return !printService || printService->isAvailable();
}

bool sameService(const MPService *a, const MPService *b)
{
    if (a == b)
        return true;
    auto printA = dynamic_cast<const GBPrintService *>(a);
    auto printB = dynamic_cast<const GBPrintService *>(b);
    return printA && printB && printA->isEqual(*printB);
}

} // namespace

GBManualPrintServiceBrowser::GBManualPrintServiceBrowser(float browseInterval)
    : m_browseInterval(browseInterval)
{ }

GBManualPrintServiceBrowser::~GBManualPrintServiceBrowser()
{
    // Unhooks this object from the services, which may outlive it and would otherwise keep a
    // dangling delegate pointer.
    for (const auto &service : mutableServices()) {
        service->removeDelegate(this);
        service->removeFromRunLoop(runLoop(), runLoopMode());
    }
}

// Returns the browser's own object even when the caller passes a different but equal one. This
// matters because the later contains() and removeAll() calls compare pointers.
std::shared_ptr<MPService> GBManualPrintServiceBrowser::held(
    const QList<std::shared_ptr<MPService>> &list, const MPService *service)
{
    if (!service)
        return nullptr;
    for (const auto &candidate : list) {
        if (sameService(candidate.get(), service))
            return candidate;
    }
    return nullptr;
}

std::shared_ptr<MPService> GBManualPrintServiceBrowser::held(
    const QList<std::shared_ptr<MPService>> &list, const std::shared_ptr<MPService> &service)
{
    return held(list, service.get());
}

template <class Method, class... Args> void GBManualPrintServiceBrowser::tellManualDelegates(Method method, Args &&...args)
{
    for (auto *delegate : delegatesHolder().delegates()) {
        // Delegates that lack the manual interface are skipped. The arguments are passed on
        // without forwarding, since a move for the first delegate would leave nothing for the
        // next.
        if (auto *manual = dynamic_cast<GBManualPrintServiceBrowserDelegate *>(delegate))
            (manual->*method)(this, args...);
    }
}

void GBManualPrintServiceBrowser::addUnresolvedService(const std::shared_ptr<MPService> &service)
{
    if (!service)
        return;
    service->addDelegate(this);
    service->scheduleInRunLoop(runLoop(), runLoopMode());
    m_unresolvedServices.append(service);
    addService(service);
}

void GBManualPrintServiceBrowser::removeService(const std::shared_ptr<MPService> &service)
{
    auto keep = held(m_unresolvedServices, service);
    if (!keep)
        keep = held(m_resolvedServices, service);
    if (!keep)
        return;
    // The local shared pointer keeps the service alive while it leaves the lists and until the
    // base class has handled it.
    keep->removeDelegate(this);
    m_unresolvedServices.removeAll(keep);
    m_resolvedServices.removeAll(keep);
    m_resolvingServices.removeAll(keep);
    // Removing the last awaited service also ends the pass, as no answer from it will be handled
    // any more.
    if (m_resolvingServices.isEmpty())
        setResolving(false);
    KRServiceBrowserBase::removeService(keep);
}

void GBManualPrintServiceBrowser::resolveServices(const QList<std::shared_ptr<MPService>> &services)
{
    setResolving(true);
    QList<std::shared_ptr<MPService>> collected;
    for (const auto &service : services) {
        if (auto resolved = held(m_resolvedServices, service)) {
            // Remembers the availability before the new attempt, so onResolveService can tell
            // whether a service that was already resolved has changed.
            if (!resolved->name().isEmpty())
                m_savedServiceAvailability.insert(resolved->name(), availabilityOf(resolved.get()));
            if (auto printService = std::dynamic_pointer_cast<GBPrintService>(resolved))
                printService->setExtendedResolving(isPerformingExtendedResolve());
            collected.append(resolved);
        } else if (auto unresolved = held(m_unresolvedServices, service)) {
            collected.append(unresolved);
        }
    }
    for (const auto &service : collected) {
        // Overlapping passes share this list, so a service still awaited is not entered twice, and
        // one removal is enough to finish it.
        if (!m_resolvingServices.contains(service))
            m_resolvingServices.append(service);
    }
    // Results may arrive during the calls; walk a copy.
    const auto resolving = m_resolvingServices;
    for (const auto &service : resolving)
        service->resolve();
    // Covers a pass that matched no known service. If answers during the calls already ended the
    // pass, setResolving does nothing.
    if (m_resolvingServices.isEmpty())
        setResolving(false);
}

void GBManualPrintServiceBrowser::resolveAllServices()
{
    resolveServices(services());
}

void GBManualPrintServiceBrowser::resolveAllServicesWithTimer(platform::Timer *timer)
{
    Q_UNUSED(timer);
    resolveAllServices();
}

void GBManualPrintServiceBrowser::setResolving(bool resolving)
{
    // Delegates hear only about changes, so overlapping passes give one start and one finish. The
    // flag is stored before notifying, so a delegate that calls back meets the new state.
    if (m_resolving == resolving)
        return;
    m_resolving = resolving;
    if (resolving)
        notifyDelegateDidStartServicesResolving();
    else
        notifyDelegateDidFinishServicesResolving();
}

void GBManualPrintServiceBrowser::serviceDidResolveAttributes(MPService *service)
{
    // Both lists are searched because resolved services are resolved again on later passes. An
    // answer from a service no longer held is ignored.
    auto keep = held(m_unresolvedServices, service);
    if (!keep)
        keep = held(m_resolvedServices, service);
    if (!keep)
        return;
    keep->removeFromRunLoop(runLoop(), runLoopMode());
    // The result is reported before the service is taken off the awaited list, so delegates hear
    // of the last service before they hear that resolving finished.
    onResolveService(keep);
    onFinishResolveService(keep);
}

void GBManualPrintServiceBrowser::serviceDidNotResolve(MPService *service, const platform::ErrorPtr &error)
{
    auto keep = held(m_unresolvedServices, service);
    if (!keep)
        keep = held(m_resolvedServices, service);
    if (!keep)
        return;
    platform::ErrorPtr reported;
    if (error) {
        // The service is attached to a copy, leaving the caller's error untouched. With no error
        // given, delegates receive a null one.
        auto copy = KRError::errorWithError(*error);
        copy->setUserInfoProperty(QVariant::fromValue(keep), QStringLiteral("Service"));
        reported = copy;
    }
    keep->removeFromRunLoop(runLoop(), runLoopMode());
    onFailResolveService(keep, reported);
    onFinishResolveService(keep);
}

void GBManualPrintServiceBrowser::onResolveService(const std::shared_ptr<MPService> &service)
{
    notifyDelegateDidResolveService(service);
    // A first success moves the service and reports an update. A repeated success reports one only
    // if availability changed: saved true and now false does, true and still true does not.
    if (m_unresolvedServices.contains(service)) {
        m_unresolvedServices.removeAll(service);
        m_resolvedServices.append(service);
        updateService(service);
    } else if (m_savedServiceAvailability.contains(service->name())
        && m_savedServiceAvailability.value(service->name()) != availabilityOf(service.get())) {
        updateService(service);
    }
}

void GBManualPrintServiceBrowser::onFailResolveService(
    const std::shared_ptr<MPService> &service, const platform::ErrorPtr &error)
{
    notifyDelegateDidFailToResolveService(service, error);
    // Only a service that had been resolved triggers an update; one that was still unresolved has
    // not changed its state.
    if (moveToUnresolved(service))
        updateService(service);
}

bool GBManualPrintServiceBrowser::moveToUnresolved(const std::shared_ptr<MPService> &service)
{
    if (!m_resolvedServices.contains(service))
        return false;
    m_resolvedServices.removeAll(service);
    m_unresolvedServices.append(service);
    return true;
}

void GBManualPrintServiceBrowser::onFinishResolveService(const std::shared_ptr<MPService> &service)
{
    m_resolvingServices.removeAll(service);
    if (m_resolvingServices.isEmpty())
        setResolving(false);
}

// Stops the timer first so that no new pass begins, then cuts the delegate links and empties the
// three lists. An unfinished pass is reported as finished. The base class's own list is not
// cleared here, so both callers go on to the base class.
void GBManualPrintServiceBrowser::forgetServices()
{
    if (m_notificationTimer) {
        m_notificationTimer->invalidate();
        m_notificationTimer.reset();
    }
    for (const auto &service : mutableServices())
        service->removeDelegate(this);
    m_unresolvedServices.clear();
    m_resolvedServices.clear();
    m_resolvingServices.clear();
    setResolving(false);
}

void GBManualPrintServiceBrowser::removeAllServices()
{
    forgetServices();
    KRServiceBrowserBase::removeAllServices();
}

void GBManualPrintServiceBrowser::didStart()
{
    GBPrintServiceBrowser::didStart();
    // The interval is in seconds, so 2.5 becomes 2500 milliseconds. Zero or less means no timer,
    // leaving just the pass below.
    if (m_browseInterval > 0) {
        m_notificationTimer = std::make_unique<platform::Timer>(
            std::chrono::milliseconds(qint64(double(m_browseInterval) * 1000)), true, [this] {
                resolveAllServicesWithTimer(m_notificationTimer.get());
            });
        m_notificationTimer->start();
    }
    // The first pass runs at once instead of waiting for the timer.
    resolveAllServices();
}

void GBManualPrintServiceBrowser::didStop()
{
    forgetServices();
    GBPrintServiceBrowser::didStop();
}

void GBManualPrintServiceBrowser::didRemoveFromRunLoop(platform::RunLoop *runLoop, const QString &mode)
{
    // Uses the run loop and mode passed in, the ones being left. Both lists are walked because a
    // service may be in either.
    for (const auto &service : m_unresolvedServices)
        service->removeFromRunLoop(runLoop, mode);
    for (const auto &service : m_resolvedServices)
        service->removeFromRunLoop(runLoop, mode);
}

void GBManualPrintServiceBrowser::notifyDelegateDidResolveService(const std::shared_ptr<MPService> &service)
{
    tellManualDelegates(&GBManualPrintServiceBrowserDelegate::manualPrintServiceBrowserDidResolveService, service);
}

void GBManualPrintServiceBrowser::notifyDelegateDidFailToResolveService(
    const std::shared_ptr<MPService> &service, const platform::ErrorPtr &error)
{
    tellManualDelegates(
        &GBManualPrintServiceBrowserDelegate::manualPrintServiceBrowserDidFailToResolveService, service, error);
}

void GBManualPrintServiceBrowser::notifyDelegateDidStartServicesResolving()
{
    tellManualDelegates(&GBManualPrintServiceBrowserDelegate::manualPrintServiceBrowserDidStartServicesResolving);
}

void GBManualPrintServiceBrowser::notifyDelegateDidFinishServicesResolving()
{
    tellManualDelegates(&GBManualPrintServiceBrowserDelegate::manualPrintServiceBrowserDidFinishServicesResolving);
}
