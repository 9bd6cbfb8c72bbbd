/*
 * Keeps cloud services in two places: found ones in the base browser's list, and those without a
 * first resolution in m_unresolvedServices. A search drops the unused services, then asks the rest
 * to resolve and notes in m_resolvingServices whose answer is still due. Each answer arrives in
 * serviceDidEndResolving, which reports the service and ends the search once no answer is due.
 * Without a signed-in user all services are removed and the browser stops at once.
 */
#include "GBCPServiceBrowser.h"

#include "Spoolcraft/PrintService/core/KRPrintServicesAccountManagerBinding.h"

GBCPServiceBrowser::~GBCPServiceBrowser()
{
    for (const auto &service : foundCloudServices())
        service->removeDelegate(this);
    // These were put on the run loop by addUnresolvedService; a service that has answered was
    // taken off it in serviceDidEndResolving.
    for (const auto &service : std::as_const(m_unresolvedServices)) {
        service->removeDelegate(this);
        service->removeFromRunLoop(runLoop(), runLoopMode());
    }
}

QList<GBCPPrintService::Ptr> GBCPServiceBrowser::foundCloudServices() const
{
    QList<GBCPPrintService::Ptr> found;
    for (const auto &service : services())
        if (auto cloud = std::dynamic_pointer_cast<GBCPPrintService>(service))
            found.append(cloud);
    return found;
}

// Compares addresses, unlike heldService, which compares with isEqual. The returned shared_ptr
// keeps the service alive while it moves between the lists; null means it is in neither.
GBCPPrintService::Ptr GBCPServiceBrowser::knownService(const MPService *service) const
{
    for (const auto &found : foundCloudServices())
        if (found.get() == service)
            return found;
    for (const auto &unresolved : m_unresolvedServices)
        if (unresolved.get() == service)
            return unresolved;
    return nullptr;
}

std::shared_ptr<MPService> GBCPServiceBrowser::heldService(const std::shared_ptr<MPService> &service) const
{
    const auto *printService = dynamic_cast<const GBPrintService *>(service.get());
    // What is not a GBPrintService cannot be compared and goes back unchanged, and so does null,
    // for which the cast gives null.
    if (!printService)
        return service;
    for (const auto &found : services())
        if (const auto *held = dynamic_cast<const GBPrintService *>(found.get()); held && held->isEqual(*printService))
            return found;
    for (const auto &unresolved : m_unresolvedServices)
        if (unresolved->isEqual(*printService))
            return unresolved;
    return service;
}

void GBCPServiceBrowser::addUnresolvedService(const GBCPPrintService::Ptr &service)
{
    if (!service)
        return;
    service->scheduleInRunLoop(runLoop(), runLoopMode());
    m_unresolvedServices.append(service);
}

void GBCPServiceBrowser::onResolveService(const GBCPPrintService::Ptr &service)
{
    // Leaving the unresolved list decides the case: removeOne succeeds on the first resolution
    // only, so the service is added then and updated on later ones. A service removed in the
    // meantime is in neither list and is passed over.
    if (m_unresolvedServices.removeOne(service)) {
        addService(service);
        return;
    }
    if (services().contains(service))
        updateService(service);
}

void GBCPServiceBrowser::onFailedResolveService(const GBCPPrintService::Ptr &service)
{
    // An unresolved service that fails is not reported and stays in its list until a removal takes
    // it out.
    if (services().contains(service))
        updateService(service);
}

void GBCPServiceBrowser::didStart()
{
    setStartBrowseTime(QDateTime());
    const auto accounts = KRPrintServicesAccountManagerBinding::defaultManager();
    if (accounts && !accounts->cloudUser().isEmpty()) {
        GBPrintServiceBrowser::didStart();
        // Services that are printing survive this and are resolved again. If none is left, this
        // class's resolveServices stops the search immediately.
        removeUnusedServices();
        resolveServices();
        return;
    }
    removeAllServices();
    didStop();
}

void GBCPServiceBrowser::didStop()
{
    // Only the listening ends here; the unresolved services stay in their list.
    for (const auto &service : std::as_const(m_unresolvedServices))
        service->removeDelegate(this);
    for (const auto &service : foundCloudServices())
        service->removeDelegate(this);
    // Nothing it stopped listening to can leave the list by itself any more.
    m_resolvingServices.clear();
    GBPrintServiceBrowser::didStop();
}

