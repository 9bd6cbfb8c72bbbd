/*
 * Checks how print history records are found and then brought up to date, for cloud print jobs and
 * for print-location jobs. Fake services keep each request pending until a test answers or fails
 * it, so a test can see which page or job is being asked for before letting the code continue.
 * Where rescans matter, a manual scheduler supplies the time, and moving it forward sets off the
 * next tick. Finders and resolvers report to a delegate, and two recorders turn those calls into
 * lists that are compared by content and order.
 */
#include "GBCloudPrintPrintJobs.h"
#include "JobHistoryTestJobs.h"

#include "KRMSVPrintJobHistoryJob.h"
#include "KRMSVPrintJobHistoryJobFinder.h"
#include "KRMSVPrintJobHistoryJobResolver.h"
#include "KRPrintQueueJobHistoryJobResolver.h"
#include "MPCPPrintJobHistoryJob.h"
#include "MPCPPrintJobHistoryJobFinder.h"
#include "MPCPPrintJobHistoryJobResolver.h"

#include "FakeCloudPrintClient.h"
#include "FakeMSVServiceManager.h"

#include "foundation/DateExtension.h"
#include "platform/Scheduler.h"

#include <gtest/gtest.h>

namespace {

// Keeps one entry per call, in call order and without merging duplicates, so a job reported twice
// would show up as a longer list.
struct FinderReports : KRPrintJobHistoryJobFinderDelegate
{
    QStringList found;
    QStringList removed;
    void printJobHistoryFinderDidFindJob(KRPrintJobHistoryJobFinder *, const KRPrintJobHistoryJobPtr &job) override
    {
        found.append(job->jobID());
    }
    void printJobHistoryFinderDidRemoveJob(KRPrintJobHistoryJobFinder *, const KRPrintJobHistoryJobPtr &job) override
    {
        removed.append(job->jobID());
    }
};

struct ResolverReports : KRPrintJobHistoryJobResolverDelegate
{
    QStringList resolved;
    // The error is kept beside the ID because it may be null: some records fail without one, and
    // the tests tell the two outcomes apart.
    QList<QPair<QString, platform::ErrorPtr>> failed;
    void printJobHistoryResolverDidResolveJob(
        KRPrintJobHistoryJobResolver *, const KRPrintJobHistoryJobPtr &job) override
    {
        resolved.append(job->jobID());
    }
    void printJobHistoryResolverDidFailToResolveJob(
        KRPrintJobHistoryJobResolver *, const KRPrintJobHistoryJobPtr &job, const platform::ErrorPtr &error) override
    {
        failed.append({ job->jobID(), error });
    }
};

// Finders are locals of the test bodies, so they are destroyed before these members. That matters
// because they hold a plain pointer to the recorder.
class CloudFinderTest : public ::testing::Test
{
protected:
    // A signed-in user is needed for any scan: with an empty one, a started finder sends no
    // request.
    void SetUp() override { accounts.manager->user = QStringLiteral("me@example.org"); }

