/*
 * Gives a GBPrintServiceBase without an owner this browser's record before the base class takes it
 * in; an owner set earlier stays, and other services pass through unstamped.
 */
#include "GBPrintServiceBrowser.h"

#include "GBPrintServiceBase.h"

std::shared_ptr<KRPrintServiceOwner> GBPrintServiceBrowser::printServiceOwner() const
{
    return std::make_shared<KRPrintServiceOwner>(className());
}

void GBPrintServiceBrowser::addService(const std::shared_ptr<MPService> &service)
{
    if (auto printService = std::dynamic_pointer_cast<GBPrintServiceBase>(service);
        printService && !printService->owner())
        printService->setOwner(printServiceOwner());
    KRServiceBrowserBase::addService(service);
}
