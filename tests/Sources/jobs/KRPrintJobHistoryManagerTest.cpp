/*
 * Drives the history manager from both ends: a scripted finder reports records, a scripted
 * resolver settles them at once, and a delegate logs what the manager announces. A reported record
 * first joins the found jobs and is shown in jobs() once its resolution succeeds. Time moves only
 * when a test advances the manual clock, which sets off the five-second browse and the one-minute
 * check of waiting jobs. Most tests call makeManager(), then start(), and use take() to empty the
 * log before the step they examine. The last two work on the shared default manager instead.
 */
#include "JobHistoryTestJobs.h"

#include "KRPrintJobHistoryManager.h"
#include "KRPrintServicesBrowsingManager.h"

#include "TestSupport.h"

#include "foundation/KRResetAppDataHandler.h"
#include "platform/Application.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

namespace {

class ScriptedFinder : public KRPrintJobHistoryJobFinderBase
{
public:
    QString className() const override { return QStringLiteral("ScriptedFinder"); }
    // Goes through the base class, as a real finder would. Tests that send another instance under
    // an ID already reported call the manager's finder callback directly.
    void report(const KRPrintJobHistoryJobPtr &job) { addJob(job); }
    void reportRemoved(const QString &id)
    {
        if (auto job = takeJobWithID(id))
            notifyDidRemoveJob(job);
    }
};

// Resolves scripted records at once, or fails them while failing is set.
class ScriptedResolver : public KRPrintJobHistoryJobResolverBase
{
public:
    QString className() const override { return QStringLiteral("ScriptedResolver"); }
    bool canResolveJob(const KRPrintJobHistoryJob &job) const override
    {
        return dynamic_cast<const ScriptedHistoryJob *>(&job) != nullptr;
    }
    bool failing = false;
    // Counts attempts, failed ones included, so a test can tell whether a record was asked about
    // even when nothing was announced.
    int resolutions = 0;

protected:
    // The base class picks the next job and this override finishes it in the same call. That makes
    // resolution synchronous, so the events are already in the log when report() or advance()
    // returns.
    KRPrintJobHistoryJobPtr processNextJob() override
    {
        auto job = KRPrintJobHistoryJobResolverBase::processNextJob();
        if (job) {
            ++resolutions;
            // Runs before the outcome is passed on, so whatever a test's onResolve hook changes is
            // in place when the manager looks at the record.
            if (auto *scripted = dynamic_cast<ScriptedHistoryJob *>(job.get()))
                scripted->resolved();
            if (failing)
                processFailedJob(job, nullptr);
            else
                processResolvedJob(job);
        }
        return job;
    }
};

// Writes each callback as a verb and the job ID, for example "add j", so that one list comparison
// covers kind, target, order and number of events.
struct HistoryEvents : KRPrintJobHistoryManagerDelegate
{
    QStringList events;
    void printJobHistoryManagerDidStart(KRPrintJobHistoryManager *) override { events.append("start"); }
    void printJobHistoryManagerDidStop(KRPrintJobHistoryManager *) override { events.append("stop"); }
    void printJobHistoryManagerDidAddJob(KRPrintJobHistoryManager *, const KRPrintJobHistoryJobPtr &job) override
    {
        events.append("add " + job->jobID());
    }
    void printJobHistoryManagerDidUpdateJob(KRPrintJobHistoryManager *, const KRPrintJobHistoryJobPtr &job) override
    {
        events.append("update " + job->jobID());
    }
    void printJobHistoryManagerDidRemoveJob(KRPrintJobHistoryManager *, const KRPrintJobHistoryJobPtr &job) override
    {
        events.append("remove " + job->jobID());
    }
    void printJobHistoryManagerJobStatusDidChange(
        KRPrintJobHistoryManager *, const KRPrintJobHistoryJobPtr &job) override
    {
        events.append("status " + job->jobID());
    }
    // Hands over the log and leaves it empty, so the next check sees only what happened since. A
    // bare take() throws away the events of the setup.
    QStringList take() { return std::exchange(events, {}); }
};

class JobHistoryManagerTest : public ::testing::Test
{
protected:
    // Replaces the fixture's finder and resolver each time, so after a second call they belong to
    // the newer manager. The manager comes back unstarted, with the delegate already added so that
    // the "start" event is logged too.
    std::unique_ptr<KRPrintJobHistoryManager> makeManager()
    {
        finder = std::make_shared<ScriptedFinder>();
        resolver = std::make_shared<ScriptedResolver>();
        auto manager = std::make_unique<KRPrintJobHistoryManager>(defaults,
            QList<std::shared_ptr<KRPrintJobHistoryJobFinder>> { finder },
            QList<std::shared_ptr<KRPrintJobHistoryJobResolver>> { resolver });
        manager->addDelegate(&history);
        return manager;
    }
    // Dates count back from 12:00 UTC on a fixed day: 20 gives 11:40, and a larger number means an
    // older record. A negative number gives a record without a date.
    static std::shared_ptr<ScriptedHistoryJob> job(const QString &id, int minutesAgo = 0, quint64 code = 1)
    {
        auto record = std::make_shared<ScriptedHistoryJob>(id,
            minutesAgo < 0 ? QDateTime()
                           : QDateTime(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::utc()).addSecs(-60 * minutesAgo));
        record->code = code;
        return record;
    }
    static QStringList ids(const QList<KRPrintJobHistoryJobPtr> &jobs)
    {
        QStringList out;
        for (const auto &job : jobs)
            out.append(job->jobID());
        return out;
    }

