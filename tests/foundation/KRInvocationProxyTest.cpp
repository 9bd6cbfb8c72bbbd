/*
 * Checks two proxies that stand between callers and a target they do not own by default.
 * KRInvocationProxy queues calls and performs them in order on the run loop it was scheduled in;
 * KRObjectProxy calls at once and returns the result. After invalidate neither reaches the target,
 * which is what lets the target be destroyed while callers still hold the proxy.
 */
#include "foundation/KRInvocationProxy.h"

#include "LoopThread.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

#include <atomic>
#include <memory>
#include <thread>

using platform::RunLoop;

namespace {

// Records the name and the running thread of each add, so the tests can check order and thread
// together. It has no lock; the tests read it after the calls are done.
struct Browser
{
    void add(const QString &name)
    {
        names << name;
        threads << QThread::currentThread();
    }
    int count() const { return names.size(); }
    QStringList names;
    QList<QThread *> threads;
};

} // namespace

TEST(KRInvocationProxy, CallsFromAWorkerRunLaterOnTheMainThreadInTheOrderMade)
{
    Browser browser;
    auto proxy = KRInvocationProxy<Browser>::create(&browser);
    ASSERT_TRUE(proxy);
    proxy->scheduleInRunLoop(RunLoop::main());
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i)
            proxy->call(&Browser::add, QString::number(i));
        // A callable takes its place in the same queue as the member calls.
        proxy->call([](Browser &b) { b.add(QStringLiteral("last")); });
    });
    worker.join();
    EXPECT_TRUE(browser.names.isEmpty()); // nothing runs until this thread turns its loop
    ASSERT_TRUE(testsupport::waitUntil([&] { return browser.names.size() == 51; }));
    QStringList expected;
    for (int i = 0; i < 50; ++i)
        expected << QString::number(i);
    expected << QStringLiteral("last");
    EXPECT_EQ(browser.names, expected);
    // Expects the main thread 51 times, once for each call.
    EXPECT_EQ(browser.threads, QList<QThread *>(51, QThread::currentThread()));
}

TEST(KRInvocationProxy, CallsQueuedBeforeOrAfterInvalidateAreNeverPerformed)
{
    Browser browser;
    auto proxy = KRInvocationProxy<Browser>::create(&browser);
    proxy->scheduleInRunLoop(RunLoop::main());
    proxy->call(&Browser::add, QStringLiteral("queued"));
    // The first call is still queued here because the loop has not turned, so it has to be dropped
    // when its turn comes.
    proxy->invalidate();
    proxy->call(&Browser::add, QStringLiteral("after"));
    EXPECT_FALSE(proxy->isValid());
    RunLoop::main()->runFor(0);
    // A second turn would also show a call that had been put off by one.
    RunLoop::main()->runFor(0);
    EXPECT_TRUE(browser.names.isEmpty());

    auto dropped = KRInvocationProxy<Browser>::create(&browser);
    dropped->scheduleInRunLoop(RunLoop::main());
    dropped->call(&Browser::add, QStringLiteral("dropped"));
    dropped.reset(); // destroying the proxy invalidates it
    RunLoop::main()->runFor(0);
    EXPECT_TRUE(browser.names.isEmpty());
    EXPECT_FALSE(KRInvocationProxy<Browser>::create(nullptr));
}

TEST(KRInvocationProxy, AProxyOnAWorkerLoopServesItsTargetThere)
{
    testsupport::LoopThread loopThread;
    Browser browser;
    auto proxy = KRInvocationProxy<Browser>::create(&browser);
    proxy->scheduleInRunLoop(loopThread.loop());
    proxy->call(&Browser::add, QStringLiteral("a"));
    proxy->call(&Browser::add, QStringLiteral("b"));
    // Waits until the block has run, which makes it fine to read the records. Invalidating on the
    // loop's own thread means that no call can be under way when the browser goes out of scope.
    loopThread.loop()->performAndWait([&] {
        // Queued before this call, so already served.
        EXPECT_EQ(browser.names, QStringList({"a", "b"}));
        EXPECT_EQ(browser.threads.value(0), loopThread.thread());
        proxy->invalidate();
    });
}

TEST(KRObjectProxy, CallsReachTheTargetUntilInvalidatedThenGiveEmptyResults)
{
    Browser browser;
    auto proxy = KRObjectProxy<Browser>::create(&browser);
    proxy->call(&Browser::add, QStringLiteral("x"));
    EXPECT_EQ(proxy->call(&Browser::count), 1);
    proxy->invalidate();
    proxy->call(&Browser::add, QStringLiteral("y"));
    // With the target gone from the proxy, the call gives the empty value of its return type, 0
    // for int, though the browser still holds one name.
    EXPECT_EQ(proxy->call(&Browser::count), 0);
    EXPECT_EQ(browser.names, QStringList({"x"}));
}

TEST(KRObjectProxy, ARetainedTargetLivesUntilInvalidate)
{
    // The base class lets an owning pointer be made from the raw one passed to create.
    struct Storage : std::enable_shared_from_this<Storage>
    {
        int value() const { return 42; }
    };
    auto storage = std::make_shared<Storage>();
    std::weak_ptr<Storage> weak = storage;
    auto proxy = KRObjectProxy<Storage>::create(storage.get());
    proxy->retainTarget();
    EXPECT_TRUE(proxy->isTargetRetained());
    // Drops the test's own reference, so the one held by the proxy is what keeps the object alive.
    storage.reset();
    EXPECT_FALSE(weak.expired());
    EXPECT_EQ(proxy->call(&Storage::value), 42);
    proxy->invalidate();
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(proxy->isTargetRetained());
}
