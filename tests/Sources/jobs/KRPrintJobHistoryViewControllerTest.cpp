/*
 * Drives the job history list screen through scripted records on a hand-moved clock and checks
 * what the user would see. Records are reported to a finder, the history takes them up, and the
 * list shows them as rows, a title with a count, or an empty-list screen. A tap pushes the detail
 * screen registered for the record's class name; that screen sends its cancel and restart requests
 * back to the list as its delegate. Delayed work such as transitions, overlays and reloads runs as
 * the clock moves, so the helpers settle after each action. The later tests reach the same list
 * through the tablet layout, the home screen bindings and real taps on the window.
 */
#include "KRPrintJobHistoryViewController.h"
#include "JobNotificationsTestSupport.h"
#include "KRJobNotificationsManager.h"
#include "KRPendingJobsBadgeView.h"
#include "KRPrintJobHistoryCell.h"
#include "KRPrintJobNotificationController.h"
#include "KRiPadJobHistoryListUIBuilder.h"
#include "MPCPPrintJobHistoryJob.h"

#include "GBCloudPrintJobStatus.h"

#include "foundation/DateExtension.h"

#include "RecordingAnalytics.h"
#include "ui/InputSynthesis.h"
#include "ui/RecordingInterface.h"

#include "Sources/shell/KRApplicationMain.h"
#include "Sources/shell/KRHomeScreenNotificationUIBuilder.h"
#include "Sources/shell/KRiPhoneHomeScreenController.h"
#include "Sources/ui/KRActivityIndicatorView.h"
#include "Sources/ui/KRActivityViewController.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/KRNoNotificationsViewController.h"
#include "Sources/ui/MPUIManager.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/Animation.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"

#include <QtCore/QPointer>

#include <gtest/gtest.h>

namespace {

using jobnotificationstest::FedHistory;

// Expected texts are looked up by key just as localized text is, so the tests compare which string
// was chosen and do not depend on its wording.
QString historyListText(const char *key)
{
    return platform::localizedString(QLatin1String(key));
}

// A record of a class of its own, whose restart answers the job the test sets.
class ListedJob : public ScriptedHistoryJob
{
public:
    using ScriptedHistoryJob::ScriptedHistoryJob;
    // The list chooses the detail screen by this string. SetUp registers screens for "ListedJob"
    // and "OtherListedJob"; another value, such as "UnknownJob", has none.
    QString className() const override { return kind; }
    QString name() const override { return title; }
    QString source() const override { return QStringLiteral("Office printer"); }
    std::shared_ptr<GBPrintJob> restart() override
    {
        // The count shows how many restarts really got through to the record. The returned job
        // stays null until a test sets it, which stands for a restart that produced no job.
        ++restarts;
        return restartedJob;
    }
    // Holding: the restart waits (as for a photo made again) until the test answers it.
    void restartWhenPrepared(RestartCompletion completion) override
    {
        // Without holding, the base class carries the restart through and ends up in restart(),
        // which does the counting.
        if (!holdsRestart)
            return ScriptedHistoryJob::restartWhenPrepared(std::move(completion));
        // This path does not go through restart(), so it counts for itself; otherwise a held
        // restart would be missing from the total.
        ++restarts;
        heldCompletion = std::move(completion);
    }
    QString kind = QStringLiteral("ListedJob");
    QString title = QStringLiteral("Report.pdf");
    std::shared_ptr<GBPrintJob> restartedJob;
    int restarts = 0;
    bool holdsRestart = false;
    RestartCompletion heldCompletion;
};

// The two screens behave alike and differ just in type, so a dynamic_cast tells which registration
// the list followed.
class ListedJobScreen : public KRPrintJobHistoryInfoViewController
{
public:
    using KRPrintJobHistoryInfoViewController::KRPrintJobHistoryInfoViewController;
};
class OtherListedJobScreen : public KRPrintJobHistoryInfoViewController
{
public:
    using KRPrintJobHistoryInfoViewController::KRPrintJobHistoryInfoViewController;
};

// Notes each selection by job ID in the order of the taps. A value that holds no record is noted
// as "none", so it fails a comparison and does not crash.
struct HistoryListSelections : KRPrintJobHistoryViewControllerDelegate
{
    QStringList selected;
    void printJobHistoryViewControllerDidSelectJob(platform::ui::ViewController *, const QVariant &job) override
    {
        const auto record = KRPrintJobHistoryViewController::jobFromValue(job);
        selected << (record ? record->jobID() : QStringLiteral("none"));
    }
};

class JobHistoryListTest : public ::testing::Test
{
protected:
    // The device is set to a phone before any window or list is made, because the list's titles,
    // buttons and analytics names depend on the idiom. A tablet test switches it again before it
    // calls showList().
    void SetUp() override
    {
        platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone);
        platform::Device::current().setMainScreen(QSizeF(375, 667), 2);
        window = std::make_unique<platform::ui::Window>();
        window->makeKeyAndVisible();
        KRPrintJobHistoryInfoViewController::registerInfoViewController<ListedJobScreen>(QStringLiteral("ListedJob"));
        KRPrintJobHistoryInfoViewController::registerInfoViewController<OtherListedJobScreen>(
            QStringLiteral("OtherListedJob"));
    }
    // Drops the screens first and then finishes the animations they may have left. The device, the
    // animations and the UI manager outlive the fixture, so they are put back here for the next
    // test.
    void TearDown() override
    {
        navigation.reset();
        window.reset();
        platform::ui::Animation::finishAll();
        platform::Device::current().setMainScreen(QSizeF(), 0);
        platform::Device::current().setUserInterfaceIdiom(savedIdiom);
        MPUIManager::sharedManager().reset();
    }

