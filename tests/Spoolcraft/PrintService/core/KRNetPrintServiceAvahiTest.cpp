/*
 * Runs the discovery path end to end against a private avahi daemon: a printer is published,
 * GBPrintersManager finds and resolves it, its service and device ID are checked, and the list
 * empties once the announcement is withdrawn. Teardown has a fixed order: the manager stops and
 * leaves its scope, its browsing info expires, and the daemon goes last, with the avahi object
 * that was declared first.
 */
#include "GBBonjourPrinting1284DeviceID.h"
#include "GBPrintersManager.h"
#include "KRNetPrintService.h"
#include "NetPrintServiceFakes.h"
#include "PrintServiceFakes.h"

#include "AvahiLauncher.h"
#include "MainQueue.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using testsupport::waitUntil;

// A printer announced by a real avahi daemon reaches the printers manager resolved, with its
// device ID, and leaves when its announcement ends.
TEST(KRNetPrintServiceAvahiTest, AnAnnouncedPrinterAppearsResolvedAndLeavesWithItsPublisher)
{
    testsupport::AvahiLauncher avahi;
    if (!avahi.isRunning())
        GTEST_SKIP() << "No private avahi daemon: " << avahi.skipReason().toStdString();

    // The product entry wins over ty and loses its parentheses, giving "Model 5". The two usb_
    // entries become the MFG and MDL fields of the device ID.
    auto publisher = avahi.publish(QStringLiteral("Office Printer"), QStringLiteral("_pdl-datastream._tcp"), 9100,
        { QStringLiteral("ty=Maker Model 5 Series"), QStringLiteral("product=(Model 5)"),
            QStringLiteral("usb_MFG=Maker"), QStringLiteral("usb_MDL=Model 5") });
    ASSERT_TRUE(publisher) << "avahi-publish did not establish the service";

    ScopedQueue queue;
    // Weak, so that the test does not itself keep the browsing info alive. Its expiry shows that
    // the last owner has let go.
    std::weak_ptr<KRPrintersManagerBrowsingInfo> run;
    {
        GBPrintersManager manager;
        manager.start();
        run = manager.browsingInfo();

        GBPrinter::Ptr printer;
        ASSERT_TRUE(waitUntil(
            [&] {
                for (const auto &candidate : manager.printers())
                    if (candidate->identifier() == QStringLiteral("Office Printer"))
                        printer = candidate;
                return printer != nullptr;
            },
            30000));
        auto service = std::dynamic_pointer_cast<KRNetPrintService>(printer->currentPrintService());
        ASSERT_TRUE(service);
        EXPECT_TRUE(service->isResolved());
        EXPECT_EQ(service->makeAndModelName(), "Model 5");
        EXPECT_EQ(service->netService()->port(), 9100);
        EXPECT_EQ(service->IPAddress(), "127.0.0.1");
        ASSERT_TRUE(service->discoveryInfo());
        EXPECT_EQ(
            GBBonjourPrinting1284DeviceID::printer1284DeviceID(*service->discoveryInfo()), "MFG:Maker;MDL:Model 5");

        testsupport::AvahiLauncher::withdraw(publisher);
        EXPECT_TRUE(waitUntil([&] { return manager.printers().isEmpty(); }, 30000));
        manager.stop();
    }
    // The browsing thread ends and releases its avahi client before the daemon goes.
    EXPECT_TRUE(waitUntil([&] { return run.expired(); }));
    testsupport::flushMainQueue();
}
