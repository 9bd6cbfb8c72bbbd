// The supplies monitor reading a fake network printer on loopback through the printer protocols'
// own loaders.
#include "Sources/settings/KRVendloCrossPromoMonitor.h"

#include "FakeNetworkPrinter.h"
#include "FakeNetworkPrinterService.h"
#include "GBConsumableSubscriptionInfo.h"
#include "GBSNMPService.h"
#include "MPNDXProvider.h"
#include "TestSupport.h"
#include "platform/RunLoop.h"

#include <gtest/gtest.h>

namespace {

// Counts updates, which gives the test something to wait for while the answers come in over the
// network.
struct VendloNetworkUpdates : KRCrossPromoMonitorDelegate
{
    void crossPromoMonitorDidUpdate(KRCrossPromoMonitor *) override { ++updates; }
    int updates = 0;
};

TEST(KRVendloCrossPromoMonitorNetworkPrinterTest, AnActiveSubscriptionNeverCountsAsLowInk)
{
    // The fake printer depends on an external program, so a machine without it skips the test
    // instead of failing it.
    if (!testsupport::FakeNetworkPrinter::isAvailable())
        GTEST_SKIP() << "snmpd is not installed";
    std::shared_ptr<GBSNMPService> snmp = GBSNMPService::defaultService();
    // The service has to be attached to the run loop before the printer is resolved through it.
    snmp->scheduleInRunLoop(platform::RunLoop::current());
    {
        // The inner block destroys monitor, printer and fake printer before the service leaves the
        // run loop.
        testsupport::FakeNetworkPrinter fake;
        ASSERT_TRUE(fake.start());
        const auto service = testsupport::resolvedServiceOf(fake, *snmp);
        ASSERT_NE(service, nullptr);
        const auto printer = GBPrinter::printerWithPrintService(service);
        KRVendloCrossPromoMonitor monitor(printer);
        EXPECT_TRUE(monitor.isActive());
        VendloNetworkUpdates updates;
        // Added before the monitor starts, so that an early update is counted too.
        monitor.addDelegate(&updates);
        monitor.startMonitor();
        EXPECT_TRUE(testsupport::waitUntil([&] { return updates.updates > 0; }));
        // The fixture's printer is enrolled in the supplies subscription.
        EXPECT_EQ(monitor.subscriptionStatus(), GBConsumableSubscriptionInfo::StatusActive);
        // With an active subscription there is no supplies state at all, and both warnings below
        // read false.
        EXPECT_EQ(monitor.suppliesState(), nullptr);
        EXPECT_FALSE(monitor.hasLowInkLevels());
        EXPECT_FALSE(monitor.hasMissingCartridge());
        monitor.stopMonitor();
        monitor.removeDelegate(&updates);
    }
    snmp->removeFromRunLoop(platform::RunLoop::current());
    // Agent port and default port are shared beyond this test, so both return to their standard
    // values; 161 is the usual SNMP port.
    snmp->setAgentPort(161);
    MPNDXProvider::setDefaultPort(MPNDXProvider::DefaultPort);
}

} // namespace
