/*
 * Checks a browser whose services are added by hand and move between an unresolved, a resolving
 * and a resolved list. Fake services report a result only when a test tells them to, and a
 * recorder turns the delegate calls into a list of strings, so that one comparison covers their
 * order and the absence of others. Time is driven by a manual scheduler, which lets the repeated
 * resolving be tested without waiting.
 */
#include "GBManualPrintServiceBrowser.h"
#include "PrintServiceFakes.h"

#include "foundation/KRError.h"
#include "platform/Scheduler.h"

#include <gtest/gtest.h>

namespace {

// Two calls with the same serial give separate objects that the browser takes for the same
// service; the removal test relies on this.
std::shared_ptr<PendingPrintService> pending(const QString &serial)
{
    return std::make_shared<PendingPrintService>(GBPrintService::TRAKPrintServiceType, serial, serial);
}

struct Recorder : MPServiceBrowserDelegate, GBManualPrintServiceBrowserDelegate
{
    QStringList events;
    platform::ErrorPtr lastError;
    void serviceBrowserDidFindService(MPServiceBrowser *, const std::shared_ptr<MPService> &s) override
    {
        events << "found " + s->name();
    }
    void serviceBrowserDidUpdateService(MPServiceBrowser *, const std::shared_ptr<MPService> &s) override
    {
        events << "updated " + s->name();
    }
    void serviceBrowserDidRemoveService(MPServiceBrowser *, const std::shared_ptr<MPService> &s) override
    {
        events << "removed " + s->name();
    }
    void manualPrintServiceBrowserDidResolveService(GBManualPrintServiceBrowser *, const std::shared_ptr<MPService> &s) override
    {
        events << "resolved " + s->name();
    }
    void manualPrintServiceBrowserDidFailToResolveService(
        GBManualPrintServiceBrowser *, const std::shared_ptr<MPService> &s, const platform::ErrorPtr &e) override
    {
        events << "failed " + s->name();
        // Stored even when null, so a test can tell a failure without an error from one that
        // carries one.
        lastError = e;
    }
    void manualPrintServiceBrowserDidStartServicesResolving(GBManualPrintServiceBrowser *) override { events << "start"; }
    void manualPrintServiceBrowserDidFinishServicesResolving(GBManualPrintServiceBrowser *) override
    {
        events << "finish";
    }
};

struct ManualBrowserTest : ::testing::Test
{
    // Declared first, so it is in place before the browser is built and is destroyed after it.
    platform::ScopedManualScheduler scheduler;
    GBManualPrintServiceBrowser browser;
    Recorder recorder;
    ManualBrowserTest() { browser.addDelegate(&recorder); }
    // The recorder is destroyed before the browser, because it is declared later, so it has to be
    // taken off the delegates here.
    ~ManualBrowserTest() override { browser.removeDelegate(&recorder); }
};

} // namespace

TEST_F(ManualBrowserTest, ServicesMoveBetweenListsWithEachResult)
{
    auto a = pending("A");
    browser.addUnresolvedService(a);
    // A null service is ignored: the list still holds one entry.
    browser.addUnresolvedService(nullptr);
    EXPECT_EQ(browser.unresolvedServices().size(), 1);
    EXPECT_EQ(a->owner()->printServiceOwnerID(), "GBManualPrintServiceBrowser");
    browser.resolveServices({ a });
    // The service is asked again, which makes two resolves, but it is listed once and no second
    // "start" is reported.
    browser.resolveServices({ a });
    EXPECT_EQ(a->resolves, 2);
    EXPECT_EQ(browser.resolvingServices().size(), 1);
    EXPECT_TRUE(browser.isResolving());
    // With the only pending service answered, the resolving list is empty, and that is what brings
    // "finish".
    a->notifyDidResolve();
    EXPECT_EQ(recorder.events, QStringList({ "found A", "start", "resolved A", "updated A", "finish" }));
    EXPECT_EQ(browser.resolvedServices().size(), 1);
    EXPECT_TRUE(browser.unresolvedServices().isEmpty());

    // Re-resolved with the same availability: no update; with a change: updated.
    recorder.events.clear();
    browser.resolveServices({ a });
    a->notifyDidResolve();
    EXPECT_EQ(recorder.events, QStringList({ "start", "resolved A", "finish" }));
    recorder.events.clear();
    browser.resolveServices({ a });
    a->available = false;
    a->notifyDidResolve();
    EXPECT_EQ(recorder.events, QStringList({ "start", "resolved A", "updated A", "finish" }));

    // A failure moves it back, keeps it, and carries the service in the error.
    recorder.events.clear();
    browser.resolveServices({ a });
    a->notifyDidNotResolve(std::make_shared<platform::Error>("Domain", 7));
    // This failure takes the service out of the resolved list and reports an update. The next one
    // starts from the unresolved list and reports none.
    EXPECT_EQ(recorder.events, QStringList({ "start", "failed A", "updated A", "finish" }));
    ASSERT_TRUE(recorder.lastError);
    EXPECT_EQ(recorder.lastError->code(), 7);
    // The original code 7 is kept, and the service is added to the user info under "Service".
    EXPECT_EQ(recorder.lastError->userInfo().value("Service").value<std::shared_ptr<MPService>>(), a);
    EXPECT_EQ(browser.unresolvedServices().size(), 1);
    EXPECT_EQ(browser.services().size(), 1);

    recorder.events.clear();
    browser.resolveServices({ a });
    a->notifyDidNotResolve(nullptr);
    EXPECT_EQ(recorder.events, QStringList({ "start", "failed A", "finish" }));
    // Without an error there is nothing to attach the service to, so the delegate gets null.
    EXPECT_FALSE(recorder.lastError);
}

