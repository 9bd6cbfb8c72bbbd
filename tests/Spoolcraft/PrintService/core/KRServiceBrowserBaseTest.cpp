/*
 * Checks the common behaviour of service browsers through a minimal subclass, and then the factory
 * that makes browsers. Services put in with addService are reported to the delegate, and the
 * recorder keeps those calls as text so that their order can be compared. Stopping and refreshing
 * differ in what they remove: a stop empties the browser, while a refresh keeps services that are
 * printing. Times come from a manual scheduler, so browse times are exact.
 */
#include "GBPrintServiceBrowser.h"
#include "KRServiceBrowserFactory.h"
#include "PrintServiceFakes.h"

#include "platform/RunLoop.h"
#include "platform/Scheduler.h"

#include <gtest/gtest.h>

namespace {

// A browser with nothing but a class name. The using declaration makes didStop callable from the
// tests, which lets them end a search without going through stop.
class TestBrowser : public GBPrintServiceBrowser
{
public:
    QString className() const override { return QStringLiteral("TestBrowser"); }
    using KRServiceBrowserBase::didStop;
};

struct ServiceBrowserBaseRecorder : MPServiceBrowserDelegate
{
    QStringList events;
    static QString id(const std::shared_ptr<MPService> &s) { return s->identifier(); }
    void serviceBrowserWillSearch(MPServiceBrowser *) override { events << "will-search"; }
    void serviceBrowserDidStopSearch(MPServiceBrowser *) override { events << "did-stop"; }
    void serviceBrowserDidFindService(MPServiceBrowser *, const std::shared_ptr<MPService> &s) override
    {
        events << "found " + id(s);
    }
    void serviceBrowserDidRemoveService(MPServiceBrowser *, const std::shared_ptr<MPService> &s) override
    {
        events << "removed " + id(s);
    }
};

} // namespace

TEST(KRServiceBrowserBaseTest, StopRemovesEveryServiceBeforeTheStopAndClearsTheBrowseTime)
{
    platform::ScopedManualScheduler scheduler;
    TestBrowser browser;
    ServiceBrowserBaseRecorder recorder;
    browser.addDelegate(&recorder);
    browser.start();
    browser.addService(rasterService("A"));
    browser.addService(rasterService("B"));
    // Two seconds pass so that the browse time of 0 expected below shows a reset and not a search
    // that took no time.
    scheduler.advance(std::chrono::milliseconds(2000));
    browser.stop();
    EXPECT_EQ(
        recorder.events, QStringList({ "will-search", "found A", "found B", "removed A", "removed B", "did-stop" }));
    EXPECT_EQ(browser.browseTime(), 0);
    EXPECT_FALSE(browser.isStarted());
    recorder.events.clear();
    // A browser that is already stopped reports nothing when stopped again.
    browser.stop();
    EXPECT_TRUE(recorder.events.isEmpty());
}

TEST(KRServiceBrowserBaseTest, RefreshKeepsPrintingServicesAndRestartsTheSearch)
{
    ScopedQueue queue;
    TestBrowser browser;
    ServiceBrowserBaseRecorder recorder;
    // Refreshing a browser that was not started does nothing, both without a delegate and, below,
    // with one.
    browser.refreshServices();
    browser.addDelegate(&recorder);
    browser.refreshServices();
    EXPECT_TRUE(recorder.events.isEmpty());

    browser.start();
    auto printing = rasterService("P");
    printing->addJob(std::make_shared<FakeJob>());
    browser.addService(printing);
    browser.addService(rasterService("I"));
    recorder.events.clear();
    browser.refreshServices();
    EXPECT_EQ(recorder.events, QStringList({ "removed I", "did-stop", "will-search" }));
    EXPECT_EQ(browser.services().size(), 1);
    printing->removeAllJobs();
}

TEST(KRServiceBrowserBaseTest, BrowseTimeIsMeasuredByTheFirstStopOfASearch)
{
    platform::ScopedManualScheduler scheduler;
    TestBrowser browser;
    browser.start();
    scheduler.advance(std::chrono::milliseconds(2500));
    // Calls didStop directly, because stop would set the browse time back to 0.
    browser.didStop();
    EXPECT_DOUBLE_EQ(browser.browseTime(), 2.5);
    scheduler.advance(std::chrono::milliseconds(1000));
    // This comes 3.5 seconds after the start, so a second measurement would show as 3.5 instead of
    // 2.5.
    browser.didStop();
    EXPECT_DOUBLE_EQ(browser.browseTime(), 2.5);
}

TEST(KRServiceBrowserBaseTest, ServicesGetTheBrowsersOwnerUnlessTheyHaveOne)
{
    TestBrowser browser;
    auto fresh = rasterService("A");
    auto owned = rasterService("B");
    owned->setOwner(std::make_shared<KRPrintServiceOwner>(QStringLiteral("Other")));
    browser.addService(fresh);
    browser.addService(owned);
    ASSERT_TRUE(fresh->owner());
    // The owner a browser gives to its services carries the browser's class name as its ID.
    EXPECT_EQ(fresh->owner()->printServiceOwnerID(), "TestBrowser");
    EXPECT_EQ(owned->owner()->printServiceOwnerID(), "Other");
}

TEST(KRServiceBrowserBaseTest, ScheduledInOneRunLoopAndModeAtATime)
{
    TestBrowser browser;
    auto *loop = platform::RunLoop::main();
    browser.scheduleInRunLoop(loop, QStringLiteral("a"));
    // The browser already runs in mode a, so this request is ignored. For the same reason the
    // removal for mode b below has no effect; loop and mode must both match.
    browser.scheduleInRunLoop(loop, QStringLiteral("b"));
    EXPECT_EQ(browser.runLoopMode(), "a");
    browser.removeFromRunLoop(loop, QStringLiteral("b"));
    EXPECT_EQ(browser.runLoop(), loop);
    browser.removeFromRunLoop(loop, QStringLiteral("a"));
    EXPECT_EQ(browser.runLoop(), nullptr);
}

TEST(KRServiceBrowserFactoryTest, MakesANewBrowserPerClassForThePrintServiceClassOnly)
{
    // Two calls for the same class show that the browsers are new objects each time and not shared
    // ones.
    const auto first = KRServiceBrowserFactory::serviceBrowsersForServiceClass(QStringLiteral("GBPrintService"));
    const auto second = KRServiceBrowserFactory::serviceBrowsersForServiceClass(QStringLiteral("GBPrintService"));
    QStringList names;
    for (const auto &browser : first)
        names << browser->className();
    EXPECT_TRUE(names.contains("KRNetPrintServiceBrowser"));
    EXPECT_EQ(first.size(), KRServiceBrowserFactory::serviceBrowserClassCatalog().size());
    // An assertion that ends the test, because first() must not be called on an empty list.
    ASSERT_FALSE(first.isEmpty());
    EXPECT_NE(first.first(), second.first());
    EXPECT_TRUE(KRServiceBrowserFactory::serviceBrowsersForServiceClass(QStringLiteral("KRNetPrintService")).isEmpty());
}