    // Creates a record, hands it to the history at once and returns it for later changes. The age
    // is counted back from the manual clock: 60 gives a creation time 3600 seconds ago, and a
    // negative age gives no date at all.
    std::shared_ptr<ListedJob> report(const QString &id, quint64 code, int minutesAgo = 0)
    {
        auto job
            = std::make_shared<ListedJob>(id, minutesAgo < 0 ? QDateTime() : clock.now().addSecs(-60 * minutesAgo));
        job->code = code;
        // Codes 1, 2 and 3 leave the record unfinished; 0, 4 and everything from 5 up mark it as
        // finished.
        job->done = code == 0 || code == 4 || code >= 5;
        history.finder->report(job);
        return job;
    }
    // The list on the window in a navigation controller, about to appear.
    std::shared_ptr<KRPrintJobHistoryViewController> showList()
    {
        // Needs to run before tapRow(), cellAt() and top(), which use the list and navigation made
        // here. Records may be reported before or after it, as the list also follows changes while
        // it is shown.
        list = std::make_shared<KRPrintJobHistoryViewController>();
        list->setDelegate(&selections);
        navigation = std::make_shared<KRNavigationController>(list);
        window->setRootViewController(navigation);
        settle();
        return list;
    }
    // One second is enough for the pushes and pops in these tests. It also counts towards any
    // timer already running, which matters where a test measures a delay.
    void settle() { clock.advance(std::chrono::milliseconds(1000)); }
    // Asks the list for a cell directly, so the caller owns the result and wraps it in a
    // unique_ptr. The result is null if the cell is of another class.
    KRPrintJobHistoryCell *cellAt(int row)
    {
        return qobject_cast<KRPrintJobHistoryCell *>(
            list->cellForRowAtIndexPath(list->tableView(), platform::ui::IndexPath { 0, row }));
    }
    // Calls the list's selection method without a touch on the window, then lets the push finish
    // so that top() can be read right away.
    void tapRow(int row)
    {
        list->didSelectRowAtIndexPath(list->tableView(), platform::ui::IndexPath { 0, row });
        settle();
    }
    // Null when the visible screen is not a detail screen, for instance when the list itself is on
    // top. The tests use that to tell whether a tap opened something.
    KRPrintJobHistoryInfoViewController *top() const
    {
        return dynamic_cast<KRPrintJobHistoryInfoViewController *>(navigation->topViewController());
    }
    // A failed job whose restart becomes "again", which already has a record; its detail screen
    // asks for the restart.
    struct Restart
    {
        std::shared_ptr<ListedJob> failed;
        std::shared_ptr<FlagPrintJob> again;
    };
    // Leaves the restart either completed or, when held, waiting in failed->heldCompletion. The
    // request is made on the list directly, as the detail screen's delegate.
    Restart restartFromItsScreen(bool holdsRestart)
    {
        Restart restart { report("failed", 0, 10), std::make_shared<FlagPrintJob>(QStringLiteral("queued-again")) };
        // This ID links the new job to the record reported as "again" below; the list uses it to
        // find which record to show.
        restart.again->setHistoryJobID(QStringLiteral("again"));
        restart.failed->holdsRestart = holdsRestart;
        // A held restart gets its job through the completion instead, so restartedJob stays null
        // there.
        if (!holdsRestart)
            restart.failed->restartedJob = restart.again;
        showList();
        report("again", 1, 0);
        // "again" is newer than the ten-minute-old "failed", so it took row 0 and moved "failed"
        // to row 1.
        tapRow(1);
        EXPECT_EQ(top()->job(), restart.failed);
        list->printJobHistoryInfoViewControllerRequiresJobRestarting(top(), restart.failed);
        settle();
        return restart;
    }
    // Answers the confirmation on screen with the button of that title.
    bool confirmWith(const QString &title)
    {
        // Returns false when no alert is up or no button has the title, so a missing confirmation
        // fails the caller's assertion.
        auto *alert = interface.visibleAlert();
        if (!alert)
            return false;
        for (int i = 0; i < alert->numberOfButtons(); ++i)
            if (alert->buttonTitleAtIndex(i) == title) {
                // The second that settle() adds is over before the caller looks, so the confirmed
                // action and its transition are done by then.
                const bool tapped = interface.tapAlertButton(i);
                settle();
                return tapped;
            }
        return false;
    }

