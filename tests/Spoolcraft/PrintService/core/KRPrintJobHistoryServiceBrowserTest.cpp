/*
 * Checks how the browser for the printers of past jobs shares, resolves and releases services.
 * Jobs are added as records; jobs on equal services share one entry, which stays until its last
 * job is removed. The tests end a resolution themselves by calling notifyDidResolve or
 * notifyDidNotResolve on the service, and the recorder shows what the delegates hear: an answer
 * for each request, but no found or removed events.
 */
#include "KRPrintJobHistoryServiceBrowser.h"
#include "PrintServiceFakes.h"

#include "platform/Scheduler.h"

#include <gtest/gtest.h>

namespace {

// A history job reduced to its ID and its service. The service may be null.
struct Record : KRPrintJobHistoryRecord
{
    QString id;
    std::shared_ptr<GBPrintService> service;
    Record(QString id, std::shared_ptr<GBPrintService> service)
        : id(std::move(id))
        , service(std::move(service))
    { }
    QString jobID() const override { return id; }
    std::shared_ptr<GBPrintService> printService() const override { return service; }
};

// Each call gives a new object, and two with the same serial count as one service for the browser.
std::shared_ptr<PendingPrintService> printer(const QString &serial)
{
    return std::make_shared<PendingPrintService>(GBPrintService::GBCPPrintServiceType, serial, serial);
}

struct PrintJobHistoryServiceBrowserRecorder : MPServiceBrowserDelegate, GBManualPrintServiceBrowserDelegate
{
    QStringList events;
    QList<platform::ErrorPtr> errors;
    // Found, updated and removed are recorded only so that comparing the whole event list shows
    // they were not sent.
    void serviceBrowserDidFindService(MPServiceBrowser *, const std::shared_ptr<MPService> &) override { events << "found"; }
    void serviceBrowserDidUpdateService(MPServiceBrowser *, const std::shared_ptr<MPService> &) override { events << "updated"; }
    void serviceBrowserDidRemoveService(MPServiceBrowser *, const std::shared_ptr<MPService> &) override { events << "removed"; }
    void manualPrintServiceBrowserDidResolveService(GBManualPrintServiceBrowser *, const std::shared_ptr<MPService> &s) override
    {
        events << "resolved " + s->name();
    }
    void manualPrintServiceBrowserDidFailToResolveService(
        GBManualPrintServiceBrowser *, const std::shared_ptr<MPService> &s, const platform::ErrorPtr &e) override
    {
        events << "failed " + s->name();
        errors << e;
    }
};

struct JobHistoryBrowserTest : ::testing::Test
{
    platform::ScopedManualScheduler scheduler;
    KRPrintJobHistoryServiceBrowser browser;
    PrintJobHistoryServiceBrowserRecorder recorder;
    JobHistoryBrowserTest() { browser.addDelegate(&recorder); }
    // The recorder is destroyed before the browser, being declared after it, so it has to be taken
    // off first.
    ~JobHistoryBrowserTest() override { browser.removeDelegate(&recorder); }
};

} // namespace

TEST_F(JobHistoryBrowserTest, JobsOnOneServiceShareItAndAreAnsweredWithoutListEvents)
{
    auto service = printer("P");
    auto first = std::make_shared<Record>("J1", service);
    auto second = std::make_shared<Record>("J2", printer("P")); // an equal instance
    browser.addServiceForHistoryJob(first);
    browser.addServiceForHistoryJob(second);
    // A job without a service adds neither a service nor a cache entry, so the counts below stay
    // at 1 and 2.
    browser.addServiceForHistoryJob(std::make_shared<Record>("J3", nullptr));
    EXPECT_EQ(browser.services().size(), 1);
    EXPECT_EQ(service->owner()->printServiceOwnerID(), "KRPrintJobHistoryServiceBrowser");
    EXPECT_EQ(browser.historyJobs(service).keys().size(), 2);
    EXPECT_EQ(browser.jobsHistoryServicesCache().size(), 2);

    // Two jobs wait on this service, yet its resolution is reported once.
    service->notifyDidResolve();
    EXPECT_EQ(recorder.events, QStringList({ "resolved P" }));

    // Already resolved: answered at once, with no new resolve.
    const int resolves = service->resolves;
    browser.addServiceForHistoryJob(first);
    EXPECT_EQ(recorder.events, QStringList({ "resolved P", "resolved P" }));
    EXPECT_EQ(service->resolves, resolves);

    browser.removeServiceForHistoryJob(first);
    // The second job still refers to the service, so it stays listed. Removing that job empties
    // the list.
    EXPECT_EQ(browser.services().size(), 1);
    browser.removeServiceForHistoryJob(second);
    EXPECT_TRUE(browser.services().isEmpty());
    EXPECT_TRUE(browser.jobsHistoryServicesCache().isEmpty());
}

TEST_F(JobHistoryBrowserTest, AFailureIsReportedOnceWithTheErrorAndTheServiceStaysForTheNextRequest)
{
    auto service = printer("F");
    auto job = std::make_shared<Record>("J1", service);
    browser.addServiceForHistoryJob(job);
    service->notifyDidNotResolve(std::make_shared<platform::Error>("Domain", 3));
    EXPECT_EQ(recorder.events, QStringList({ "failed F" }));
    // value(0) gives a null pointer on an empty list, so the test stops here instead of indexing
    // past the end.
    ASSERT_TRUE(recorder.errors.value(0));
    EXPECT_EQ(recorder.errors[0]->code(), 3);
    EXPECT_EQ(browser.historyJobs(service).size(), 1);

    const int resolves = service->resolves;
    browser.addServiceForHistoryJob(job);
    // A failed service is kept but not treated as answered: asking again starts exactly one new
    // resolve.
    EXPECT_EQ(service->resolves, resolves + 1);
    browser.removeAllServices();
    EXPECT_TRUE(browser.jobsHistoryServicesCache().isEmpty());
    EXPECT_TRUE(recorder.events.filter("removed").isEmpty());
}