    // The members are built in this order, and defaults takes its path from folder, so folder has
    // to stay above it. The clock comes first so that it is in place before anything else is made.
    platform::ScopedManualScheduler clock;
    QString folder = testsupport::freshFolder(QStringLiteral("job-history"));
    platform::UserDefaults defaults { folder + QStringLiteral("/defaults.plist") };
    std::shared_ptr<ScriptedFinder> finder;
    std::shared_ptr<ScriptedResolver> resolver;
    HistoryEvents history;
};

} // namespace

TEST_F(JobHistoryManagerTest, RecordsAreKeptNewestFirstWithUndatedOnesLastInArrivalOrder)
{
    auto manager = makeManager();
    manager->start();
    for (const auto &record :
        { job("b", 20), job("u1", -1), job("a", 30), job("d", 5), job("u2", -1), job("c", 10), job("c2", 10) })
        finder->report(record);
    // The dated records sort by minutes ago: 5, 10, 10, 20, 30. The tie between "c" and "c2" keeps
    // their order of arrival, as do the two undated ones at the end.
    EXPECT_EQ(ids(manager->jobs()), QStringList({ "d", "c", "c2", "b", "a", "u1", "u2" }));
    // The date a record was first ordered by stays with it.
    EXPECT_EQ(manager->jobs().first()->userInfo().value(KRPrintJobHistoryManager::DateKey).toDateTime(),
        manager->jobs().first()->dateTimeAtCreation());
}

// A record keeps the place given by the date it had when first ordered. Were the current date read
// at each insertion, a record that learns its date late would jump about in the list.
TEST_F(JobHistoryManagerTest, AnUndatedRecordThatLearnsItsDateStaysBehindTheDatedOnes)
{
    auto manager = makeManager();
    manager->start();
    finder->report(job("a", 10));
    auto undated = job("u", -1);
    finder->report(undated);
    // The same instance learns a date newer than every other record's.
    undated->created = QDateTime(QDate(2026, 1, 1), QTime(13, 0), QTimeZone::utc());
    // Another record has to arrive for the order to be worked out again. By its new date of 13:00
    // "u" would lead the list, ahead of 11:50 and 11:40, yet it must stay last.
    finder->report(job("b", 20));
    EXPECT_EQ(ids(manager->jobs()), QStringList({ "a", "b", "u" }));

    // A dated new instance replacing an undated one takes its place, ordered as undated.
    auto replaced = makeManager();
    replaced->start();
    // The finder now belongs to the second manager, so the first one gets none of these records.
    finder->report(job("a", 10));
    finder->report(job("v", -1));
    // This instance is dated 11:59, newer than "a" and "b", and would come first if its own date
    // counted.
    replaced->printJobHistoryFinderDidFindJob(finder.get(), job("v", 1));
    finder->report(job("b", 20));
    EXPECT_EQ(ids(replaced->jobs()), QStringList({ "a", "b", "v" }));
}

