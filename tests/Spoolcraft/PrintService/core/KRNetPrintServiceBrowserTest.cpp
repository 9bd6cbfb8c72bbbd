/*
 * Checks the network print service and its browser over a fake backend, where the test decides
 * when a service is announced, resolved, failed or withdrawn. The service tests cover the name
 * taken from the TXT entries, the refusal of unusable services and the resolve timeout. The
 * browser tests follow a service from announcement through resolution to the list, and watch the
 * delegate events on the way. A manual scheduler replaces real time where time matters, so nothing
 * here waits.
 */
#include "KRNetPrintServiceBrowser.h"
#include "NetPrintServiceFakes.h"

#include "FakeNetServiceBackend.h"

#include "platform/RunLoop.h"
#include "platform/Scheduler.h"

#include <gtest/gtest.h>

using testsupport::makeResolution;

namespace {

// Gives a service already resolved with these TXT entries. The backend lives only for this call,
// so the result answers from what it took over on resolving.
std::shared_ptr<KRNetPrintService> serviceWithTXT(const QStringList &entries)
{
    testsupport::FakeNetServiceBackend backend;
    auto net = std::make_shared<platform::NetService>(
        QStringLiteral("local."), QStringLiteral("_pdl-datastream._tcp."), QStringLiteral("Printer"));
    auto service = KRNetPrintService::netPrintServiceForNetService(net);
    // Has to come before completeResolve, which can only answer a resolution that is pending.
    service->resolve();
    backend.completeResolve(QStringLiteral("Printer"), makeResolution(entries));
    return service;
}

struct NetPrintServiceBrowserRecorder : MPServiceBrowserDelegate, KRNetPrintServiceBrowserDelegate
{
    QStringList events;
    void serviceBrowserDidFindService(MPServiceBrowser *, const std::shared_ptr<MPService> &s) override
    {
        events << "found " + s->identifier();
    }
    void serviceBrowserDidRemoveService(MPServiceBrowser *, const std::shared_ptr<MPService> &s) override
    {
        events << "removed " + s->identifier();
    }
    void netPrintServiceBrowserDidStartResolvingServices(KRNetPrintServiceBrowser *) override { events << "resolving"; }
    void netPrintServiceBrowserDidFinishResolvingServices(KRNetPrintServiceBrowser *) override { events << "resolved"; }
};

// A browser scheduled and started on the main thread over the fake backend.
struct BrowserFixture : ::testing::Test
{
    // The scheduler and the backend are declared before the browser, so they exist when it is made
    // and are still there when it is destroyed.
    platform::ScopedManualScheduler scheduler;
    testsupport::FakeNetServiceBackend backend;
    KRNetPrintServiceBrowser browser;
    NetPrintServiceBrowserRecorder recorder;

    void SetUp() override
    {
        // Added before the start so that no early event is missed.
        browser.addDelegate(&recorder);
        browser.scheduleInRunLoop(platform::RunLoop::main(), KRServiceBrowserBase::DefaultRunLoopMode);
        browser.start();
    }
    // The recorder is declared after the browser and so is destroyed before it. Taking it off here
    // keeps the browser from holding a pointer to a dead delegate.
    void TearDown() override { browser.removeDelegate(&recorder); }
};

} // namespace

TEST(KRNetPrintServiceTest, MakeAndModelFromTheProductValue)
{
    struct Case
    {
        QStringList txt;
        QString expected;
    };
    // One parenthesis is dropped at each end where there is one: "((Model 5))" keeps its inner
    // pair, and "Model 5)" loses its single closing one. If nothing is left, as with "()" or an
    // empty value, the ty entry is used instead.
    const QList<Case> cases = {
        { { "product=(Model 5)", "ty=Maker Model 5 Series" }, "Model 5" },
        { { "product=((Model 5))" }, "(Model 5)" },
        { { "product=Model 5)" }, "Model 5" },
        { { "product=()", "ty=From ty" }, "From ty" },
        { { "product=", "ty=From ty" }, "From ty" },
        { { "ty=Only ty" }, "Only ty" },
    };
    for (const auto &c : cases) {
        const auto service = serviceWithTXT(c.txt);
        EXPECT_EQ(service->makeAndModelName(), c.expected) << c.txt.join(',').toStdString();
        EXPECT_EQ(service->name(), c.expected);
    }
}

TEST(KRNetPrintServiceTest, ResolvesToAnAvailableServiceWithAddressAndIdentity)
{
    const auto service = serviceWithTXT({ "product=(Model 5)", "adminurl=http://192.0.2.10/" });
    EXPECT_TRUE(service->isAvailable());
    EXPECT_FALSE(service->isResolving());
    EXPECT_EQ(service->IPAddress(), "192.0.2.10");
    EXPECT_EQ(service->identifier(), "Printer");
    EXPECT_EQ(service->adminURL(), QUrl("http://192.0.2.10/"));
}

TEST(KRNetPrintServiceTest, AServiceWithoutANameOrOfAnUnknownTypeGivesNoPrintService)
{
    // A null result is the refusal, so callers have to test the pointer. The first service has no
    // name, the second has a type the class does not know.
    EXPECT_FALSE(KRNetPrintService::netPrintServiceForNetService(std::make_shared<platform::NetService>(
        QStringLiteral("local."), QStringLiteral("_pdl-datastream._tcp."), QString())));
    EXPECT_FALSE(KRNetPrintService::netPrintServiceForNetService(
        std::make_shared<platform::NetService>(QStringLiteral("local."), QStringLiteral("_other._tcp."), "P")));
}