    // Initialised when the fixture is constructed, before SetUp() switches to a phone, so it holds
    // the idiom that TearDown() has to restore.
    platform::Device::UserInterfaceIdiom savedIdiom = platform::Device::current().userInterfaceIdiom();
    // Declared ahead of the window, the history and the list, so it is in place while they are
    // built and is destroyed after them.
    platform::ScopedManualScheduler clock;
    testsupport::ScopedRecordingAnalytics analytics;
    testsupport::RecordingInterface interface;
    std::unique_ptr<platform::ui::Window> window;
    // The list is built without being handed a history, so the records fed here have to reach it
    // through the shared one.
    FedHistory history { QStringLiteral("job-history-list"), FedHistory::Shared };
    HistoryListSelections selections;
    // Declared after the selections, whose address it holds as delegate, so the fixture's
    // reference to the list goes before they do.
    std::shared_ptr<KRPrintJobHistoryViewController> list;
    std::shared_ptr<KRNavigationController> navigation;
};

} // namespace

TEST_F(JobHistoryListTest, RowsShowTheStatusIconOrASpinnerTheNamesAndTheAge)
{
    report("running", 2, 0);
    report("failed", 0, 60);
    report("done", 4, 180);
    showList();
    // The title carries the number of all three records, whatever their state.
    EXPECT_EQ(list->title(), historyListText("cHistoryNumber").arg(3));
    ASSERT_EQ(list->jobs().size(), 3);
    // Loading counts the pending records (the running and the completed one), not the failed one.
    EXPECT_TRUE(analytics.lines().contains(QStringLiteral("event Home/Notification/Pending jobs/2")))
        << analytics.lines().join(" | ").toStdString();

    struct Row
    {
        const char *id;
        const char *icon; // null: a spinner
    };
    // Newest first: the job created last is on top.
    const Row rows[] = { { "running", nullptr }, { "failed", "job_error_icon" }, { "done", "job_ok_icon" } };
    // The ages of 0, 60 and 180 minutes give the order of the rows. A row has either an icon or a
    // spinner, so each branch also checks that the other view is absent.
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(rows[row].id);
        std::unique_ptr<KRPrintJobHistoryCell> cell(cellAt(row));
        ASSERT_TRUE(cell);
        EXPECT_EQ(list->jobs().at(row)->jobID(), QLatin1String(rows[row].id));
        EXPECT_EQ(cell->reuseIdentifier(), QStringLiteral("PrintJobHistoryCell"));
        EXPECT_EQ(cell->textLabel()->text(), QStringLiteral("Report.pdf"));
        EXPECT_EQ(cell->detailTextLabel()->text(), QStringLiteral("Office printer"));
        if (rows[row].icon) {
            ASSERT_TRUE(cell->statusImageView());
            EXPECT_FALSE(cell->activityView());
            EXPECT_EQ(cell->statusImageView()->image().image, platform::NamedImageCache::imageNamed(rows[row].icon));
        } else {
            EXPECT_FALSE(cell->statusImageView());
            ASSERT_TRUE(cell->activityView());
            EXPECT_TRUE(cell->activityView()->isAnimating());
        }
    }
    std::unique_ptr<KRPrintJobHistoryCell> failed(cellAt(1));
    // "failed" was reported as 60 minutes old, hence the 3600 seconds. The check for a non-empty
    // text below keeps two empty strings from passing as equal.
    EXPECT_EQ(failed->timeLabel()->text(),
        MPExtension::topMostCalendarStringFromDate(clock.now(), clock.now().addSecs(-3600)));
    EXPECT_FALSE(failed->timeLabel()->text().isEmpty());
}

