/*
 * Drives a manager that keeps one system background task open while registered tasks still work,
 * against a fake application that records badges, system tasks and notifications. Entering the
 * background informs the tasks, sets the badge and, if a task is active, begins the system task
 * and starts a waiter. A task's finish report releases the waiter, and the end of the system task
 * follows later, so tests poll for it. Tests unregister their tasks before returning, because the
 * manager is declared first and outlives them while holding plain pointers.
 */
#include "foundation/MPBackgroundTaskManager.h"

#include "platform/RunLoop.h"

#include "FakeApplication.h"
#include "TestSupport.h"

#include "platform/Dispatch.h"

#include <gtest/gtest.h>

#include <QtCore/QThreadPool>

#include <atomic>
#include <thread>

using platform::Application;
using testsupport::FakeApplication;

namespace {

// Its activity is a flag the test sets, and it counts the calls it gets from the manager. It must
// be registered before finishWork, which uses the delegate without a check.
class Task : public MPBackgroundTask
{
public:
    explicit Task(bool active) : m_active(active) {}
    std::optional<bool> hasBackgroundActivity() override { return m_active.load(); }
    void finishBackgroundActivity() override { ++finishRequests; }
    void backgroundTaskDidEnterBackground() override { ++enteredBackground; }
    void backgroundTaskDidBecomeActive() override { ++becameActive; }
    MPBackgroundTaskDelegate *backgroundTaskDelegate() const override { return m_delegate; }
    void setBackgroundTaskDelegate(MPBackgroundTaskDelegate *delegate) override { m_delegate = delegate; }

    // The work ends: tell the manager, from a thread of the task's own.
    void finishWork()
    {
        // Cleared before the report, so a manager that asks about activity during the report
        // already finds the task idle.
        m_active = false;
        std::thread worker([this] { m_delegate->backgroundTaskDidFinish(this); });
        // Joining means the delegate call has returned by the time finishWork does, which is why
        // tests may check the badge right after it without polling.
        worker.join();
    }

    // Atomic because a test polls it while the request may come from another thread.
    std::atomic<int> finishRequests{0};
    int enteredBackground = 0;
    int becameActive = 0;

private:
    std::atomic<bool> m_active;
    MPBackgroundTaskDelegate *m_delegate = nullptr;
};

// A task that cannot answer whether it is active.
class SilentTask : public MPBackgroundTask
{
public:
    void finishBackgroundActivity() override { ++finishRequests; }
    int finishRequests = 0;
};

// Holds the waiter back so the test decides when it starts.
class HeldWaiterManager : public MPBackgroundTaskManager
{
public:
    // Empty until the manager asks for a waiter, so testing it shows whether a wait was requested.
    std::function<void()> waiter;

protected:
    // Stores the work without running it; the test has to run it, or the wait for the finish never
    // takes place.
    void startWaiter(std::function<void()> work) override { waiter = std::move(work); }
};

// The fake application is a fixture member, so it outlives the managers, which are local to the
// test bodies. TearDown runs after those managers are destroyed.
class MPBackgroundTaskManagerTest : public ::testing::Test
{
protected:
    void enterBackground(MPBackgroundTaskManager &manager)
    {
        // State first, callback second, so a manager that looks at the application during the call
        // finds it in the background.
        application.setApplicationState(Application::State::Background);
        manager.applicationDidEnterBackground(&application);
    }

    void TearDown() override
    {
        // Waiters still waiting are released by the managers' destruction; let their hops through.
        EXPECT_TRUE(testsupport::waitUntil([] { return platform::Dispatch::threadPool()->activeThreadCount() == 0; }));
        // Runs what the released waiters queued on the main loop while the application still
        // exists, so nothing carries over into the next test.
        platform::RunLoop::main()->runFor(0);
    }

    FakeApplication application;
};

} // namespace

TEST_F(MPBackgroundTaskManagerTest, OneActiveTaskKeepsOneSystemTaskOpenUntilItFinishes)
{
    MPBackgroundTaskManager manager;
    Task idle(false), busy(true);
    manager.addBackgroundTask(&idle);
    manager.addBackgroundTask(&busy);
    enterBackground(manager);
    EXPECT_TRUE(manager.isInBackground());
    EXPECT_EQ(idle.enteredBackground, 1);
    // One of the two tasks is busy, so the badge is 1; the idle task was still told about the
    // background.
    EXPECT_EQ(application.badges(), QList<qint64>({1}));
    EXPECT_EQ(application.begunBackgroundTasks(), 1);
    EXPECT_NE(manager.backgroundIdentifier(), Application::BackgroundTaskInvalid);

    // Entering again while the system task is open changes nothing.
    manager.applicationDidEnterBackground(&application);
    EXPECT_EQ(application.begunBackgroundTasks(), 1);
    EXPECT_EQ(application.badges(), QList<qint64>({1}));

    busy.finishWork();
    // The badge drops within the finish report itself, while the end of the system task below may
    // take a moment and is polled.
    EXPECT_EQ(application.badges(), QList<qint64>({1, 0}));
    EXPECT_TRUE(testsupport::waitUntil([&] { return application.openBackgroundTasks() == 0; }));
    EXPECT_EQ(manager.backgroundIdentifier(), Application::BackgroundTaskInvalid);
    manager.removeAllBackgroundTasks();
}