TEST_F(JobHistoryManagerTest, ANewInstanceOfAnEqualRecordReplacesTheOld)
{
    auto manager = makeManager();
    manager->start();
    history.take();
    auto first = job("j");
    finder->report(first);
    EXPECT_EQ(history.take(), QStringList({ "add j" }));
    // The same instance again: nothing.
    manager->printJobHistoryFinderDidFindJob(finder.get(), first);
    EXPECT_TRUE(history.take().isEmpty());

    auto second = job("j");
    second->currentState = QStringLiteral("1");
    manager->printJobHistoryFinderDidFindJob(finder.get(), second);
    // The old instance is announced as gone before the new one is added, so a listener does not
    // hold two entries for the same job.
    EXPECT_EQ(history.take(), QStringList({ "remove j", "add j", "status j" }));
    ASSERT_EQ(manager->jobs().size(), 1);
    // Compares pointers, not IDs: both lists must hold the new object, because later changes are
    // made on that one.
    EXPECT_EQ(manager->jobs().first(), second);
    EXPECT_EQ(manager->foundJobs().first(), second);
}

TEST_F(JobHistoryManagerTest, BrowsingEveryFiveSecondsReportsEachChangeOnce)
{
    auto manager = makeManager();
    auto record = job("j");
    record->currentState = QStringLiteral("Processing");
    manager->start();
    finder->report(record);
    history.take();
    clock.advance(std::chrono::seconds(5));
    // The browse did resolve the record, but its state is the same as before, so there is nothing
    // to announce.
    EXPECT_TRUE(history.take().isEmpty());

    record->onResolve = [](ScriptedHistoryJob &r) {
        r.currentState = QStringLiteral("Completed");
        r.done = true;
    };
    clock.advance(std::chrono::seconds(5));
    EXPECT_EQ(history.take(), QStringList({ "status j" }));
    const int before = resolver->resolutions;
    // Fifteen seconds cover three browses. A completed record is left out of them, so the count
    // stands still.
    clock.advance(std::chrono::seconds(15));
    EXPECT_EQ(resolver->resolutions, before);
    EXPECT_TRUE(history.take().isEmpty());
}

TEST_F(JobHistoryManagerTest, AJobWaitingForItsReleaseIsAskedAboutEveryMinuteAndOnTheReturnToTheForeground)
{
    // Deliberate: a finished job still waiting for its release is asked about again, so its badge goes once released.
    auto manager = makeManager();
    auto record = job("j", 0, 4);
    record->done = true;
    record->waiting = true;
    // A control record, finished but not waiting. It must not be asked about, which is why each
    // count below rises by one and not by two.
    auto printed = job("printed", 1, 4);
    printed->done = true;
    manager->start();
    finder->report(record);
    finder->report(printed);
    history.take();
    int before = resolver->resolutions;

    // The five-second browse leaves finished records alone, this one too.
    clock.advance(std::chrono::seconds(55));
    // Eleven browses have passed in these 55 seconds without touching either finished record.
    EXPECT_EQ(resolver->resolutions, before);
    // Still waiting a minute on: asked, nothing to tell.
    clock.advance(std::chrono::seconds(5));
    // At 60 seconds the separate one-minute check asks about the waiting record once.
    EXPECT_EQ(resolver->resolutions, before + 1);
    EXPECT_TRUE(history.take().isEmpty());

    // Back in the foreground, and when the list is about to show.
    Q_EMIT platform::Application::shared()->willEnterForeground();
    EXPECT_EQ(resolver->resolutions, before + 2);
    manager->refreshWaitingJobs();
    EXPECT_EQ(resolver->resolutions, before + 3);

    // Released: state and code stay as they were, yet the change is told once.
    record->onResolve = [](ScriptedHistoryJob &r) { r.waiting = false; };
    clock.advance(std::chrono::seconds(60));
    EXPECT_EQ(history.take(), QStringList({ "status j" }));
    before = resolver->resolutions;
    // Two more one-minute checks fall due here, but once released the record no longer qualifies
    // for them.
    clock.advance(std::chrono::seconds(120));
    Q_EMIT platform::Application::shared()->willEnterForeground();
    EXPECT_EQ(resolver->resolutions, before);
    EXPECT_TRUE(history.take().isEmpty());

    // A stopped history asks nothing.
    record->waiting = true;
    // The record was set to waiting again just before, so only the stopped manager can explain
    // that nothing is asked afterwards.
    manager->stop();
    Q_EMIT platform::Application::shared()->willEnterForeground();
    clock.advance(std::chrono::seconds(60));
    EXPECT_EQ(resolver->resolutions, before);
}