TEST_F(JobHistoryListTest, CellsFollowTheRecordsStateNameAndDate)
{
    auto cloudJob = cloudPrintJobWithID("c-1");
    // The loop below changes the state through this status object, so the job needs one before the
    // first update.
    cloudJob->setStatus(std::make_shared<GBCloudPrintPrintJobStatus>());
    auto cloud = std::make_shared<MPCPPrintJobHistoryJob>(cloudJob);
    std::unique_ptr<KRPrintJobHistoryCell> cell(KRPrintJobHistoryCell::tableViewCell());

    // Cloud states: cancelled is finished with a warning, aborted an error, cancelling unfinished.
    const struct
    {
        const char *state;
        const char *icon;
    } states[] = { { "Cancelled", "job_warn_icon" }, { "Aborted", "job_error_icon" }, { "Canceling", nullptr },
        { "Completed", "job_ok_icon" } };
    // One cell goes through all the states: icon, icon, spinner, icon. Each update therefore has
    // to take away the view left by the one before, as it must when a table reuses cells.
    for (const auto &c : states) {
        SCOPED_TRACE(c.state);
        cloudJob->status()->setState(QLatin1String(c.state));
        cell->updateWithPrintJob(cloud);
        if (c.icon) {
            ASSERT_TRUE(cell->statusImageView());
            EXPECT_EQ(cell->statusImageView()->image().image, platform::NamedImageCache::imageNamed(c.icon));
            EXPECT_FALSE(cell->activityView());
        } else {
            EXPECT_FALSE(cell->statusImageView());
            EXPECT_TRUE(cell->activityView());
        }
    }
    // Codes 0 and 4 are left out because they have icons of their own: error for 0 and ok for 4.
    for (quint64 code : { 1, 2, 3, 5, 6 })
        EXPECT_EQ(KRPrintJobHistoryCell::statusImageNameForJobStatus(code), QStringLiteral("job_warn_icon")) << code;

    // No name: the source in both lines; no date: no age.
    auto nameless = std::make_shared<ListedJob>("nameless");
    nameless->title = QString();
    cell->updateWithPrintJob(nameless);
    EXPECT_EQ(cell->textLabel()->text(), QStringLiteral("Office printer"));
    EXPECT_EQ(cell->detailTextLabel()->text(), QStringLiteral("Office printer"));
    EXPECT_EQ(cell->timeLabel()->text(), QString());
}

TEST_F(JobHistoryListTest, TitlesAndTheEmptyListScreen)
{
    showList();
    // Empty: the empty-list screen instead of the table.
    EXPECT_EQ(list->title(), historyListText("cHistory"));
    ASSERT_TRUE(list->noNotificationsViewController());
    EXPECT_FALSE(list->tableView()->superview());

    // Reported while the empty list is on screen, so the change to the table has to come from the
    // history's notice and not from a reload on appearing.
    const auto first = report("a", 2);
    // A single record keeps the plain title; the number appears from two records on.
    EXPECT_EQ(list->title(), historyListText("cHistory"));
    EXPECT_FALSE(list->noNotificationsViewController());
    EXPECT_EQ(list->tableView()->superview(), list->view());
    EXPECT_EQ(list->tableView()->frame(), list->view()->bounds());

    report("b", 2);
    EXPECT_EQ(list->title(), historyListText("cHistoryNumber").arg(2));
    EXPECT_TRUE(analytics.lines().contains(QStringLiteral("screen /job-queue?notifications=2")));

    // Removing down to none reports no count screen for the last one.
    history.manager.removeJob(history.manager.jobs().first());
    // Cleared between the two removals, so the check below sees just what the last one reported.
    analytics->clear();
    history.manager.removeJob(history.manager.jobs().first());
    EXPECT_TRUE(list->noNotificationsViewController());
    EXPECT_FALSE(analytics.lines().contains(QStringLiteral("screen /job-queue?notifications=0")));
}

