/*
 * Checks how history records turn print queue items, cloud print jobs and location SDK jobs into
 * one set of answers: a state code, flags for completed, pending, error and cancellable, texts and
 * an ID. Most tests build a job by hand, wrap it in a record and read the record back, with tables
 * for the state mappings. The queue tests also push changes through the job's delegates and watch
 * the record by key-value observing. Cancel requests land in fakes of the cloud client and the
 * location service, where they can be counted. The registry tests check which class takes a given
 * queue item.
 */
#include "JobHistoryTestJobs.h"

#include "KRMSVPrintJobHistoryJob.h"
#include "KRPrintJobHistoryJobFinder.h"
#include "KRPrintJobHistoryJobResolver.h"
#include "KRPrintJobQueue.h"
#include "KRPrintQueueJobHistoryJob.h"
#include "KRTRAKPrintJobHistoryJob.h"
#include "MPCPPrintJobHistoryJob.h"

#include "FakeCloudPrintClient.h"
#include "FakeMSVServiceManager.h"

#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/KeyValueObserving.h"
#include "platform/Scheduler.h"

#include <gtest/gtest.h>

namespace {

// A null state skips creating the status object here, which is how the tests get a cloud job that
// has no state yet. An unknown name such as "Bogus" still gets a status object, so the two cases
// are separate inputs.
std::shared_ptr<GBCloudPrintPrintJob> cloudJobInState(const QString &state, const QString &id = QStringLiteral("c-1"))
{
    auto job = cloudPrintJobWithID(id);
    if (!state.isNull()) {
        job->setStatus(std::make_shared<GBCloudPrintPrintJobStatus>());
        job->status()->setState(state);
    }
    return job;
}

// Every job made here has job ID 42 in directory "dir", and the tests lean on that: two separately
// built jobs count as the same job, and the expected record ID ends in "dir.42". Change either
// value and those expectations change too.
std::shared_ptr<OVJob> locationSdkJob(qint64 status, const QStringList &fileNames = {})
{
    auto job = std::make_shared<OVJob>();
    job->setJobId(QStringLiteral("42"));
    job->setDirectoryId(QStringLiteral("dir"));
    job->setStatusCode(qint32(status));
    for (const QString &name : fileNames) {
        auto file = std::make_shared<OVFileInfo>();
        // The size is read before the file is added, so the IDs run 1, 2, 3 in the order of the
        // names.
        file->setFileId(double(job->files().size() + 1));
        file->setName(name);
        job->addFile(file);
    }
    return job;
}

// Keeps the key paths in the order they arrive, repeats included, so comparing the whole list
// checks which keys were announced, how often and in what order.
struct RecordKeyObserver : platform::KeyValueObserver
{
    QStringList seen;
    void observeValueForKeyPath(const QString &keyPath, QObject *, const QVariantMap &, void *) override
    {
        seen.append(keyPath);
    }
};

} // namespace