TEST_F(JobHistoryManagerTest, AFindersUpdateBringsAnUnfinishedRecordUpToDateAtOnce)
{
    auto manager = makeManager();
    auto record = job("j");
    record->currentState = QStringLiteral("Processing");
    manager->start();
    finder->report(record);
    history.take();

    // The job ended: the update shows it without waiting for the next browse.
    record->onResolve = [](ScriptedHistoryJob &r) {
        r.currentState = QStringLiteral("Completed");
        r.done = true;
    };
    manager->printJobHistoryFinderDidUpdateJob(finder.get(), record);
    // The update is passed on first and the resolution follows within the same call, so the new
    // status comes second. The clock is not advanced at all.
    EXPECT_EQ(history.take(), QStringList({ "update j", "status j" }));
    EXPECT_TRUE(record->isCompleted());

    // A finished record is not resolved again.
    const int before = resolver->resolutions;
    manager->printJobHistoryFinderDidUpdateJob(finder.get(), record);
    EXPECT_EQ(history.take(), QStringList({ "update j" }));
    EXPECT_EQ(resolver->resolutions, before);
}

TEST_F(JobHistoryManagerTest, AfterCancelTheStateStaysCancelingUntilCompleted)
{
    auto manager = makeManager();
    auto record = job("j");
    manager->start();
    finder->report(record);
    history.take();
    manager->cancelJob(record);
    EXPECT_EQ(record->cancels, 1);
    // The manager keeps "Canceling" in the record's user info as well as calling cancel() on it,
    // so the state can be held over later resolutions.
    EXPECT_EQ(record->userInfo().value(KRPrintJobHistoryManager::StateInfoKey).toString(), QStringLiteral("Canceling"));

    record->code = 2;
    clock.advance(std::chrono::seconds(5));
    // The code moved to 2 in the meantime, but a record that is not completed keeps showing the
    // cancel.
    EXPECT_EQ(record->state(), QStringLiteral("Canceling"));
    // The resolution brings the state the job still reports.
    record->onResolve = [](ScriptedHistoryJob &r) { r.currentState = QStringLiteral("Processing"); };
    clock.advance(std::chrono::seconds(5));
    EXPECT_EQ(record->state(), QStringLiteral("Canceling"));
    // Neither browse is announced, although the second one wrote "Processing" into the record: the
    // held state was put back, so a listener sees no flicker.
    EXPECT_TRUE(history.take().isEmpty());

    record->onResolve = [](ScriptedHistoryJob &r) {
        r.currentState = QStringLiteral("Cancelled");
        r.code = 5;
        r.done = true;
    };
    clock.advance(std::chrono::seconds(5));
    // Completion ends the hold, and the final state comes through with a single event.
    EXPECT_EQ(record->state(), QStringLiteral("Cancelled"));
    EXPECT_EQ(history.take(), QStringList({ "status j" }));
    // A completed record cannot be cancelled.
    manager->cancelJob(record);
    EXPECT_EQ(record->cancels, 1);
}

TEST_F(JobHistoryManagerTest, RemovedIDsSurviveAFreshManagerAndRegisterJobStillShows)
{
    {
        auto manager = makeManager();
        manager->start();
        auto record = job("gone");
        finder->report(record);
        history.take();
        manager->removeJob(record);
        EXPECT_EQ(history.take(), QStringList({ "remove gone" }));
        // An ID that no finder has reported is still remembered, though there is no record to
        // announce as removed.
        manager->removeJobWithID(QStringLiteral("never-seen"));
        EXPECT_TRUE(history.take().isEmpty());
    }
    // A second defaults object on the same file shows that the IDs were written to disk and not
    // just held in memory by the first one.
    platform::UserDefaults reread(defaults.filePath());
    auto manager = std::make_unique<KRPrintJobHistoryManager>(reread,
        QList<std::shared_ptr<KRPrintJobHistoryJobFinder>> {}, QList<std::shared_ptr<KRPrintJobHistoryJobResolver>> {});
    EXPECT_EQ(manager->removedJobs(), QSet<QString>({ "gone", "never-seen" }));
    manager->addDelegate(&history);
    manager->printJobHistoryFinderDidFindJob(nullptr, job("gone"));
    EXPECT_TRUE(manager->jobs().isEmpty());
    // An explicit registration overrides the remembered removal. It also needs neither start() nor
    // a resolver, as this manager has been given none.
    manager->registerJob(job("gone"));
    EXPECT_EQ(ids(manager->jobs()), QStringList({ "gone" }));
    EXPECT_EQ(history.take(), QStringList({ "add gone" }));
}