TEST_F(JobHistoryListTest, ATapOpensTheScreenOfTheRecordsClass)
{
    report("listed", 2, 10);
    auto other = std::make_shared<ListedJob>("other", clock.now());
    // The class name is set before the record is reported. With ages of 0, 10 and 20 minutes the
    // rows are "other", "listed" and "unknown".
    other->kind = QStringLiteral("OtherListedJob");
    other->code = 2;
    history.finder->report(other);
    auto unknown = report("unknown", 2, 20);
    unknown->kind = QStringLiteral("UnknownJob");
    showList();

    tapRow(0);
    ASSERT_TRUE(dynamic_cast<OtherListedJobScreen *>(top()));
    EXPECT_EQ(top()->job(), other);
    // The detail screen sends its requests to this delegate, so without it remove, cancel and
    // restart would not reach the list.
    EXPECT_EQ(top()->delegate(), list.get());
    navigation->popViewControllerAnimated(false);
    tapRow(1);
    EXPECT_TRUE(dynamic_cast<ListedJobScreen *>(top()));
    navigation->popViewControllerAnimated(false);

    // No screen for the class: the list stays.
    tapRow(2);
    EXPECT_EQ(navigation->topViewController(), list.get());
    // The selection is reported for "unknown" as well: the list's delegate hears of a tap even
    // when no screen opens.
    EXPECT_EQ(selections.selected, QStringList({ "other", "listed", "unknown" }));
}

TEST_F(JobHistoryListTest, AConfirmedRemovePopsTheScreenAndRemembersTheRecord)
{
    report("keep", 2, 10);
    const auto gone = report("gone", 0, 0);
    showList();
    tapRow(0);
    ASSERT_TRUE(top());
    // This just raises the confirmation; the record stays in the history until the button is
    // tapped.
    top()->remove();
    ASSERT_TRUE(confirmWith(historyListText("cRemove")));

    EXPECT_EQ(navigation->topViewController(), list.get());
    ASSERT_EQ(list->jobs().size(), 1);
    EXPECT_EQ(list->jobs().first()->jobID(), QStringLiteral("keep"));
    EXPECT_TRUE(history.manager.removedJobs().contains(QStringLiteral("gone")));
    // The removed ID is also written to the user defaults, so the removal is kept beyond the
    // manager's memory.
    EXPECT_TRUE(history.defaults.objectForKey(KRPrintJobHistoryManager::RemovedJobsKey).isValid());
    EXPECT_TRUE(analytics.lines().contains(QStringLiteral("event Job Queue/Remove/Remove Notification/0")))
        << analytics.lines().join(" | ").toStdString();

    // The confirmation overlay: shown for 2 seconds (the confirmation's settling took one of them).
    const auto overlay = list->activityViewController();
    EXPECT_EQ(overlay->title(), historyListText("cNotificationRemoved"));
    EXPECT_FALSE(overlay->isProcessing());
    ASSERT_TRUE(overlay->isViewLoaded());
    EXPECT_TRUE(overlay->view()->superview());
    // The settling second plus 990 ms makes 1990 ms, just short of the two seconds; the last 10 ms
    // reach 2000 and the overlay goes.
    clock.advance(std::chrono::milliseconds(990));
    EXPECT_TRUE(overlay->view()->superview());
    clock.advance(std::chrono::milliseconds(10));
    EXPECT_FALSE(overlay->view()->superview());
}

TEST_F(JobHistoryListTest, CancellingPopsTheScreenAndCancelsTheRecord)
{
    const auto running = report("running", 2);
    showList();
    tapRow(0);
    list->printJobHistoryInfoViewControllerRequiresJobCanceling(top(), running);
    settle();
    EXPECT_EQ(navigation->topViewController(), list.get());
    EXPECT_EQ(running->cancels, 1);
    // Besides the call to the record's own cancel, the cancelling is noted in its user info under
    // the manager's key.
    EXPECT_EQ(
        running->userInfo().value(KRPrintJobHistoryManager::StateInfoKey).toString(), QStringLiteral("Canceling"));
    EXPECT_TRUE(analytics.lines().contains(QStringLiteral("screen /printing/canceled")));
}

