/*
 * Checks how a manager turns reachability changes and the needs of registered tasks into the
 * delegate calls lost, established and requires. The test sets flags on a scoped reachability
 * source, then flushes the main queue, because delegates are called from there and not inside the
 * triggering call. Until a first change arrives or the state is set by hand, the manager counts as
 * not valid and asks for nothing.
 */
#include "foundation/MPNetworkTasksManager.h"

#include "MainQueue.h"

#include <gtest/gtest.h>

using namespace platform::ReachabilityFlag;
using testsupport::flushMainQueue;

namespace {

struct NetworkTasksManagerTask : MPNetworkTask
{
    bool active = false;
    MPNetworkTaskDelegate *delegate = nullptr;
    bool hasNetworkActivity() override { return active; }
    MPNetworkTaskDelegate *networkTaskDelegate() override { return delegate; }
    void setNetworkTaskDelegate(MPNetworkTaskDelegate *d) override { delegate = d; }
};

// Keeps the calls in order as short words, so a test can compare the whole sequence at once.
struct NetworkTasksManagerRecorder : MPNetworkTasksManagerDelegate
{
    QStringList calls;
    bool onMainThread = true;
    void note(const QString &call)
    {
        calls << call;
        // Once false it stays false, so a single call off the main thread is enough to fail the
        // check.
        onMainThread = onMainThread && platform::isMainThread();
    }
    void networkTasksManagerLostConnection(MPNetworkTasksManager *) override { note("lost"); }
    void networkTasksManagerEstablishedConnection(MPNetworkTasksManager *) override { note("established"); }
    void networkTasksManagerRequiresConnection(MPNetworkTasksManager *) override { note("requires"); }
};

struct MPNetworkTasksManagerTest : ::testing::Test
{
    // Declared first, so it is in place before the manager's reachability object is created and
    // goes away after it.
    platform::ScopedReachabilitySource source { 0 };
    // The manager holds the task without owning it, so the task outlives it.
    NetworkTasksManagerTask task;
    MPNetworkTasksManager manager { MPReachability::createWithHostName("signin.example.test") };
    NetworkTasksManagerRecorder recorder;
    void SetUp() override { manager.addDelegate(&recorder); }
    // The recorder is declared after the manager and destroyed before it, so it has to be
    // unregistered here.
    void TearDown() override { manager.removeDelegate(&recorder); }
};

} // namespace

TEST_F(MPNetworkTasksManagerTest, NothingIsRequiredBeforeTheFirstChangeIsKnown)
{
    EXPECT_TRUE(manager.reachability()->isTracking());
    task.active = true;
    manager.addNetworkTask(&task);
    EXPECT_EQ(task.delegate, &manager);
    // Neither this check nor the explicit request below gets through, although the task is active:
    // no connection state is known yet.
    manager.checkIfConnectionRequired();
    manager.networkTaskRequiresNetworkConnection(&task);
    ASSERT_TRUE(flushMainQueue());
    EXPECT_TRUE(recorder.calls.isEmpty());
    EXPECT_FALSE(manager.isValid());
    EXPECT_FALSE(manager.isCellNetworkReachable());
}

TEST_F(MPNetworkTasksManagerTest, ALossWhileATaskIsActiveAsksForAConnectionOncePerRegistration)
{
    task.active = true;
    manager.addNetworkTask(&task);
    // IsDirect differs from the initial 0 but makes nothing reachable, so "lost" is reported,
    // followed by "requires" for the active task.
    source.setFlags(IsDirect); // a change, and not reachable
    ASSERT_TRUE(flushMainQueue());
    EXPECT_EQ(recorder.calls, QStringList({ "lost", "requires" }));
    EXPECT_TRUE(recorder.onMainThread);

    recorder.calls.clear();
    manager.addNetworkTask(&task);
    manager.addNetworkTask(&task);
    // Delegates hear it later, on the main thread, never inside the call.
    EXPECT_TRUE(recorder.calls.isEmpty());
    ASSERT_TRUE(flushMainQueue());
    // Registering again repeats the question without listing the task twice: two calls, two
    // "requires", one entry.
    EXPECT_EQ(recorder.calls, QStringList({ "requires", "requires" }));
    EXPECT_EQ(manager.networkTasks().size(), 1);

    recorder.calls.clear();
    task.active = false;
    // An inactive task's registration asks nothing, so the one "requires" expected below stems
    // from the next call.
    manager.addNetworkTask(&task);
    manager.networkTaskRequiresNetworkConnection(&task); // asks regardless of activity
    ASSERT_TRUE(flushMainQueue());
    EXPECT_EQ(recorder.calls, QStringList({ "requires" }));

    manager.removeNetworkTask(&task);
    EXPECT_EQ(task.delegate, nullptr);
    EXPECT_TRUE(manager.networkTasks().isEmpty());
}

TEST_F(MPNetworkTasksManagerTest, AfterAResetTheFirstChangeIsReportedAndARepeatIsNot)
{
    source.setFlags(Reachable);
    ASSERT_TRUE(flushMainQueue());
    EXPECT_EQ(recorder.calls, QStringList({ "established" }));
    EXPECT_TRUE(manager.isConnected());

    manager.reset();
    EXPECT_FALSE(manager.isValid());
    EXPECT_FALSE(manager.isConnected());
    recorder.calls.clear();
    // After the reset this counts as a first change and is reported, although the path was up
    // before. The next change adds the cellular bit but keeps the path reachable, so it brings no
    // second "established".
    source.setFlags(Reachable | IsDirect);
    ASSERT_TRUE(flushMainQueue());
    source.setFlags(Reachable | IsWWAN);
    ASSERT_TRUE(flushMainQueue());
    EXPECT_EQ(recorder.calls, QStringList({ "established" }));
    EXPECT_TRUE(manager.isValid());
    EXPECT_TRUE(manager.isCellNetworkReachable());

    manager.setForceConnectionRequired(true);
    EXPECT_TRUE(manager.forceConnectionRequired());
}

TEST(MPNetworkTasksManager, LettingGoClearsTheTasksDelegateAndDropsQueuedCalls)
{
    platform::ScopedReachabilitySource source(Reachable);
    NetworkTasksManagerTask task;
    NetworkTasksManagerRecorder recorder;
    {
        // A manager without a reachability object works too; setConnected then supplies the state
        // and makes it valid.
        MPNetworkTasksManager manager(nullptr);
        manager.addDelegate(&recorder);
        manager.addNetworkTask(&task);
        // Queues a "lost" call that has not run when the manager is destroyed at the end of the
        // block; the flush afterwards would expose it if it were still delivered.
        manager.setConnected(false);
        EXPECT_TRUE(manager.isValid());
    }
    EXPECT_EQ(task.delegate, nullptr);
    ASSERT_TRUE(flushMainQueue());
    EXPECT_TRUE(recorder.calls.isEmpty());
}