// Holding the waiter back turns a rare race into a fixed order: the finish comes first, the wait
// second. The manager must therefore remember the signal.
TEST_F(MPBackgroundTaskManagerTest, AFinishSignalledBeforeTheWaiterStartsIsNotMissed)
{
    HeldWaiterManager manager;
    Task busy(true);
    manager.addBackgroundTask(&busy);
    enterBackground(manager);
    // An assertion, since running an empty std::function on the thread below would throw and end
    // the process.
    ASSERT_TRUE(manager.waiter);
    busy.finishWork(); // before the waiter waits

    std::thread waiterThread(manager.waiter); // would block for good if the signal were lost
    waiterThread.join();
    EXPECT_TRUE(testsupport::waitUntil([&] { return application.openBackgroundTasks() == 0; }));
    EXPECT_EQ(manager.backgroundIdentifier(), Application::BackgroundTaskInvalid);
    manager.removeAllBackgroundTasks();
}

TEST_F(MPBackgroundTaskManagerTest, NoActiveTaskOpensNothingAndAForegroundFinishChangesNothing)
{
    MPBackgroundTaskManager manager;
    Task idle(false);
    SilentTask silent;
    manager.addBackgroundTask(&idle);
    manager.addBackgroundTask(&silent);
    enterBackground(manager);
    // A task without an answer counts as inactive, so neither task opens a system task. The badge
    // is still written once, as 0.
    EXPECT_EQ(application.badges(), QList<qint64>({0}));
    EXPECT_EQ(application.begunBackgroundTasks(), 0);

    application.setApplicationState(Application::State::Active);
    manager.applicationWillEnterForeground(&application);
    EXPECT_FALSE(manager.isInBackground());
    // In the foreground a finish report must be ignored whole; a second entry in the badge list
    // would show that it was handled.
    manager.backgroundTaskDidFinish(&idle);
    EXPECT_EQ(application.badges(), QList<qint64>({0})); // not even the badge
    manager.removeAllBackgroundTasks();
}

TEST_F(MPBackgroundTaskManagerTest, BecomingActiveEndsTheOpenSystemTaskAtOnce)
{
    MPBackgroundTaskManager manager;
    Task busy(true);
    manager.addBackgroundTask(&busy);
    enterBackground(manager);
    ASSERT_EQ(application.openBackgroundTasks(), 1);

    application.setApplicationState(Application::State::Active);
    manager.applicationWillEnterForeground(&application);
    manager.applicationDidBecomeActive(&application);
    EXPECT_EQ(busy.becameActive, 1);
    // Checked without polling: becoming active ends the system task inside the call and does not
    // leave it to the waiter.
    EXPECT_EQ(application.openBackgroundTasks(), 0);
    EXPECT_EQ(application.badges().last(), 0);
    EXPECT_EQ(manager.backgroundIdentifier(), Application::BackgroundTaskInvalid);

    // The released waiter finds nothing to end, not even the system task of a later visit.
    application.setApplicationState(Application::State::Background);
    manager.applicationDidEnterBackground(&application);
    // Lets the first stay's waiter deliver its late end. If that ended whatever task is open now,
    // the count would be 0 here and not 1.
    platform::RunLoop::main()->runFor(0);
    EXPECT_EQ(application.openBackgroundTasks(), 1);
    // Ends the second stay too, so its waiter is released before the tasks are removed.
    manager.applicationDidBecomeActive(&application);
    manager.removeAllBackgroundTasks();
}

TEST_F(MPBackgroundTaskManagerTest, RunningOutOfTimeAsksOnlyActiveTasksToFinish)
{
    MPBackgroundTaskManager manager;
    Task busy(true), idle(false);
    SilentTask silent;
    manager.addBackgroundTask(&busy);
    manager.addBackgroundTask(&idle);
    manager.addBackgroundTask(&silent);
    enterBackground(manager);
    application.expireBackgroundTime();
    // The request may arrive off the test's thread, so it is polled; the other two counters are
    // read after it has come in.
    ASSERT_TRUE(testsupport::waitUntil([&] { return busy.finishRequests.load() == 1; }));
    EXPECT_EQ(idle.finishRequests.load(), 0);
    EXPECT_EQ(silent.finishRequests, 0);
    // The badge is cleared when time runs out, although the busy task has not finished and its
    // system task is still open.
    EXPECT_EQ(application.badges(), QList<qint64>({1, 0}));
    EXPECT_EQ(application.openBackgroundTasks(), 1); // until the task reports
    busy.finishWork();
    EXPECT_TRUE(testsupport::waitUntil([&] { return application.openBackgroundTasks() == 0; }));
    manager.removeAllBackgroundTasks();
}