TEST_F(JobHistoryManagerTest, ADamagedArchiveReadsAsEmpty)
{
    for (const QByteArray &data : { QByteArray("garbage"), QByteArray(), QByteArray("\xa1\x61\x78\x01", 4) }) {
        // Stored before the manager is built, so the damaged value is already there whenever the
        // manager reads it.
        defaults.setObject(data, KRPrintJobHistoryManager::RemovedJobsKey);
        auto manager = makeManager();
        EXPECT_TRUE(manager->removedJobs().isEmpty());
    }
}

TEST_F(JobHistoryManagerTest, RemoveByIDReportsUnresolvedRecordsAndRemoveOnlyResolvedOnes)
{
    auto manager = makeManager();
    manager->start();
    resolver->failing = true;
    finder->report(job("hidden"));
    // A failed resolution keeps the record out of jobs(), while it stays among the found jobs. The
    // two ways of removing differ on such a record.
    EXPECT_TRUE(manager->jobs().isEmpty());
    history.take();
    manager->removeJobWithID(QStringLiteral("hidden"));
    EXPECT_EQ(history.take(), QStringList({ "remove hidden" }));
    EXPECT_TRUE(manager->foundJobs().isEmpty());

    finder->report(job("hidden2"));
    // A hidden record goes without an event this way, unlike removal by ID, but its ID is
    // remembered all the same.
    manager->removeJob(job("hidden2"));
    EXPECT_TRUE(history.take().isEmpty());
    EXPECT_TRUE(manager->removedJobs().contains(QStringLiteral("hidden2")));
}

TEST_F(JobHistoryManagerTest, RemoveByIDAlsoTakesTheShownPredecessorOfAnUnresolvedInstance)
{
    auto manager = makeManager();
    manager->start();
    finder->report(job("j"));
    // A new instance whose resolution fails: the old one stays on show.
    resolver->failing = true;
    manager->printJobHistoryFinderDidFindJob(finder.get(), job("j"));
    // The found list now holds the new, unresolved instance and the shown list the old one, so
    // removal has to clear both.
    ASSERT_EQ(ids(manager->jobs()), QStringList({ "j" }));
    history.take();
    manager->removeJobWithID(QStringLiteral("j"));
    EXPECT_TRUE(manager->jobs().isEmpty());
    EXPECT_TRUE(manager->foundJobs().isEmpty());
    // Two instances are dropped, yet the listener hears of one removal, since it only knew of one
    // entry.
    EXPECT_EQ(history.take(), QStringList({ "remove j" }));
}

TEST_F(JobHistoryManagerTest, ARecordWhoseFirstResolutionFailedShowsAtTheNextBrowse)
{
    auto manager = makeManager();
    manager->start();
    resolver->failing = true;
    finder->report(job("late"));
    EXPECT_TRUE(manager->jobs().isEmpty());
    resolver->failing = false;
    // The failed record was kept among the found jobs, so the next browse tries it again and this
    // time it is shown.
    clock.advance(std::chrono::seconds(5));
    EXPECT_EQ(ids(manager->jobs()), QStringList({ "late" }));

    // One removed meanwhile is not tried again.
    resolver->failing = true;
    finder->report(job("removed"));
    manager->removeJobWithID(QStringLiteral("removed"));
    // Taken after the removal, so the failed first attempt for "removed" is not part of the
    // difference checked below.
    const int before = resolver->resolutions;
    resolver->failing = false;
    clock.advance(std::chrono::seconds(5));
    EXPECT_EQ(ids(manager->jobs()), QStringList({ "late" }));
    EXPECT_EQ(resolver->resolutions, before + 1); // "late" only
}