TEST_F(JobHistoryListTest, ARestartOpensTheNewJobsRecordOrStaysOnTheList)
{
    // The new job has a record: its screen replaces the old one.
    const auto [failed, again] = restartFromItsScreen(false);
    ASSERT_TRUE(top());
    EXPECT_EQ(top()->job()->jobID(), QStringLiteral("again"));
    // The two are the list and the new detail screen. Three would mean that the old screen was
    // left underneath.
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    navigation->popViewControllerAnimated(false);

    // No new job, or one without a record yet: back on the list, nothing pushed.
    for (const auto &restarted :
        { std::shared_ptr<GBPrintJob>(), std::shared_ptr<GBPrintJob>(std::make_shared<FlagPrintJob>("x")) }) {
        // The first pass gives no job at all, the second a job whose ID matches no record. Both
        // have to end the same way.
        failed->restartedJob = restarted;
        tapRow(1);
        ASSERT_TRUE(top());
        list->printJobHistoryInfoViewControllerRequiresJobRestarting(top(), failed);
        settle();
        EXPECT_EQ(navigation->topViewController(), list.get());
        // The list must also let go of the popped screen, not merely take it off the stack.
        EXPECT_FALSE(list->infoViewController());
    }
    // One restart came from the helper and two from the loop. None was held, so each one finished
    // before the next was asked for.
    EXPECT_EQ(failed->restarts, 3);
}

// While the photo is made again: the detail screen is gone at once, the new record's screen is
// pushed once the new job exists, and asking again (the same screen tapped twice, or the record
// opened afresh) queues nothing more.
TEST_F(JobHistoryListTest, ARestartWaitingForItsPhotoPopsAtOnceAndShowsTheNewJobWhenMade)
{
    const auto [failed, again] = restartFromItsScreen(true);
    ASSERT_TRUE(failed->heldCompletion);
    EXPECT_EQ(navigation->topViewController(), list.get());
    EXPECT_FALSE(list->infoViewController());
    // A null screen stands for a request that arrives after its screen was popped, so the list has
    // to work from the record alone.
    list->printJobHistoryInfoViewControllerRequiresJobRestarting(nullptr, failed);
    tapRow(1);
    ASSERT_TRUE(top());
    list->printJobHistoryInfoViewControllerRequiresJobRestarting(top(), failed);
    settle();
    // Still the one restart from the helper: both later requests were dropped because the first
    // has not been answered.
    EXPECT_EQ(failed->restarts, 1);
    EXPECT_EQ(navigation->topViewController(), list.get());

    // The completion is taken out of the record before it is called, so it runs once and the field
    // is empty again for a later restart.
    std::exchange(failed->heldCompletion, nullptr)(again);
    settle();
    ASSERT_TRUE(top());
    EXPECT_EQ(top()->job()->jobID(), QStringLiteral("again"));
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_EQ(list->infoViewController().get(), top());
}

// A screen the user opened while the new job was made keeps its place; a list closed meanwhile
// is not touched when the new job arrives.
TEST_F(JobHistoryListTest, ARestartFinishingLateLeavesWhatTheUserOpenedAndAClosedList)
{
    const auto [failed, again] = restartFromItsScreen(true);
    const auto other = list->jobs().first();
    ASSERT_EQ(other->jobID(), QStringLiteral("again"));
    // Opens the record of "again" itself, the one the restart would show when it finishes.
    tapRow(0);
    ASSERT_TRUE(top());
    const auto opened = top();
    std::exchange(failed->heldCompletion, nullptr)(again);
    settle();
    // Compares the screens and not their records: a fresh screen for the same record would also
    // show "again", yet it would have replaced what the user opened.
    EXPECT_EQ(top(), opened);
    EXPECT_EQ(navigation->viewControllers().size(), 2u);

    navigation->popViewControllerAnimated(false);
    tapRow(1);
    list->printJobHistoryInfoViewControllerRequiresJobRestarting(top(), failed);
    // A filled completion shows that the list accepts a new restart of this record once the
    // earlier one was answered.
    ASSERT_TRUE(failed->heldCompletion);
    // Watches the list without owning it; the pointer turns null when the list is destroyed.
    const QPointer<KRPrintJobHistoryViewController> closed(list.get());
    // The window, the navigation controller and the fixture all hold on to the list, so all three
    // let go. If it then survived, the waiting restart would be keeping it alive.
    window->setRootViewController(nullptr);
    navigation.reset();
    list.reset();
    settle();
    EXPECT_FALSE(closed);
    // Answers the restart after its list is gone, so the completion must not use the list without
    // checking that it still exists.
    std::exchange(failed->heldCompletion, nullptr)(again);
    settle();
    EXPECT_EQ(failed->restarts, 2);
}

