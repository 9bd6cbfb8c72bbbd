/*
 * Registers the three print-location browser classes with the factory at load, each under its own
 * class name, and wraps the SDK services they find as KRMSRPrintService objects.
 */
#include "KRMSRPrintServiceBrowser.h"

#include "KRMSRPrintService.h"

#include "Spoolcraft/PrintService/core/KRServiceBrowserFactory.h"

namespace {
const bool registeredKRMSRPrintServiceBrowsers = [] {
    KRServiceBrowserFactory::registerServiceBrowserClass<KRMSRPrintServiceBrowser>(KRMSRPrintServiceBrowser::ClassName);
    KRServiceBrowserFactory::registerServiceBrowserClass<KRMSRNearPrintServiceBrowser>(
        KRMSRNearPrintServiceBrowser::ClassName);
    KRServiceBrowserFactory::registerServiceBrowserClass<KRMSRSearchStringPrintServiceBrowser>(
        KRMSRSearchStringPrintServiceBrowser::ClassName);
    return true;
}();
} // namespace

KRMSVPrintService::Ptr KRMSRPrintServiceBrowser::newMSVPrintServiceWithOVService(
    const OVServicePtr &service, const KRMSVPrintServiceDirectory::Ptr &directory)
{
    Q_UNUSED(registeredKRMSRPrintServiceBrowsers);
    // A directory passed in is kept as it is. One is made from the service only when there is no
    // user; with a user, a missing directory stays null.
    KRMSVPrintServiceDirectory::Ptr taken = directory;
    // An anonymous search has no directories: the service's ID stands for its directory.
    if (!taken && !user())
        taken = KRMSVPrintServiceDirectory::createWithOVService(service);
    return KRMSVPrintService::create<KRMSRPrintService>(service, taken);
}