void GBCPServiceBrowser::removeUnusedServices()
{
    for (const auto &service : foundCloudServices())
        if (!service->isPrinting())
            removeService(service);
    // A copy is walked because removeService takes entries out of m_unresolvedServices.
    const auto unresolved = m_unresolvedServices;
    for (const auto &service : unresolved)
        removeService(service);
}

void GBCPServiceBrowser::removeAllServices()
{
    for (const auto &service : services())
        removeService(service);
    const auto unresolved = m_unresolvedServices;
    for (const auto &service : unresolved)
        removeService(service);
}

void GBCPServiceBrowser::removeService(const std::shared_ptr<MPService> &service)
{
    if (!service)
        return;
    // The caller may pass an equal but separate object, while the lists and the delegate
    // registration belong to the instance held here.
    const auto keep = heldService(service);
    keep->removeDelegate(this);
    const auto cloud = std::dynamic_pointer_cast<GBCPPrintService>(keep);
    if (cloud) {
        if (m_unresolvedServices.removeOne(cloud))
            cloud->removeFromRunLoop(runLoop(), runLoopMode());
        m_resolvingServices.removeOne(cloud);
    }
    // The base drops only services it holds, and reports only those.
    const auto found = services();
    for (const auto &held : found) {
        if (held == keep) {
            // The service has left the list by the time the delegate is told, so a delegate that
            // reads the list no longer sees it; keep holds it alive through the call.
            mutableServices().removeOne(held);
            notifyDelegateDidRemoveService(keep);
            break;
        }
    }
}

void GBCPServiceBrowser::resolveServices()
{
    const auto found = foundCloudServices();
    // A service still awaited is not entered a second time.
    for (const auto &service : found + m_unresolvedServices)
        if (!m_resolvingServices.contains(service))
            m_resolvingServices.append(service);
    // With nobody to wait for, no answer would ever come to end the search.
    if (m_resolvingServices.isEmpty()) {
        didStop();
        return;
    }
    // A printer's address is its second line in the printers lists, and what tells two printers
    // of one model apart: a printer that has none yet reads it with its first resolution, not
    // only during an extended resolve.
    for (const auto &service : found)
        service->setResolvingEmail(isPerformingExtendedResolve() || service->email().isEmpty());
    // Services in the found list are skipped so that the flag set just above is not overwritten.
    for (const auto &service : std::as_const(m_unresolvedServices))
        if (!found.contains(service))
            service->setResolvingEmail(service->email().isEmpty());
    // A service may answer at once; the list may change while it is walked.
    const auto resolving = m_resolvingServices;
    for (const auto &service : resolving) {
        // Removing first leaves one registration, however many searches the service has been
        // through.
        service->removeDelegate(this);
        service->addDelegate(this);
    }
    // Resolving starts only once all services are entered and listened to: if the first of three
    // answers at once, two are still due and the search goes on. The check skips a service that an
    // earlier answer caused to be removed.
    for (const auto &service : resolving)
        if (m_resolvingServices.contains(service))
            service->resolve();
}

void GBCPServiceBrowser::serviceDidEndResolving(MPService *service, bool resolved)
{
    const auto cloud = knownService(service);
    if (cloud) {
        cloud->removeFromRunLoop(runLoop(), runLoopMode());
        if (resolved)
            onResolveService(cloud);
        else
            onFailedResolveService(cloud);
    }
    // Done after the report, so the search cannot end before its last service has been reported,
    // and done for unknown services too, so that one removed meanwhile does not keep the search
    // open. The isStarted check keeps a late answer from stopping a browser that has already
    // stopped.
    m_resolvingServices.removeIf([service](const GBCPPrintService::Ptr &s) { return s.get() == service; });
    if (m_resolvingServices.isEmpty() && isStarted())
        didStop();
}

void GBCPServiceBrowser::serviceDidResolveAttributes(MPService *service)
{
    serviceDidEndResolving(service, true);
}

void GBCPServiceBrowser::serviceDidNotResolve(MPService *service, const platform::ErrorPtr &)
{
    serviceDidEndResolving(service, false);
}

void GBCPServiceBrowser::didRemoveFromRunLoop(platform::RunLoop *runLoop, const QString &mode)
{
    for (const auto &service : std::as_const(m_unresolvedServices))
        service->removeFromRunLoop(runLoop, mode);
}