TEST_F(JobHistoryManagerTest, StopReportsTheFindersRecordsThenDidStop)
{
    auto manager = makeManager();
    manager->start();
    EXPECT_EQ(history.take(), QStringList({ "start" }));
    finder->report(job("found", 1));
    manager->registerJob(job("registered", 2));
    history.take();
    manager->stop();
    // Only the finder's record is announced as removed. The registered one disappears from the
    // list without an event of its own, as the empty jobs() confirms.
    EXPECT_EQ(history.take(), QStringList({ "remove found", "stop" }));
    EXPECT_TRUE(manager->jobs().isEmpty());
    EXPECT_TRUE(manager->foundJobs().isEmpty());
    manager->stop();
    // Stopping an already stopped manager is silent, so a listener gets one "stop" for each run.
    EXPECT_TRUE(history.take().isEmpty());
}

TEST_F(JobHistoryManagerTest, UpdatesPassThroughAndTheResetNotificationRestarts)
{
    auto manager = makeManager();
    platform::NotificationCenter::defaultCenter().postNotificationName(kKRApplicationDidResetSettingsNotification);
    // The reset does not start a manager that was not running; only a started one goes through
    // stop and start.
    EXPECT_TRUE(history.take().isEmpty());
    manager->start();
    auto record = job("j");
    finder->report(record);
    manager->printJobHistoryFinderDidUpdateJob(finder.get(), record);
    history.take();
    platform::NotificationCenter::defaultCenter().postNotificationName(kKRApplicationDidResetSettingsNotification);
    // The old run is closed completely, removal and then stop, before the new one begins.
    EXPECT_EQ(history.take(), QStringList({ "remove j", "stop", "start" }));
    EXPECT_TRUE(manager->isStarted());
}

TEST_F(JobHistoryManagerTest, LimitsReachTheFindersAsPagesAndAge)
{
    auto manager = makeManager();
    // Seven days in seconds: 7 × 86,400 = 604,800. It is in place before start(), so a finder has
    // its age limit before it begins to search.
    EXPECT_EQ(finder->jobsTimeInterval(), 604800.0);
    // The limit is the largest signed 64-bit value held in an unsigned type, not the unsigned
    // maximum that the page count below uses. The two constants are not interchangeable.
    EXPECT_EQ(manager->jobsLimit(), quint64(std::numeric_limits<qint64>::max()));
    // Finders start unlimited, so the default limit leaves them so.
    EXPECT_EQ(finder->maxNumberOfPages(), std::numeric_limits<quint64>::max());
}

TEST(JobHistoryDefaultManagerTest, ThePrintingCoreRemovesAGoneUsersRecordsThroughTheSharedManager)
{
    const auto &remove = KRPrintServicesBrowsingManager::operations().removeJobsWithPrintServiceType;
    // The operation is a callable that may be empty; this stops the test before an empty one is
    // called.
    ASSERT_TRUE(remove);
    // Clears whatever earlier tests left in the shared manager. The reference has to be taken
    // after this call, as a reset replaces the object behind it.
    KRPrintJobHistoryManager::resetDefaultManager();
    auto &manager = KRPrintJobHistoryManager::defaultManager();
    manager.registerJob(std::make_shared<ScriptedHistoryJob>("cloud", QDateTime(), "GBCPPrintServiceType"));
    manager.registerJob(std::make_shared<ScriptedHistoryJob>("raster", QDateTime(), "TRAKPrintServiceType"));
    remove(QStringLiteral("GBCPPrintServiceType"));
    QStringList left;
    for (const auto &job : manager.jobs())
        left.append(job->jobID());
    EXPECT_EQ(left, QStringList({ "raster" }));
    // Not remembered: the finders may bring the jobs back.
    EXPECT_FALSE(manager.removedJobs().contains(QStringLiteral("cloud")));
    // Keeps "raster" from showing up in later tests. The manager reference must not be used past
    // this point.
    KRPrintJobHistoryManager::resetDefaultManager();
}

// Objects with static lifetime are destroyed in the reverse order of their construction. If the
// notification centre were gone before the shared manager used it during exit, the process could
// crash instead of ending with code 0.
TEST(KRPrintJobHistoryManagerExitTest, TheSharedManagerMadeFirstStillLeavesTheNotificationCentreAtExit)
{
    // The "threadsafe" style runs the test binary again for the child process instead of only
    // forking. Shared objects made by earlier tests would otherwise already exist and hide the
    // order being checked.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In a fresh process: the shared manager is the first to ask for the notification centre.
    EXPECT_EXIT(
        {
            KRPrintJobHistoryManager::defaultManager();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