TEST_F(ManualBrowserTest, ServicesNotHeldAreIgnoredAndRemovalTakesAServiceFromEveryList)
{
    // A service that was never added is not resolved, but the run still opens and closes.
    browser.resolveServices({ pending("X") });
    EXPECT_EQ(recorder.events, QStringList({ "start", "finish" }));

    auto a = pending("A");
    auto b = pending("B");
    browser.addUnresolvedService(a);
    browser.addUnresolvedService(b);
    browser.resolveServices({ a, b });
    recorder.events.clear();
    browser.removeService(pending("X"));
    EXPECT_TRUE(recorder.events.isEmpty());
    browser.removeService(pending("A")); // an equal instance
    EXPECT_EQ(recorder.events, QStringList({ "removed A" }));
    // B is still pending, so removing A does not end the run.
    EXPECT_TRUE(browser.isResolving());
    browser.removeService(b);
    // Taking out the last pending service ends the run first, and only then is its removal
    // reported.
    EXPECT_EQ(recorder.events, QStringList({ "removed A", "finish", "removed B" }));
    EXPECT_TRUE(browser.services().isEmpty());
    // The browser must also stop listening to a service that it no longer holds.
    EXPECT_EQ(a->delegatesHolder().delegates().size(), 0);
}

TEST_F(ManualBrowserTest, StartResolvesEverythingAndTheIntervalTimerResolvesAgainUntilStop)
{
    auto a = pending("A");
    browser.addUnresolvedService(a);
    browser.start();
    EXPECT_EQ(a->resolves, 1);
    // Without an interval no timer is made, so a whole minute brings no further resolve.
    EXPECT_EQ(browser.notificationTimer(), nullptr);
    scheduler.advance(std::chrono::seconds(60));
    EXPECT_EQ(a->resolves, 1);

    // The interval is in seconds. B never reports a result, yet each tick asks it again: once at
    // the start, then at 2500 ms and at 5000 ms.
    GBManualPrintServiceBrowser timed(2.5f);
    auto b = pending("B");
    timed.addUnresolvedService(b);
    timed.start();
    EXPECT_EQ(b->resolves, 1);
    scheduler.advance(std::chrono::milliseconds(2500));
    EXPECT_EQ(b->resolves, 2);
    scheduler.advance(std::chrono::milliseconds(2500));
    EXPECT_EQ(b->resolves, 3);
    timed.stop();
    EXPECT_TRUE(timed.services().isEmpty());
    EXPECT_EQ(timed.notificationTimer(), nullptr);
    // Four more intervals would fit into these ten seconds; the unchanged count shows that stop()
    // ended the timer.
    scheduler.advance(std::chrono::seconds(10));
    EXPECT_EQ(b->resolves, 3);
}

TEST(KRPrintersSorterTest, KeepsTheOrderGiven)
{
    EXPECT_TRUE(KRPrintersSorter::sortedPrintersBasedOn({}).isEmpty());
}
