/*
 * Checks how a service browser is paired with a browsing handler and how that handler carries the
 * browser's reports into the manager's storage. The info object links the handler to the manager,
 * so invalidating it cuts the path between them. The tests invalidate each handler before they
 * end.
 */
#include "GBPrintersManager.h"
#include "KRLocalPrintersManagerBrowsingHandler.h"
#include "PrintServiceFakes.h"

#include <gtest/gtest.h>

namespace {

// A browser of a class no registered handler takes.
class PlainBrowser : public GBPrintServiceBrowser
{
public:
    QString className() const override { return QStringLiteral("PlainBrowser"); }
};

} // namespace

TEST(KRPrintersManagerBrowsingHandlerTest, EachBrowserGetsTheHandlerOfItsClassElseAPlainOne)
{
    GBPrintersManager manager;
    KRPrintersManagerBrowsingInfo info(&manager);
    const auto local = KRPrintersManagerBrowsingHandler::browsingHandlerForBrowsingInfo(
        &info, std::make_shared<KRNetPrintServiceBrowser>());
    EXPECT_TRUE(std::dynamic_pointer_cast<KRLocalPrintersManagerBrowsingHandler>(local));
    const auto plain
        = KRPrintersManagerBrowsingHandler::browsingHandlerForBrowsingInfo(&info, std::make_shared<PlainBrowser>());
    ASSERT_TRUE(plain);
    // Compares the exact dynamic type, because a cast to the base class would also accept a more
    // specialised handler.
    EXPECT_EQ(typeid(*plain), typeid(KRPrintersManagerBrowsingHandler));
    EXPECT_FALSE(KRPrintersManagerBrowsingHandler::browsingHandlerForBrowsingInfo(&info, nullptr));
    local->invalidate();
    plain->invalidate();
}

TEST(KRPrintersManagerBrowsingHandlerTest, OnTheMainThreadAReportReachesTheStorageAtOnceUntilInvalidated)
{
    GBPrintersManager manager;
    KRPrintersManagerBrowsingInfo info(&manager);
    auto browser = std::make_shared<PlainBrowser>();
    const auto handler = KRPrintersManagerBrowsingHandler::browsingHandlerForBrowsingInfo(&info, browser);
    auto service = rasterService("A");
    browser->addService(service);
    EXPECT_EQ(manager.printServicesStorage().services().size(), 1);

    browser->removeService(service);
    EXPECT_TRUE(manager.printServicesStorage().services().isEmpty());
    EXPECT_EQ(service->unavailableCalls, 1);

    // Invalidating the info alone is enough: the handler no longer returns a manager, and the
    // service reported next is dropped instead of stored.
    info.invalidate();
    EXPECT_EQ(handler->printersManager(), nullptr);
    handler->handleDidFindService(service);
    EXPECT_TRUE(manager.printServicesStorage().services().isEmpty());
    handler->invalidate();
}
