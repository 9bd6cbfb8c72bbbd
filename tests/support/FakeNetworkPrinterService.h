// The raster print service of a fake network printer, resolved as the application resolves it.
// Header only: the support library does not link the raster print path.
#pragma once

#include "TRAKIPPrintService.h"

#include "FakeNetworkPrinter.h"
#include "GBSNMPService.h"
#include "MPNDXProvider.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace testsupport {

// Points the management data and SNMP at the fake printer and resolves a service for its data
// port; null when the service did not resolve or has no print context.
inline std::shared_ptr<TRAKIPPrintService> resolvedServiceOf(FakeNetworkPrinter &printer, GBSNMPService &snmp)
{
    MPNDXProvider::setDefaultPort(printer.ndxPort());
    snmp.setAgentPort(printer.snmpPort());
    auto service = TRAKIPPrintService::create({ KRIPAddress::addressWithString("127.0.0.1", printer.dataPort()) }, true);
    struct Resolution : MPServiceDelegate
    {
        bool done = false;
        void serviceDidResolveAttributes(MPService *) override { done = true; }
        void serviceDidNotResolve(MPService *, const platform::ErrorPtr &) override { done = true; }
    } resolution;
    service->addDelegate(&resolution);
    service->resolve();
    EXPECT_TRUE(waitUntil([&] { return resolution.done; }));
    service->removeDelegate(&resolution);
    if (!service->isResolved() || !service->printContext())
        return nullptr;
    return service;
}

} // namespace testsupport