    // A page of the account's list whose references were made the given hours ago.
    std::shared_ptr<GBCloudPrintPrintJobs> page(const QList<double> &hoursAgo, quint64 pages)
    {
        auto list = std::make_shared<GBCloudPrintPrintJobs>();
        QList<std::shared_ptr<GBCloudPrintJobReference>> references;
        for (double hours : hoursAgo) {
            auto reference = std::make_shared<GBCloudPrintJobReference>();
            auto link = std::make_shared<GBCloudPrintLink>();
            // The counter runs on across pages, so a second page of ten holds cloud-11 to
            // cloud-20. Setting it back to 0 makes the next page repeat earlier jobs. The finder
            // reports the last part of this path as the job ID, here "cloud-1" for the first
            // reference.
            link->setHref(QStringLiteral("/jobs/printjobs/cloud-%1/").arg(++made));
            reference->setLink(link);
            // Ages count back from the manual clock, not from real time: 1.0 becomes -3600 seconds
            // and 8 * 24.0 becomes -691200. The quoted Z is literal text in the format, so the
            // time has to be converted to UTC first for the string to be true.
            reference->setDateTimeAtCreation(
                clock.now().addSecs(qint64(-hours * 3600)).toUTC().toString("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
            references.append(reference);
        }
        list->setJobReferences(references);
        // The page count is only what the list claims; it need not agree with the number of
        // references given.
        list->setNumberOfPages(qint64(pages));
        return list;
    }
    static QList<double> recent(int count) { return QList<double>(count, 1.0); }
    // The page number of the pending list request; 0 when none waits.
    quint64 pendingPage() const
    {
        // Looks at the first pending request without answering it, so it can be called repeatedly.
        // A request that carries no page number also reads as 0.
        if (cloud.client->pending.isEmpty())
            return 0;
        auto list = std::dynamic_pointer_cast<GBCloudPrintPrintJobs>(cloud.client->pending.first().object);
        // These are EXPECT checks because an ASSERT returns without a value and can't be used in a
        // function that returns one. The null case is therefore handled again in the return below.
        EXPECT_TRUE(list);
        EXPECT_EQ(list->resultsPerPage(), std::optional<qint64>(10));
        return list ? quint64(list->pageNumber().value_or(0)) : 0;
    }

    platform::ScopedManualScheduler clock;
    testsupport::ScopedAccountManager accounts;
    testsupport::ScopedCloudPrintClient cloud;
    FinderReports reports;
    int made = 0;
};

} // namespace

TEST_F(CloudFinderTest, ThreeRecentPagesAreFetchedInTurn)
{
    MPCPPrintJobHistoryJobFinder finder;
    finder.setJobsTimeInterval(604800.0);
    finder.setDelegate(&reports);
    finder.start();
    // Answering one page makes the finder ask for the next before answer() returns, so the pending
    // page goes 1, 2, 3 with no clock movement.
    for (quint64 expected = 1; expected <= 3; ++expected) {
        ASSERT_EQ(pendingPage(), expected);
        cloud.client->answer(page(recent(10), 3));
    }
    // The list claims three pages, so nothing follows the third.
    EXPECT_EQ(pendingPage(), 0u);
    EXPECT_EQ(reports.found.size(), 30);
    EXPECT_TRUE(finder.allJobsObtained());
    finder.stop();
    // Stopping gives up the finder's records and reports each of them as removed, which is why the
    // count equals the number found.
    EXPECT_EQ(reports.removed.size(), 30);
}

TEST_F(CloudFinderTest, AnOldReferenceEndsTheScanEvenWithMorePages)
{
    MPCPPrintJobHistoryJobFinder finder;
    finder.setJobsTimeInterval(604800.0);
    finder.setDelegate(&reports);
    finder.start();
    ASSERT_EQ(pendingPage(), 1u);
    // The limit is 604800 seconds, or 168 hours. The third reference is 192 hours old and ends the
    // scan there: the fourth, though only 2 hours old, isn't reported, and pages 2 to 5 aren't
    // requested.
    cloud.client->answer(page({ 1.0, 30.0, 8 * 24.0, 2.0 }, 5));
    EXPECT_EQ(reports.found, QStringList({ "cloud-1", "cloud-2" }));
    EXPECT_EQ(pendingPage(), 0u);
    EXPECT_TRUE(finder.allJobsObtained());

    // The next tick scans again from page 1 and reports nothing twice.
    clock.advance(std::chrono::seconds(60));
    ASSERT_EQ(pendingPage(), 1u);
    // Makes the rescan return cloud-1 and cloud-2 again, which the finder already knows, followed
    // by the old reference.
    made = 0;
    cloud.client->answer(page({ 1.0, 30.0, 8 * 24.0 }, 1));
    EXPECT_EQ(reports.found, QStringList({ "cloud-1", "cloud-2" }));
}

TEST_F(CloudFinderTest, AFailedPageRestartsAtPageOneOnTheNextTick)
{
    MPCPPrintJobHistoryJobFinder finder;
    finder.setDelegate(&reports);
    finder.setJobsTimeInterval(604800.0);
    finder.start();
    cloud.client->answer(page(recent(10), 3));
    // Page 2 has to be the pending one here, so that the later restart at page 1 can be told from
    // a retry of the failed page.
    ASSERT_EQ(pendingPage(), 2u);
    cloud.client->fail();
    // A failure ends the scan as well: the flag says that nothing more is being fetched, not that
    // all three pages arrived.
    EXPECT_TRUE(finder.allJobsObtained());
    // The clock hasn't moved since start(), so 59 seconds fall just short of the 60-second tick
    // and the next second reaches it.
    clock.advance(std::chrono::seconds(59));
    EXPECT_EQ(pendingPage(), 0u);
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(pendingPage(), 1u);

    // While that scan runs, a tick starts no second one.
    clock.advance(std::chrono::seconds(60));
    EXPECT_EQ(cloud.client->pending.size(), 1);
}

TEST_F(CloudFinderTest, AShortenedRescanIntervalHoldsForTheFindersStartedAfterIt)
{
    using Base = KRPrintJobHistoryJobFinderBase;
    // The interval is static and shared by all finders, so this also shows that no earlier test
    // has left a changed value behind.
    EXPECT_EQ(Base::rescanInterval(), Base::RescanInterval);
    MPCPPrintJobHistoryJobFinder before;
    before.start();
    cloud.client->answer(page(recent(1), 1));

    // Puts the default back however the test is left; otherwise later tests that count on a
    // 60-second tick would run with 3 seconds.
    struct Restore
    {
        ~Restore() { Base::setRescanInterval(Base::RescanInterval); }
    } restore;
    Base::setRescanInterval(std::chrono::seconds(3));
    MPCPPrintJobHistoryJobFinder after;
    after.start();
    cloud.client->answer(page(recent(1), 1));
    // Stops one millisecond short of the 3-second interval, then crosses it, to pin the exact
    // moment of the tick.
    clock.advance(std::chrono::milliseconds(2999));
    EXPECT_EQ(cloud.client->pending.size(), 0);
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(cloud.client->pending.size(), 1);

    // The finder started before keeps the minute.
    after.stop();
    // The tick's request belonged to the stopped finder and is withdrawn with it, so whatever is
    // pending from here on comes from the other one.
    EXPECT_EQ(cloud.client->pending.size(), 0);
    // 3000 ms have passed already, so this brings the total to 59999 ms and the last millisecond
    // completes the minute counted from the first finder's start.
    clock.advance(std::chrono::milliseconds(56999));
    EXPECT_EQ(cloud.client->pending.size(), 0);
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(cloud.client->pending.size(), 1);
}

TEST_F(CloudFinderTest, ARaisedPageLimitContinuesFromTheCurrentPage)
{
    // The argument limits the scan to one page, so it ends after page 1 even though the list
    // claims three.
    MPCPPrintJobHistoryJobFinder finder(1);
    finder.setDelegate(&reports);
    finder.setJobsTimeInterval(604800.0);
    finder.start();
    cloud.client->answer(page(recent(10), 3));
    EXPECT_EQ(pendingPage(), 0u);
    EXPECT_TRUE(finder.allJobsObtained());

    // Lower or equal limits change nothing.
    finder.setMaxNumberOfPages(1);
    finder.setMaxNumberOfPages(0);
    EXPECT_EQ(pendingPage(), 0u);

    // The current page is requested again rather than skipped, so its answer must hold the same
    // ten jobs. The total then comes to 10 + 0 + 10 + 10 = 30 reports.
    made = 0;
    finder.setMaxNumberOfPages(3);
    ASSERT_EQ(pendingPage(), 1u);
    cloud.client->answer(page(recent(10), 3)); // the same ten: reported once
    ASSERT_EQ(pendingPage(), 2u);
    cloud.client->answer(page(recent(10), 3));
    ASSERT_EQ(pendingPage(), 3u);
    cloud.client->answer(page(recent(10), 3));
    EXPECT_EQ(pendingPage(), 0u);
    EXPECT_EQ(reports.found.size(), 30);
}

TEST_F(CloudFinderTest, NoCloudUserScansNothingAndAUserChangeRestarts)
{
    accounts.manager->user.clear();
    MPCPPrintJobHistoryJobFinder finder;
    finder.setDelegate(&reports);
    finder.setJobsTimeInterval(604800.0);
    finder.start();
    EXPECT_EQ(pendingPage(), 0u);
    // Two full tick intervals pass, so the ticks too leave a missing user alone.
    clock.advance(std::chrono::seconds(120));
    EXPECT_EQ(pendingPage(), 0u);

    accounts.manager->setCloudUser(QStringLiteral("me@example.org"));
    // The change of user starts the scan itself; the clock isn't moved between the two lines.
    ASSERT_EQ(pendingPage(), 1u);
    cloud.client->answer(page(recent(2), 1));
    EXPECT_EQ(reports.found.size(), 2);

    // Another user: the finder reports its records removed and scans anew.
    accounts.manager->setCloudUser(QStringLiteral("you@example.org"));
    EXPECT_EQ(reports.removed, QStringList({ "cloud-1", "cloud-2" }));
    EXPECT_EQ(pendingPage(), 1u);
}

// Print-location jobs arrive in one response per user instead of in pages, but the age limit and
// the handling of failures follow the same pattern.
TEST(MSVFinderTest, ListsTheUsersRecentJobsOnceAndCountsFailuresAsHandled)
{
    platform::ScopedManualScheduler clock;
    testsupport::ScopedAccountManager accounts;
    testsupport::FakeMSVServiceManager sdk;
    FinderReports reports;
    KRMSVPrintJobHistoryJobFinder finder;
    finder.setDelegate(&reports);
    finder.setJobsTimeInterval(604800.0);

    // No user: nothing is asked, and the scan never ends.
    finder.start();
    EXPECT_TRUE(sdk.all.isEmpty());
    EXPECT_FALSE(finder.allJobsObtained());
    finder.stop();

    sdk.user = std::make_shared<OVUser>();
    finder.start();
    ASSERT_EQ(sdk.pending.size(), 1);
    EXPECT_EQ(sdk.pending.first()->user(), sdk.user);
    auto response = std::make_shared<KRMSVJobsFindResponse>();
    // Nine days is beyond the seven-day limit and ends the reading of the list, so the one-day-old
    // job after it isn't reported. Reported IDs join the record type, the directory ID and the job
    // ID, as in "KRMSVPrintJobHistoryJob.d.3".
    for (const int days : { 0, 3, 9, 1 }) {
        auto job = std::make_shared<OVJob>();
        job->setJobId(QString::number(days));
        job->setDirectoryId(QStringLiteral("d"));
        job->setTimestamp(clock.now().addDays(-days));
        response->jobs.append(job);
    }
    sdk.answer(response);
    EXPECT_EQ(reports.found, QStringList({ "KRMSVPrintJobHistoryJob.d.0", "KRMSVPrintJobHistoryJob.d.3" }));
    EXPECT_TRUE(finder.allJobsObtained());

    clock.advance(std::chrono::seconds(60));
    ASSERT_EQ(sdk.pending.size(), 1);
    sdk.fail();
    EXPECT_TRUE(finder.allJobsObtained());

    // A refused request counts its user as handled too, so the next tick asks again.
    sdk.refuse = true;
    clock.advance(std::chrono::seconds(60));
    EXPECT_TRUE(finder.allJobsObtained());
    // Neither the failed nor the refused rescan repeats a job already reported.
    EXPECT_EQ(reports.found.size(), 2);
}

TEST(JobHistoryResolverTest, PriorityOneGoesFirstAndOneRequestIsInFlight)
{
    testsupport::ScopedCloudPrintClient cloud;
    ResolverReports reports;
    MPCPPrintJobHistoryJobResolver resolver;
    resolver.setDelegate(&reports);
    resolver.start();
    auto record = [](const QString &id) { return std::make_shared<MPCPPrintJobHistoryJob>(cloudPrintJobWithID(id)); };
    const auto a = record("a"), b = record("b"), c = record("c");
    // Nothing is in flight yet, so "a" is requested at once and the later priority 1 of "c" can't
    // overtake it. "c" does pass the waiting "b", which gives a, c, b.
    resolver.resolveJob(a, 0);
    resolver.resolveJob(b, 0);
    resolver.resolveJob(c, 1);
    resolver.resolveJob(b, 1); // waiting already: keeps its place
    ASSERT_EQ(cloud.client->pending.size(), 1);
    QStringList order;
    // Each turn handles one record with two requests in a row. The next record's request appears
    // only after the status is answered, and the loop ends when none follows.
    while (!cloud.client->pending.isEmpty()) {
        ASSERT_EQ(cloud.client->pending.size(), 1);
        const auto cloudJob = std::dynamic_pointer_cast<GBCloudPrintPrintJob>(cloud.client->pending.first().object);
        ASSERT_TRUE(cloudJob);
        order.append(cloudJob->jobID());
        // The job, then its status.
        cloud.client->answer();
        ASSERT_EQ(cloud.client->pending.size(), 1);
        auto status = std::make_shared<GBCloudPrintPrintJobStatus>();
        status->setState(QStringLiteral("Processing"));
        cloud.client->answer(status);
    }
    EXPECT_EQ(order, QStringList({ "a", "c", "b" }));
    EXPECT_EQ(reports.resolved, QStringList({ "a", "c", "b" }));
    // This value comes from the separate status answer, which shows that the second reply reaches
    // the record.
    EXPECT_EQ(c->state(), QStringLiteral("Processing"));
    EXPECT_TRUE(resolver.jobsToResolve().isEmpty());
}

TEST(JobHistoryResolverTest, FailuresAreReportedAndTheNextRecordGoesOn)
{
    ResolverReports reports;
    // Both resolvers in this test report to the same recorder, so its failures add up: one from
    // the queue, then two from the cloud.
    KRPrintQueueJobHistoryJobResolver queueResolver;
    queueResolver.setDelegate(&reports);
    queueResolver.start();
    // No job ID: failed at once, with no error.
    queueResolver.resolveJob(std::make_shared<KRPrintQueueJobHistoryJob>(nullptr), 1);
    ASSERT_EQ(reports.failed.size(), 1);
    EXPECT_EQ(reports.failed.first().second, nullptr);

    // Without a cloud print client, a cloud record fails with "CloudPrintDomain" -1; so does a
    // record without a cloud print job.
    MPCPPrintJobHistoryJobResolver cloudResolver;
    cloudResolver.setDelegate(&reports);
    cloudResolver.start();
    cloudResolver.resolveJob(std::make_shared<MPCPPrintJobHistoryJob>(cloudPrintJobWithID(QStringLiteral("x"))), 0);
    cloudResolver.resolveJob(std::make_shared<MPCPPrintJobHistoryJob>(nullptr, QStringLiteral("y")), 0);
    ASSERT_EQ(reports.failed.size(), 3);
    for (int i : { 1, 2 }) {
        ASSERT_TRUE(reports.failed.at(i).second);
        EXPECT_EQ(reports.failed.at(i).second->domain(), QStringLiteral("CloudPrintDomain"));
        EXPECT_EQ(reports.failed.at(i).second->code(), -1);
    }
    EXPECT_TRUE(cloudResolver.jobsToResolve().isEmpty());
}

TEST(JobHistoryResolverTest, PrintLocationRecordsAreFetchedUnlessCompleted)
{
    testsupport::FakeMSVServiceManager sdk;
    ResolverReports reports;
    KRMSVPrintJobHistoryJobResolver resolver;
    resolver.setDelegate(&reports);
    resolver.start();
    // The status number doubles as the job ID, so a job made with status 4 is called "4" unless
    // the test renames it.
    auto sdkJobWith = [](qint64 status) {
        auto job = std::make_shared<OVJob>();
        job->setJobId(QString::number(status));
        job->setStatusCode(qint32(status));
        return job;
    };
    const auto user = std::make_shared<OVUser>();
    // Finished: cancelled, or ready and released at the location.
    auto done = std::make_shared<KRMSVPrintJobHistoryJob>(sdkJobWith(10), user);
    resolver.resolveJob(done, 0);
    const auto releasedJob = sdkJobWith(4);
    // Renamed because the waiting record further down also has status 4 and would otherwise carry
    // the same ID.
    releasedJob->setJobId(QStringLiteral("released"));
    releasedJob->setHistorySessionReleaseDate(QDateTime::currentDateTimeUtc());
    auto released = std::make_shared<KRMSVPrintJobHistoryJob>(releasedJob, user);
    resolver.resolveJob(released, 0);
    // Both are reported as resolved during resolveJob() itself, without any request to the
    // service.
    EXPECT_EQ(reports.resolved, QStringList({ done->jobID(), released->jobID() }));
    EXPECT_TRUE(sdk.all.isEmpty());

    // Ready and waiting for its release: completed, yet asked about.
    auto waiting = std::make_shared<KRMSVPrintJobHistoryJob>(sdkJobWith(4), user);
    // Being completed is therefore not enough to skip the fetch; a job that still waits for its
    // release can change.
    EXPECT_TRUE(waiting->isCompleted());
    resolver.resolveJob(waiting, 0);
    ASSERT_EQ(sdk.pending.size(), 1);
    auto waitingAnswer = std::make_shared<KRMSVJobFetchResponse>();
    waitingAnswer->job = sdkJobWith(4);
    sdk.answer(waitingAnswer);
    // The record takes over the answered job object itself, so pointers are compared here rather
    // than fields.
    EXPECT_EQ(waiting->MSVJob(), waitingAnswer->job);
    EXPECT_EQ(reports.resolved.last(), waiting->jobID());

    auto running = std::make_shared<KRMSVPrintJobHistoryJob>(sdkJobWith(2), user);
    resolver.resolveJob(running, 0);
    ASSERT_EQ(sdk.pending.size(), 1);
    auto response = std::make_shared<KRMSVJobFetchResponse>();
    response->job = sdkJobWith(4);
    // The answer is for the job asked about, "2", whose status has moved on to 4.
    response->job->setJobId(QStringLiteral("2"));
    sdk.answer(response);
    EXPECT_EQ(running->MSVJob(), response->job);
    // The answered job comes without a user; the resolver gives it the record's.
    EXPECT_EQ(response->job->user(), user);
    EXPECT_EQ(running->stateCode(), 4u);

    // A refused request fails the record instead of blocking the resolver.
    sdk.refuse = true;
    auto refused = std::make_shared<KRMSVPrintJobHistoryJob>(sdkJobWith(1), user);
    resolver.resolveJob(refused, 0);
    ASSERT_EQ(reports.failed.size(), 1);
    EXPECT_EQ(reports.failed.first().second->domain(), QStringLiteral("MSVSDKErrorDomain"));
    EXPECT_TRUE(resolver.resolvingQueue().isEmpty());

    // No SDK job to fetch: no request can be made, the record fails with no error.
    sdk.refuse = false;
    const auto requestsBefore = sdk.all.size();
    resolver.resolveJob(std::make_shared<KRMSVPrintJobHistoryJob>(nullptr, user, QStringLiteral("no-job")), 0);
    ASSERT_EQ(reports.failed.size(), 2);
    EXPECT_EQ(reports.failed.last().first, QStringLiteral("no-job"));
    EXPECT_EQ(reports.failed.last().second, nullptr);
    EXPECT_EQ(sdk.all.size(), requestsBefore);
    EXPECT_TRUE(resolver.resolvingQueue().isEmpty());
}

// Without a user the service can't be asked about the job, so the record has to be settled locally
// or it would go on waiting.
TEST(JobHistoryResolverTest, AWaitingPrintLocationRecordWithoutItsUserIsResolvedAsNoLongerWaiting)
{
    // The expiration below is compared for equality with the current time, which only works on a
    // clock that stands still.
    platform::ScopedManualScheduler clock;
    testsupport::FakeMSVServiceManager sdk;
    ResolverReports reports;
    KRMSVPrintJobHistoryJobResolver resolver;
    resolver.setDelegate(&reports);
    resolver.start();
    auto sdkJob = std::make_shared<OVJob>();
    sdkJob->setJobId(QStringLiteral("w"));
    sdkJob->setStatusCode(OVJob::Ready);
    sdkJob->setReleaseCode(QStringLiteral("1234"));
    auto record = std::make_shared<KRMSVPrintJobHistoryJob>(sdkJob, nullptr);
    // A ready job with a release code and no release date counts as waiting, which is the starting
    // point this test needs.
    ASSERT_TRUE(record->isWaitingForRelease());

    resolver.resolveJob(record, 0);
    EXPECT_TRUE(sdk.all.isEmpty());
    EXPECT_EQ(reports.resolved, QStringList({ record->jobID() }));
    EXPECT_TRUE(reports.failed.isEmpty());
    EXPECT_FALSE(record->isWaitingForRelease());
    // The wait is ended by letting the code expire now. The job's status is left alone, so the
    // state code below is still 4.
    EXPECT_EQ(record->MSVJob()->releaseCodeExpiration(), clock.now());
    EXPECT_EQ(record->stateCode(), 4u);
}
