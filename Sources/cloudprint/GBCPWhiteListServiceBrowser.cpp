/*
 * Feeds the base browser from the account's printer list. Its resolveServices only requests the
 * list; when the answer arrives, setupServices adds and removes services to match it, and the base
 * class then resolves them. A missing client or a failed request ends the search. The client that
 * was asked is remembered weakly, so that stopping or destroying the browser can withdraw the
 * request.
 */
#include "GBCPWhiteListServiceBrowser.h"

#include "GBCloudPrintLink.h"

#include "Spoolcraft/PrintService/core/KRServiceBrowserFactory.h"

namespace {
// Initialised at program start for its side effect, which makes the class known to the factory by
// name. ClassName is an inline variable defined in the header above and is therefore ready before
// it is read here.
const bool whiteListBrowserRegistered
    = KRServiceBrowserFactory::registerServiceBrowserClass<GBCPWhiteListServiceBrowser>(
        GBCPWhiteListServiceBrowser::ClassName);

// A missing object and a missing link both give an empty string, which the callers take as no
// printer.
QString whiteListLinkOf(const std::shared_ptr<GBCloudPrintObject> &object)
{
    const auto link = object ? object->link() : nullptr;
    return link ? link->href() : QString();
}
} // namespace

GBCPWhiteListServiceBrowser::~GBCPWhiteListServiceBrowser()
{
    // The base destructor does not go through didStop, so the request is withdrawn here too;
    // otherwise the client could answer a destroyed browser. If the client is already gone, lock
    // gives null and nothing is left to withdraw.
    if (const auto client = m_usedServiceManager.lock())
        client->dismissSender(this);
}

const std::shared_ptr<GBCloudPrintPrinterReferences> &GBCPWhiteListServiceBrowser::printers()
{
    // Created on first use and then kept: the object handed to the request is the same one
    // setupServices reads afterwards.
    if (!m_printers)
        m_printers = std::make_shared<GBCloudPrintPrinterReferences>();
    return m_printers;
}

std::shared_ptr<GBCloudPrintServiceManager> GBCPWhiteListServiceBrowser::serviceManager() const
{
    return GBCloudPrintServiceManager::defaultServiceManager();
}

void GBCPWhiteListServiceBrowser::resolveServices()
{
    obtainReferences();
}

void GBCPWhiteListServiceBrowser::obtainReferences()
{
    const auto client = serviceManager();
    if (!client) {
        didStop();
        return;
    }
    // Stored before the request, because an answer given at once may lead to didStop, which needs
    // it.
    m_usedServiceManager = client;
    client->resolveObject(printers(), this);
}

void GBCPWhiteListServiceBrowser::serviceManagerDidResolveObject(
    GBCloudPrintServiceManager *, const std::shared_ptr<GBCloudPrintObject> &)
{
    setupServices();
    // The class name in the call matters: a plain resolveServices would run the override and
    // request the list again, without end.
    GBCPServiceBrowser::resolveServices();
}

void GBCPWhiteListServiceBrowser::serviceManagerDidFailWithError(
    GBCloudPrintServiceManager *, const platform::ErrorPtr &, const QVariantMap &)
{
    didStop();
}

GBCPPrintService::Ptr GBCPWhiteListServiceBrowser::printServiceWithLink(const QString &link) const
{
    // Without this check an empty link would match any service that has none.
    if (link.isEmpty())
        return nullptr;
    for (const auto &service : foundCloudServices())
        if (service->link() == link)
            return service;
    for (const auto &service : unresolvedServices())
        if (service->link() == link)
            return service;
    return nullptr;
}

void GBCPWhiteListServiceBrowser::addPrintServiceWithReference(
    const std::shared_ptr<GBCloudPrintPrinterReference> &reference)
{
    const QString link = whiteListLinkOf(reference);
    // A printer already found or waiting is left alone, so reading the same list twice creates
    // nothing new.
    if (link.isEmpty() || printServiceWithLink(link))
        return;
    addUnresolvedService(
        GBCPPrintService::createWithLink(link, reference->name(), reference->modelNumber(), reference->serialNumber()));
}

QStringList GBCPWhiteListServiceBrowser::linksFromReferences()
{
    QStringList links;
    for (const auto &reference : printers()->references()) {
        const QString link = whiteListLinkOf(reference);
        if (!link.isEmpty())
            links.append(link);
    }
    return links;
}

void GBCPWhiteListServiceBrowser::removePrintServiceWithLink(const QString &link)
{
    for (const auto &service : foundCloudServices())
        if (service->link() == link)
            removeService(service);
    // Copied, since removeService changes the list being walked.
    const auto unresolved = unresolvedServices();
    for (const auto &service : unresolved)
        if (service->link() == link)
            removeService(service);
}

void GBCPWhiteListServiceBrowser::setupServices()
{
    // With services A and B and a list naming B and C, C is added as unresolved, B stays and A
    // goes. An empty list removes every service, even one that is printing.
    for (const auto &reference : printers()->references())
        addPrintServiceWithReference(reference);
    const QStringList links = linksFromReferences();
    // Links are collected first and removed afterwards, so the lists do not change while they are
    // walked.
    QStringList gone;
    for (const auto &service : foundCloudServices())
        if (!links.contains(service->link()) && !gone.contains(service->link()))
            gone.append(service->link());
    for (const auto &service : unresolvedServices())
        if (!links.contains(service->link()) && !gone.contains(service->link()))
            gone.append(service->link());
    for (const QString &link : gone)
        removePrintServiceWithLink(link);
}

void GBCPWhiteListServiceBrowser::addService(const std::shared_ptr<MPService> &service)
{
    if (const auto printService = std::dynamic_pointer_cast<GBPrintServiceBase>(service)) {
        // The mark is set before the base class adds the service, so it is already there when the
        // service is reported. A service without an owner record gets one first, as the mark is
        // kept in it.
        if (!printService->owner())
            printService->setOwner(printServiceOwner());
        printService->owner()->searchInfo().insert(WhiteListedKey, true);
    }
    GBCPServiceBrowser::addService(service);
}

void GBCPWhiteListServiceBrowser::removeService(const std::shared_ptr<MPService> &service)
{
    // The mark is cleared on the held instance, since the argument may be only an equal one. This
    // comes before the base call, after which heldService would no longer find it.
    if (const auto printService = std::dynamic_pointer_cast<GBPrintService>(heldService(service)))
        if (const auto owner = printService->owner())
            owner->searchInfo().remove(WhiteListedKey);
    GBCPServiceBrowser::removeService(service);
}

void GBCPWhiteListServiceBrowser::didStop()
{
    // Withdrawn first, so that a list arriving after the stop does not set up services again.
    if (const auto client = m_usedServiceManager.lock())
        client->dismissSender(this);
    GBCPServiceBrowser::didStop();
}