TEST_F(JobHistoryListTest, TheSelectedRecordOpensWhenTheListAppears)
{
    const auto wanted = report("wanted", 2);
    list = std::make_shared<KRPrintJobHistoryViewController>();
    // Set before the list is on a window, because the record is opened as the list appears.
    list->setSelectedJob(wanted);
    navigation = std::make_shared<KRNavigationController>(list);
    window->setRootViewController(navigation);
    settle();
    ASSERT_TRUE(top());
    EXPECT_EQ(top()->job(), wanted);
    // The selection is used up once its screen opens, so coming back to the list does not open it
    // again.
    EXPECT_FALSE(list->selectedJob());

    // One no longer in the history stays set and opens nothing.
    auto list2 = std::make_shared<KRPrintJobHistoryViewController>();
    // Never reported to the finder, so the history has no record with this ID.
    const auto stale = std::make_shared<ListedJob>("stale");
    list2->setSelectedJob(stale);
    auto navigation2 = std::make_shared<KRNavigationController>(list2);
    window->setRootViewController(navigation2);
    settle();
    EXPECT_EQ(navigation2->topViewController(), list2.get());
    EXPECT_EQ(list2->selectedJob(), stale);

    // The record chosen in the gadget was since replaced by a new record of the same job (a raster
    // job that started): the history's record opens.
    auto list3 = std::make_shared<KRPrintJobHistoryViewController>();
    // A different object with the ID of the reported record, which shows that the match goes by
    // job ID and not by pointer.
    list3->setSelectedJob(std::make_shared<ListedJob>("wanted"));
    auto navigation3 = std::make_shared<KRNavigationController>(list3);
    window->setRootViewController(navigation3);
    settle();
    auto *opened = dynamic_cast<KRPrintJobHistoryInfoViewController *>(navigation3->topViewController());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->job(), wanted);
    EXPECT_FALSE(list3->selectedJob());
}

TEST_F(JobHistoryListTest, OnTabletsTheListIsTitledNotificationsAndClosesWithDone)
{
    // Has to come before showList(), since SetUp() left the device as a phone.
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
    report("a", 2);
    report("b", 4);
    showList();
    // Two records, yet no number: the tablet title stays the same whatever the count.
    EXPECT_EQ(list->title(), historyListText("cNotifications"));
    const auto done = list->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->title(), historyListText("cDone"));
    EXPECT_FALSE(list->navigationItem()->leftBarButtonItem());
    EXPECT_TRUE(qobject_cast<KRiPadJobHistoryListUIBuilder *>(UIBuilder(list.get()).get()));
    EXPECT_TRUE(analytics.lines().contains(QStringLiteral("screen /notifications?notifications=2")));
}

TEST_F(JobHistoryListTest, TheHomeScreensFindTheListTheBadgeTheCountAndTheStripInstalled)
{
    report("a", 2);
    report("b", 0);
    const auto manager = KRJobNotificationsManagerBinding::create();
    ASSERT_TRUE(dynamic_cast<KRJobNotificationsManager *>(manager.get()));
    // The failed record counts here next to the running one, whereas the pending figure sent to
    // analytics when the list loads leaves failed records out.
    EXPECT_EQ(manager->numberOfPendingJobs(), 2);
    std::unique_ptr<KRPendingJobsBadgeViewBinding> badge(KRPendingJobsBadgeViewBinding::create());
    EXPECT_TRUE(qobject_cast<KRPendingJobsBadgeView *>(badge.get()));
    EXPECT_TRUE(
        dynamic_cast<KRPrintJobNotificationController *>(KRPrintJobNotificationControllerBinding::create().get()));
    EXPECT_TRUE(std::dynamic_pointer_cast<KRPrintJobHistoryViewController>(
        KRPrintJobHistoryBinding::printJobHistoryViewController()));

    // The tablet gadget's embedded list: its own look and row height, telling the gadget of taps.
    const auto embedded = std::dynamic_pointer_cast<KRHomeScreenPrintJobHistoryViewController>(
        KRPrintJobHistoryBinding::homeScreenPrintJobHistoryViewController(&selections));
    ASSERT_TRUE(embedded);
    EXPECT_EQ(embedded->delegate(), &selections);
    EXPECT_TRUE(qobject_cast<KRHomeScreenNotificationUIBuilder *>(UIBuilder(embedded.get()).get()));
    EXPECT_EQ(embedded->heightForRowAtIndexPath(nullptr, platform::ui::IndexPath { 0, 0 }), 67);

    // A tap there comes back as the record to open first in the full list.
    const auto job = history.manager.jobs().last();
    // The record travels as a QVariant: valueForJob() wraps it, and the binding unwraps it into
    // the new list's selected job.
    const auto opened = std::dynamic_pointer_cast<KRPrintJobHistoryViewController>(
        KRPrintJobHistoryBinding::printJobHistoryViewController(KRPrintJobHistoryViewController::valueForJob(job)));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->selectedJob(), job);
}