// Rows with two flags fix which one wins: processing beats pending (2), stopped beats completed
// (5), cancelled beats aborted (5) and aborted beats completed (8). A job with no flag gives 0,
// which counts as an error. Pending and completed are not opposites, since code 4 is expected to
// answer true to both.
TEST(KRPrintQueueJobHistoryJobTest, StateCodesFollowTheJobFlagsInOrder)
{
    struct Case
    {
        const char *name;
        std::function<void(FlagPrintJob &)> set;
        quint64 code;
        bool completed;
        bool pending;
        bool error;
    };
    const QList<Case> cases {
        { "no flag", [](FlagPrintJob &) {}, 0, false, false, true },
        { "pending", [](FlagPrintJob &j) { j.pending = true; }, 1, false, true, false },
        { "held", [](FlagPrintJob &j) { j.held = true; }, 1, false, true, false },
        { "processing", [](FlagPrintJob &j) { j.processing = j.pending = true; }, 2, false, true, false },
        { "completed", [](FlagPrintJob &j) { j.completed = true; }, 4, true, true, false },
        { "stopped", [](FlagPrintJob &j) { j.stopped = j.completed = true; }, 5, true, false, false },
        { "cancelled and aborted", [](FlagPrintJob &j) { j.cancelled = j.aborted = true; }, 5, true, false, false },
        { "aborted", [](FlagPrintJob &j) { j.aborted = j.completed = true; }, 8, true, false, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto job = std::make_shared<FlagPrintJob>();
        c.set(*job);
        auto item = std::make_shared<KRPrintJobQueueItem>(job, nullptr);
        KRPrintQueueJobHistoryJob record(item);
        EXPECT_EQ(record.stateCode(), c.code);
        // For a queue record the state is the code in decimal text, for example "2" while
        // processing, not a state name.
        EXPECT_EQ(record.state(), QString::number(c.code));
        EXPECT_EQ(record.isCompleted(), c.completed);
        EXPECT_EQ(record.isPending(), c.pending);
        EXPECT_EQ(record.isError(), c.error);
        // Worked out from the flags rather than listed in the table. The "no flag" row can
        // therefore be cancelled even though it reports an error.
        EXPECT_EQ(record.canBeCanceled(), !(job->cancelled || job->stopped || job->completed || job->aborted));
    }
}

// The written state text takes precedence over the job's own flag: the job stays completed
// throughout, yet the record says it is not while the text is "Canceling". Writing a numeric code
// back lets the completion show again.
TEST(KRPrintQueueJobHistoryJobTest, CancelingStateIsNotCompletedUntilACodeIsWrittenAgain)
{
    auto job = std::make_shared<FlagPrintJob>();
    job->completed = true;
    KRPrintQueueJobHistoryJob record(std::make_shared<KRPrintJobQueueItem>(job, nullptr));
    record.setState(QStringLiteral("Canceling"));
    EXPECT_FALSE(record.isCompleted());
    record.setState(QString::number(record.stateCode()));
    EXPECT_TRUE(record.isCompleted());
}

TEST(KRPrintQueueJobHistoryJobTest, FollowsTheJobAndReportsObservedChanges)
{
    auto job = std::make_shared<FlagPrintJob>();
    job->processing = true;
    auto item = std::make_shared<KRPrintJobQueueItem>(job, nullptr);
    KRPrintQueueJobHistoryJob record(item);
    EXPECT_EQ(record.jobID(), QStringLiteral("job-1"));
    EXPECT_EQ(record.printProgressMessage(), platform::localizedString(QStringLiteral("cPrintingEllipsis")));
    EXPECT_EQ(record.statusMessage(),
        platform::localizedString(QStringLiteral("cCurrentStateIs"))
            .arg(platform::localizedString(QStringLiteral("cJobHistoryStateProcessing"))));

    RecordKeyObserver observer;
    // The observer is added only after the first reads and must hear nothing until the job
    // changes, because the list checked further down has to match exactly.
    ASSERT_TRUE(platform::KeyValueObserving::addObserver(&record, &observer, "printProgressMessage", 0, nullptr));
    ASSERT_TRUE(platform::KeyValueObserving::addObserver(&record, &observer, "warningState", 0, nullptr));
    job->warning = QVariantMap { { "warningMessage", "Out of paper" } };
    // The test plays the part of the print job and calls each delegate registered on it. The
    // progress level 40 appears only in this dictionary, so the record has to take it from the
    // call and not from the job.
    for (GBPrintJobDelegate *listener : job->delegates())
        listener->jobStateDidChange(job.get(), { { "warningMessage", "Out of paper" }, { "progressLevel", 40 } });
    EXPECT_EQ(record.printProgressMessage(), QStringLiteral("Out of paper"));
    EXPECT_EQ(record.printProgressLevel().toInt(), 40);
    ASSERT_TRUE(record.warningState().has_value());
    // One change of state announces each observed key once, the message before the warning.
    EXPECT_EQ(observer.seen, QStringList({ "printProgressMessage", "warningState" }));

    // A state with neither text keeps the message.
    for (GBPrintJobDelegate *listener : job->delegates())
        listener->jobStateDidChange(job.get(), { { "progressLevel", 50 } });
    EXPECT_EQ(record.printProgressMessage(), QStringLiteral("Out of paper"));

    for (GBPrintJobDelegate *listener : job->delegates())
        listener->jobDidComplete(job.get());
    // Completion makes the record let go of its queue item. With no item left there is no warning
    // to show and nothing to restart, hence the empty answers that follow.
    EXPECT_EQ(record.queueItem(), nullptr);
    EXPECT_FALSE(record.warningState().has_value());
    EXPECT_EQ(record.restart(), nullptr);
    // The observer is declared after the record and so is destroyed first. Removing it here keeps
    // the record from holding a pointer to a dead observer.
    platform::KeyValueObserving::removeObserver(&record, &observer, "printProgressMessage");
    platform::KeyValueObserving::removeObserver(&record, &observer, "warningState");
}

TEST(KRPrintQueueJobHistoryJobTest, ARecordOfNothingAnswersEmptyValues)
{
    KRPrintQueueJobHistoryJob record(nullptr);
    EXPECT_TRUE(record.jobID().isNull());
    EXPECT_EQ(record.stateCode(), 0u);
    EXPECT_EQ(record.printService(), nullptr);
    EXPECT_TRUE(record.source().isNull());
    EXPECT_TRUE(record.statusMessage().isNull());
    EXPECT_FALSE(record.canBeCanceled());
    EXPECT_EQ(record.restart(), nullptr);
    // Neither call has a result to check; the point is that both return when there is no queue
    // item behind the record.
    record.cancel();
    record.resolveWarning();
    // Without a job ID it equals only itself.
    KRPrintQueueJobHistoryJob other(nullptr);
    EXPECT_TRUE(record.isEqual(record));
    EXPECT_FALSE(record.isEqual(other));
}

TEST(KRPrintJobHistoryJobRegistryTest, TheThreeDerivedClassesAreRegisteredAndPickTheirJobs)
{
    QStringList names;
    for (const auto &jobClass : KRPrintJobHistoryJob::registeredJobHistoryJobs())
        names.append(jobClass.name);
    // Sorted so that the check does not depend on the order in which the classes registered
    // themselves.
    names.sort();
    EXPECT_EQ(names, QStringList({ "KRMSVPrintJobHistoryJob", "KRTRAKPrintJobHistoryJob", "MPCPPrintJobHistoryJob" }));

    // A plain queued job is taken by no class: no plain queue record comes out.
    auto plain = std::make_shared<KRPrintJobQueueItem>(std::make_shared<FlagPrintJob>(), nullptr);
    EXPECT_EQ(KRPrintQueueJobHistoryJob::printJobHistoryWithQueueItem(plain), nullptr);
    auto cloud = std::make_shared<KRPrintJobQueueItem>(std::make_shared<CloudQueueJob>(), nullptr);
    auto cloudRecord = KRPrintQueueJobHistoryJob::printJobHistoryWithQueueItem(cloud);
    ASSERT_NE(cloudRecord, nullptr);
    // The class name shows which registered class accepted the item, since all the records come
    // back through the same factory call.
    EXPECT_EQ(cloudRecord->className(), MPCPPrintJobHistoryJob::ClassName);
    auto location = std::make_shared<KRPrintJobQueueItem>(std::make_shared<LocationQueueJob>(), nullptr);
    auto locationRecord = KRPrintQueueJobHistoryJob::printJobHistoryWithQueueItem(location);
    ASSERT_NE(locationRecord, nullptr);
    EXPECT_EQ(locationRecord->className(), KRMSVPrintJobHistoryJob::ClassName);
    EXPECT_EQ(locationRecord->printServiceType(), QStringLiteral("MSRPrintServiceType"));
}

TEST(KRPrintJobHistoryJobRegistryTest, FourFindersAndFourResolversAreRegistered)
{
    auto finders = KRPrintJobHistoryJobFinder::registeredFinderNames();
    finders.sort();
    EXPECT_EQ(finders,
        QStringList({ "KRMSVPrintJobHistoryJobFinder", "KRPendingPrintJobHistoryJobFinder",
            "KRTRAKPrintJobHistoryJobFinder", "MPCPPrintJobHistoryJobFinder" }));
    auto resolvers = KRPrintJobHistoryJobResolver::registeredResolverNames();
    resolvers.sort();
    EXPECT_EQ(resolvers,
        QStringList({ "KRMSVPrintJobHistoryJobResolver", "KRPrintQueueJobHistoryJobResolver",
            "KRTRAKPrintJobHistoryJobResolver", "MPCPPrintJobHistoryJobResolver" }));
}

// Code and completion are mapped separately, so one cannot be derived from the other. "TimedOut"
// and "CompletedWithError" both give 0, but only the second is completed. Both still have a
// display text, which sets them apart from an unknown or null state that also gives 0.
TEST(MPCPPrintJobHistoryJobTest, CloudStateNamesGiveTheirCodes)
{
    struct Case
    {
        QString state;
        quint64 code;
        bool completed;
        QString textKey;
    };
    const QList<Case> cases {
        { "Opened", 1, false, "cJobHistoryStateOpened" },
        { "Processing", 2, false, "cJobHistoryStateProcessing" },
        { "Pending", 3, false, "cJobHistoryStatePending" },
        { "Completed", 4, true, "cJobHistoryStateCompleted" },
        { "Cancelled", 5, true, "cJobHistoryStateCancelled" },
        { "Canceling", 6, false, "cJobHistoryStateCanceling" },
        { "Aborted", 8, true, "cJobHistoryStateAborted" },
        { "TimedOut", 0, false, "cJobHistoryStateTimedOut" },
        { "CompletedWithError", 0, true, "cJobHistoryStateCompletedWithError" },
        { "Bogus", 0, false, "" },
        { QString(), 0, false, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state.toStdString());
        MPCPPrintJobHistoryJob record(cloudJobInState(c.state));
        EXPECT_EQ(record.stateCode(), c.code);
        EXPECT_EQ(record.isCompleted(), c.completed);
        // The error flag follows the code alone: 0 or 8. "CompletedWithError" is an error through
        // its 0, while "Cancelled" with 5 is not.
        EXPECT_EQ(record.isError(), c.code == 0 || c.code == 8);
        // An empty key marks the rows without a display text, where both texts must be null rather
        // than a placeholder.
        if (c.textKey.isEmpty()) {
            EXPECT_TRUE(record.localizedState().isNull());
            EXPECT_TRUE(record.statusMessage().isNull());
        } else {
            EXPECT_EQ(record.localizedState(), platform::localizedString(c.textKey));
        }
    }
}

TEST(MPCPPrintJobHistoryJobTest, IdentityEqualityAndWhatItAnswersFrom)
{
    auto cloudJob = cloudJobInState(QStringLiteral("Processing"), QStringLiteral("cloud-7"));
    cloudJob->setJobDescription(std::make_shared<GBCloudPrintPrintJobDescription>());
    cloudJob->jobDescription()->setName(QStringLiteral("Report.pdf"));
    cloudJob->setProcessingElements(std::make_shared<GBCloudPrintPrintJobProcessingElements>());
    cloudJob->processingElements()->setDeviceEmailID(QStringLiteral("printer@example.org"));
    cloudJob->status()->setDateTimeAtCreation(QStringLiteral("2026-01-01T10:00:00.000Z"));
    MPCPPrintJobHistoryJob found(cloudJob);
    EXPECT_EQ(found.jobID(), QStringLiteral("cloud-7"));
    EXPECT_EQ(found.name(), QStringLiteral("Report.pdf"));
    EXPECT_EQ(found.source(), QStringLiteral("printer@example.org"));
    EXPECT_EQ(found.dateTimeAtCreation(), QDateTime(QDate(2026, 1, 1), QTime(10, 0), QTimeZone::utc()));
    EXPECT_EQ(found.printServiceType(), QStringLiteral("GBCPPrintServiceType"));
    // What the printing core's job-history browser reads and writes.
    KRPrintJobHistoryRecord &asRecord = found;
    EXPECT_EQ(asRecord.jobID(), QStringLiteral("cloud-7"));
    asRecord.setCloudPrintJobDeviceID(QStringLiteral("device-9"));
    // The write made through the base type reaches the cloud job itself, so the record shares that
    // object and does not work on a copy.
    EXPECT_EQ(cloudJob->processingElements()->deviceID(), QStringLiteral("device-9"));

    // A queued cloud job with another job ID whose cloud job is the same one.
    auto queued = std::make_shared<CloudQueueJob>(QStringLiteral("local-1"));
    queued->cloudJob = cloudJobInState(QStringLiteral("Opened"), QStringLiteral("cloud-7"));
    MPCPPrintJobHistoryJob local(std::make_shared<KRPrintJobQueueItem>(queued, nullptr));
    EXPECT_EQ(local.jobID(), QStringLiteral("local-1"));
    // Equality has to hold in both directions, and the differing states, "Opened" here and
    // "Processing" there, play no part in it.
    EXPECT_TRUE(local.isEqual(found));
    EXPECT_TRUE(found.isEqual(local));
    EXPECT_EQ(local.stateCode(), 1u);

    // Without a cloud job it answers as a queue record; its state setter cannot crash.
    queued->cloudJob.reset();
    queued->pending = true;
    EXPECT_EQ(local.stateCode(), 1u);
    // The code is 1 both before and after the cloud job is dropped, so it cannot show where the
    // answer comes from. The text can: a queue record gives "1", a cloud state would give a name.
    EXPECT_EQ(local.state(), QStringLiteral("1"));
    // Only the shared cloud ID made the two equal; "local-1" and "cloud-7" have nothing else in
    // common.
    EXPECT_FALSE(local.isEqual(found));
    MPCPPrintJobHistoryJob unresolved(cloudJobInState(QString()));
    unresolved.setState(QStringLiteral("Processing"));
    EXPECT_TRUE(unresolved.state().isNull());
    EXPECT_FALSE(unresolved.dateTimeAtCreation().isValid());
    EXPECT_EQ(unresolved.printService(), nullptr);
    // A lone nullptr would be ambiguous, as the class can be built from a cloud job or from a
    // queue item. The second argument settles which constructor is meant.
    MPCPPrintJobHistoryJob empty(nullptr, QString());
    EXPECT_EQ(empty.stateCode(), 0u);
    empty.cancel();
}

TEST(MPCPPrintJobHistoryJobTest, CancelPutsToTheJobsCancelURIAndShowsCanceling)
{
    // The fake client has to be in place before cancel() runs, or the request would not be
    // recorded in it.
    testsupport::ScopedCloudPrintClient cloud;
    auto cloudJob = cloudJobInState(QStringLiteral("Processing"));
    cloudJob->link()->setHref(QStringLiteral("/jobs/c-1"));
    auto record = std::make_shared<MPCPPrintJobHistoryJob>(cloudJob);
    record->cancel();
    ASSERT_TRUE(cloudJob->cancel());
    // The address is the job's own link with "/cancel/" appended: "/jobs/c-1" becomes
    // "/jobs/c-1/cancel/".
    EXPECT_EQ(cloudJob->cancel()->URI(), QStringLiteral("/jobs/c-1/cancel/"));
    // No reply has been delivered at this point, so the record shows "Canceling" as soon as the
    // request is sent.
    EXPECT_EQ(record->state(), QStringLiteral("Canceling"));
    EXPECT_EQ(record->stateCode(), 6u);
    ASSERT_EQ(cloud.client->all.size(), 1);
    EXPECT_TRUE(cloud.client->all.first().isAction);
    EXPECT_EQ(cloud.client->all.first().object, cloudJob->cancel());
}

// Unlisted status numbers, here 13 and 99, give code 0 and count as completed. Cloud records
// differ: an unknown state name there also gives 0 but stays unfinished.
TEST(KRMSVPrintJobHistoryJobTest, LocationStatusCodesGiveTheirCodes)
{
    struct Case
    {
        qint64 status;
        quint64 code;
        bool completed;
    };
    const QList<Case> cases {
        { 1, 1, false },
        { 2, 2, false },
        { 3, 3, false },
        { 4, 4, true },
        { 10, 5, true },
        { 11, 7, true },
        { 12, 8, true },
        { 13, 0, true },
        { 99, 0, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        KRMSVPrintJobHistoryJob record(locationSdkJob(c.status), nullptr);
        EXPECT_EQ(record.stateCode(), c.code);
        EXPECT_EQ(record.isCompleted(), c.completed);
        // For location jobs, cancellable is exactly the opposite of completed, so the unknown
        // numbers cannot be cancelled either.
        EXPECT_EQ(record.canBeCanceled(), !c.completed);
    }
}

TEST(KRMSVPrintJobHistoryJobTest, NamesIdentityLinksAndCancel)
{
    testsupport::FakeMSVServiceManager sdk;
    // A single file lends the job its name, with percent escapes decoded. Several files give a
    // count instead, as the loop below checks.
    KRMSVPrintJobHistoryJob one(locationSdkJob(2, { "My%20Report.pdf" }), nullptr);
    EXPECT_EQ(one.name(), QStringLiteral("My Report.pdf"));
    // Built from the class name, the directory ID and the job ID, joined by dots.
    EXPECT_EQ(one.jobID(), QStringLiteral("KRMSVPrintJobHistoryJob.dir.42"));

    for (const auto idiom :
        { platform::Device::UserInterfaceIdiom::Phone, platform::Device::UserInterfaceIdiom::Pad }) {
        // This changes the shared device, so the idiom is set back to Phone after the loop;
        // otherwise later tests would run as a Pad.
        platform::Device::current().setUserInterfaceIdiom(idiom);
        KRMSVPrintJobHistoryJob three(locationSdkJob(2, { "a", "b", "c" }), nullptr);
        const QString key = idiom == platform::Device::UserInterfaceIdiom::Pad
            ? QStringLiteral("cNumberFilesWithoutParentheses")
            : QStringLiteral("cNumberFiles");
        EXPECT_EQ(three.name(), platform::localizedString(key).arg(3));
    }
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone);

    auto job = locationSdkJob(2);
    job->setStatusLinkUrl(QStringLiteral("https://example.org/status"));
    // The third argument replaces the ID the record would otherwise build from the SDK job.
    KRMSVPrintJobHistoryJob linked(job, nullptr, QStringLiteral("another-id"));
    EXPECT_EQ(linked.statusLinkURL(), QUrl("https://example.org/status"));
    EXPECT_TRUE(one.statusLinkURL().isEmpty());
    // Equal through their SDK jobs although their IDs differ.
    EXPECT_TRUE(linked.isEqual(one));

    linked.cancel();
    ASSERT_EQ(sdk.cancelled.size(), 1);
    EXPECT_EQ(sdk.cancelled.first(), job);

    // Without an SDK job, nothing crashes and the values are empty.
    KRMSVPrintJobHistoryJob none(nullptr, nullptr);
    EXPECT_TRUE(none.jobID().isNull());
    EXPECT_EQ(none.stateCode(), 0u);
    EXPECT_EQ(none.printService(), nullptr);
    none.cancel();
    // The count is still 1 from the earlier cancel, so a record without an SDK job sends nothing
    // to the service.
    EXPECT_EQ(sdk.cancelled.size(), 1);
}