TEST(KRNetPrintServiceTest, ResolveTimesOutAfterTenSeconds)
{
    // Made before resolve, so that the timeout is counted in manual time.
    platform::ScopedManualScheduler scheduler;
    testsupport::FakeNetServiceBackend backend;
    auto service = KRNetPrintService::netPrintServiceForNetService(std::make_shared<platform::NetService>(
        QStringLiteral("local."), QStringLiteral("_pdl-datastream._tcp."), QStringLiteral("Slow")));
    struct : MPServiceDelegate
    {
        platform::ErrorPtr error;
        void serviceDidNotResolve(MPService *, const platform::ErrorPtr &e) override { error = e; }
    } delegate;
    service->addDelegate(&delegate);
    service->resolve();
    // Stops one millisecond short of the limit. The next advance reaches exactly 10000 ms, which
    // pins the timeout to the millisecond.
    scheduler.advance(std::chrono::milliseconds(9999));
    EXPECT_FALSE(delegate.error);
    scheduler.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(delegate.error);
    EXPECT_EQ(delegate.error->code(), platform::NetService::TimeoutError);
    // The timeout must also end the query in the backend, or a late answer could still reach a
    // service that has already failed.
    EXPECT_TRUE(backend.pendingResolves().isEmpty());
    EXPECT_FALSE(service->isAvailable());
    service->removeDelegate(&delegate);
}

TEST_F(BrowserFixture, SearchesTheOneRegisteredTypeInLocal)
{
    EXPECT_EQ(backend.activeBrowses(), QStringList({ "_pdl-datastream._tcp. in local." }));
    browser.stop();
    EXPECT_TRUE(backend.activeBrowses().isEmpty());
}

TEST_F(BrowserFixture, AServiceFoundTwiceBeforeItResolvedIsResolvedOnce)
{
    backend.announce(QStringLiteral("P1"));
    backend.announce(QStringLiteral("P1"));
    // The second announcement arrives while the first is still being resolved. It must start no
    // second resolution and add no second map entry.
    EXPECT_EQ(backend.pendingResolves(), QStringList({ "P1" }));
    EXPECT_EQ(browser.servicesMap().size(), 1);
    backend.completeResolve(QStringLiteral("P1"), makeResolution({ "product=(M)" }));
    EXPECT_EQ(recorder.events.count("found P1"), 1);
    EXPECT_EQ(browser.services().size(), 1);
}

TEST_F(BrowserFixture, AFailedResolveIsNeverListedAndItsRemovalSendsNothing)
{
    backend.announce(QStringLiteral("Bad"));
    backend.failResolve(QStringLiteral("Bad"));
    EXPECT_TRUE(browser.services().isEmpty());
    EXPECT_TRUE(browser.servicesMap().isEmpty());
    backend.withdraw(QStringLiteral("Bad"));
    // The batch is reported as finished even though its only service failed. The withdrawal adds
    // nothing, because the service was never announced to the delegates as found.
    EXPECT_EQ(recorder.events, QStringList({ "resolving", "resolved" }));
}

TEST_F(BrowserFixture, ResolvesTwentyAtATimeAndRemovalsReachTheListeners)
{
    for (int i = 0; i < 30; ++i)
        backend.announce(QStringLiteral("P%1").arg(i));
    // Ten of the thirty wait for a place.
    EXPECT_EQ(backend.pendingResolves().size(), 20);
    EXPECT_TRUE(browser.isResolvingServices());
    // Completing P0 to P9 frees the places for P20 to P29, so those are pending by the time the
    // loop reaches them.
    for (int i = 0; i < 30; ++i)
        backend.completeResolve(QStringLiteral("P%1").arg(i), makeResolution({}));
    EXPECT_EQ(browser.services().size(), 30);
    EXPECT_FALSE(browser.isResolvingServices());
    recorder.events.clear();
    backend.withdraw(QStringLiteral("P7"));
    EXPECT_EQ(recorder.events, QStringList({ "removed P7" }));
}

TEST_F(BrowserFixture, StoppingWhileResolvingEndsTheResolutions)
{
    backend.announce(QStringLiteral("P1"));
    browser.stop();
    EXPECT_TRUE(backend.pendingResolves().isEmpty());
    // False means that the backend had no pending resolution under this name: stop has withdrawn
    // it, so a late answer finds nobody.
    EXPECT_FALSE(backend.completeResolve(QStringLiteral("P1"), makeResolution({})));
    EXPECT_TRUE(browser.services().isEmpty());
}

TEST_F(BrowserFixture, BrowseTimeRunsWhileSearching)
{
    scheduler.advance(std::chrono::milliseconds(7900));
    // Browse time is in seconds, so 7900 ms reads as 7.9. Stopping sets it back to zero.
    EXPECT_DOUBLE_EQ(browser.browseTime(), 7.9);
    browser.stop();
    EXPECT_EQ(browser.browseTime(), 0);
}