TEST_F(JobHistoryListTest, ThePhoneHomesBellShowsTheCountAndOpensTheListWhoseRowsOpenOnATap)
{
    report("older", 2, 10);
    const auto failed = report("failed", 0, 5);
    // The application builds its own navigation stack here, so the fixture's navigation stays null
    // and top() cannot be used in this test.
    KRApplicationMain::showHomeScreen(*window);
    settle();
    auto *stack = dynamic_cast<platform::ui::NavigationController *>(window->rootViewController());
    auto *home = KRiPhoneHomeScreenController::fromNavigationController(stack);
    ASSERT_TRUE(home);

    const auto bell = home->navigationItem()->leftBarButtonItem();
    ASSERT_TRUE(bell);
    auto *badge = qobject_cast<KRPendingJobsBadgeView *>(home->pendingJobsBadgeView());
    ASSERT_TRUE(badge);
    EXPECT_TRUE(badge->isDescendantOfView(bell->customView()));
    EXPECT_EQ(badge->numberOfPendingJobs(), 2);
    report("newest", 1, 0);
    // Read without settling first: the badge follows the history at once.
    EXPECT_EQ(badge->numberOfPendingJobs(), 3);
    // A job waiting at a print location for its release counts too.
    const auto ready = std::make_shared<ListedJob>(QStringLiteral("ready"), clock.now().addSecs(-60 * 7));
    // With code 4 and done set, this record counts just because it is also waiting for its
    // release.
    ready->code = 4;
    ready->done = true;
    ready->waiting = true;
    history.finder->report(ready);
    EXPECT_EQ(badge->numberOfPendingJobs(), 4);
    // Released meanwhile: the history asks about it as the list appears.
    ready->onResolve = [](ScriptedHistoryJob &record) { record.waiting = false; };

    // The bell and then a row, tapped where they stand on the window.
    testsupport::tap(*window, badge->convertRectToView(badge->bounds(), nullptr).center());
    settle();
    // Exactly two controllers means the home screen and the list on top. Any other number gives
    // null, so the assertion below fails before the list is used.
    list = std::dynamic_pointer_cast<KRPrintJobHistoryViewController>(
        stack->viewControllers().size() == 2 ? stack->viewControllers().back() : nullptr);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->jobs().size(), 4);
    EXPECT_FALSE(ready->isWaitingForRelease());
    platform::ui::TableView *table = list->tableView();
    // By age the rows are "newest" at 0 minutes, "failed" at 5, "ready" at 7 and "older" at 10, so
    // row 1 is "failed".
    const QRectF row = table->rectForRowAtIndexPath(platform::ui::IndexPath { 0, 1 });
    testsupport::tap(*window, table->convertRectToView(row, nullptr).center());
    settle();
    auto *opened = dynamic_cast<ListedJobScreen *>(stack->topViewController());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->job(), failed);
    EXPECT_EQ(opened->delegate(), list.get());

    // Back home the bell no longer counts the released job.
    stack->popToRootViewControllerAnimated(false);
    settle();
    // All four records are still in the history; "ready" no longer counts, which leaves "newest",
    // "failed" and "older".
    EXPECT_EQ(badge->numberOfPendingJobs(), 3);
}