TEST_F(MPBackgroundTaskManagerTest, AlertMessagesAreShownOnlyInTheBackground)
{
    MPBackgroundTaskManager manager;
    Task task(false);
    manager.addBackgroundTask(&task);
    const QVariantMap state{{"alertMessage", "Paper jam"}};
    manager.backgroundTask(&task, state);
    EXPECT_TRUE(application.notifications().isEmpty());

    enterBackground(manager);
    manager.backgroundTask(&task, state);
    // A state without an "alertMessage" entry shows nothing, so the single notification below
    // comes from the call before this one.
    manager.backgroundTask(&task, QVariantMap{{"progressMessage", "ignored"}});
    EXPECT_EQ(application.notifications(), QStringList({"Paper jam|"}));

    // With local notifications not offered, the same message is dropped even in the background and
    // the count stays at 1.
    application.setLocalNotificationsOffered(false);
    manager.backgroundTask(&task, state);
    EXPECT_EQ(application.notifications().size(), 1);
    manager.removeAllBackgroundTasks();
}

TEST_F(MPBackgroundTaskManagerTest, RegistrationIsByIdentityAndSetsTheDelegate)
{
    MPBackgroundTaskManager manager;
    Task task(true), stranger(true);
    manager.addBackgroundTask(&task);
    manager.addBackgroundTask(&task);
    manager.addBackgroundTask(nullptr);
    // Adding the same task twice and adding null leave one entry, so a single removal later is
    // enough.
    EXPECT_EQ(manager.backgroundTasks(), QList<MPBackgroundTask *>({&task}));
    EXPECT_EQ(task.backgroundTaskDelegate(), &manager);
    EXPECT_TRUE(manager.hasActiveTasks());
    manager.removeBackgroundTask(&stranger);
    EXPECT_EQ(manager.backgroundTasks().size(), 1);
    manager.removeBackgroundTask(&task);
    // Removal also clears the task's delegate, so the task cannot report to a manager that no
    // longer lists it.
    EXPECT_EQ(task.backgroundTaskDelegate(), nullptr);
    EXPECT_FALSE(manager.hasActiveTasks());
}

TEST_F(MPBackgroundTaskManagerTest, TerminatingTellsTheTasksAndClearsTheBadge)
{
    MPBackgroundTaskManager manager;
    struct Terminating : Task
    {
        Terminating() : Task(false) {}
        void backgroundTaskWillTerminate() override { ++terminated; }
        int terminated = 0;
    } task;
    manager.addBackgroundTask(&task);
    manager.applicationWillTerminate(&application);
    EXPECT_EQ(task.terminated, 1);
    // The badge is written as 0 even though this manager was not in the background.
    EXPECT_EQ(application.badges(), QList<qint64>({0}));
    manager.removeAllBackgroundTasks();
    EXPECT_TRUE(MPBackgroundTaskManager::isMultitaskingSupported());
    // An application that cannot say whether it supports multitasking counts as one that does not.
    application.setMultitaskingSupported(std::nullopt);
    EXPECT_FALSE(MPBackgroundTaskManager::isMultitaskingSupported());
}

// The waiter of a stay in the background holds no worker of the shared queue: the work the tasks
// wait for still runs when the queue has a single thread, and the quit ends the stay at once.
TEST_F(MPBackgroundTaskManagerTest, TheWaiterHoldsNoQueueThreadAndTheQuitEndsIt)
{
    QThreadPool *queue = platform::Dispatch::threadPool();
    // The pool is shared by the whole process, so its size is remembered here and put back at the
    // end.
    const int threads = queue->maxThreadCount();
    // With a single thread, a waiter sitting on a pool worker would keep the block queued below
    // from running.
    queue->setMaxThreadCount(1);
    MPBackgroundTaskManager manager;
    Task busy(true);
    manager.addBackgroundTask(&busy);
    enterBackground(manager);
    ASSERT_EQ(application.openBackgroundTasks(), 1);

    // Shared with the block, so the flag stays valid even if the block runs after the polling has
    // given up.
    auto ran = std::make_shared<std::atomic<bool>>(false);
    platform::Dispatch::async([ran] { *ran = true; });
    EXPECT_TRUE(testsupport::waitUntil([&] { return ran->load(); }, 5000));
    // Nothing left running for the exit's wait to wait for.
    EXPECT_TRUE(testsupport::waitUntil([] { return !platform::Dispatch::isRunningWork(); }, 5000));

    manager.applicationWillTerminate(&application);
    EXPECT_EQ(application.openBackgroundTasks(), 0);
    EXPECT_EQ(manager.backgroundIdentifier(), Application::BackgroundTaskInvalid);
    EXPECT_EQ(application.badges().last(), 0);
    // Gives the released waiter's hop its turn, to show that it does no harm after the quit has
    // already ended the system task.
    platform::RunLoop::main()->runFor(0);
    EXPECT_EQ(application.openBackgroundTasks(), 0);
    queue->setMaxThreadCount(threads);
    manager.removeAllBackgroundTasks();
}
