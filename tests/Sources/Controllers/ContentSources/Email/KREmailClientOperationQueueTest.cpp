/*
 * Runs the queue against a scripted provider that can block inside a call, so the queue can be
 * inspected while an operation is half done. The test thread fills and empties the queue, a
 * worker's run loop serves it, and delegate callbacks go to a locked list. The order matters: wait
 * until blocked, inspect, release, then take the queue off the run loop before the worker ends.
 */
#include "KREmailClientOperationQueue.h"

#include "LoopThread.h"
#include "ScriptedEmailClientProvider.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using testsupport::EmailProviderScript;
using testsupport::ScriptedEmailClientProvider;

namespace {

// Callbacks arrive on the worker's thread while the test polls snapshot(), so both sides take the
// mutex and the reader gets a copy.
struct OperationQueueEvents : KREmailClientOperationQueueDelegate
{
    std::mutex mutex;
    QStringList events;
    void emailClientOperationQueueWillStartOperation(
        KREmailClientOperationQueue *, const KREmailClientOperationPtr &operation) override
    {
        std::lock_guard lock(mutex);
        events << QStringLiteral("start:") + operation->name();
    }
    void emailClientOperationQueueDidCompleteOperation(
        KREmailClientOperationQueue *, const KREmailClientOperationPtr &operation) override
    {
        std::lock_guard lock(mutex);
        events << QStringLiteral("done:") + operation->name();
    }
    QStringList snapshot()
    {
        std::lock_guard lock(mutex);
        return events;
    }
};

KREmailClientOperationPtr namedOperation(const QString &name, qint64 priority, void (KREmailClientProvider::*call)())
{
    // No provider is given here; the queue runs the call on the one it was built with.
    auto operation
        = std::make_shared<KREmailClientOperation>(platform::Invocation<KREmailClientProvider>::make({}, call));
    operation->setName(name);
    operation->setPriority(priority);
    return operation;
}

} // namespace

TEST(KREmailClientOperation, FreshOperationHasAnUpperCaseIDPriorityZeroAndNoName)
{
    KREmailClientOperation first(nullptr);
    KREmailClientOperation second(nullptr);
    EXPECT_EQ(first.ID().size(), 36);
    EXPECT_EQ(first.ID(), first.ID().toUpper());
    EXPECT_NE(first.ID(), second.ID());
    EXPECT_EQ(first.priority(), 0);
    EXPECT_TRUE(first.name().isNull());
}

TEST(KREmailClientOperationQueue, RunsByPriorityThenOrderAndSurvivesClearingDuringARun)
{
    auto script = std::make_shared<EmailProviderScript>();
    script->setBehaviour("verifyAccount", EmailProviderScript::Outcome::Block);
    auto provider = std::make_shared<ScriptedEmailClientProvider>(KREmailAccountBase::emailAccount(), script);
    auto queue = std::make_shared<KREmailClientOperationQueue>(provider);
    OperationQueueEvents events;
    queue->setDelegate(&events);

    // Queued before the worker serves the queue: -1 first, then two of priority 0.
    const auto low = namedOperation("low", -1, &KREmailClientProvider::fetchEmailBoxes);
    const auto first = namedOperation("first", 0, &KREmailClientProvider::verifyAccount);
    const auto second = namedOperation("second", 0, &KREmailClientProvider::disconnect);
    queue->addOperation(low);
    queue->addOperation(first);
    queue->addOperation(second);
    queue->addOperation(nullptr);
    // The next to run is at the end. A newcomer goes in front of one of equal priority, so first
    // still runs before second; the null operation leaves no entry.
    EXPECT_EQ(queue->pendingOperations(), QList<KREmailClientOperationPtr>({ low, second, first }));

    {
        testsupport::LoopThread worker;
        worker.loop()->perform([&] { queue->scheduleInRunLoop(platform::RunLoop::current()); });
        ASSERT_TRUE(script->waitUntilBlocked());
        EXPECT_EQ(queue->currentOperation(), first);
        EXPECT_EQ(queue->operationWithID(first->ID()), first);
        queue->removeOperation(first); // running: not pending, unchanged
        EXPECT_EQ(queue->currentOperation(), first);
        queue->removeOperation(low);
        // The running operation is listed too, after the pending ones.
        EXPECT_EQ(queue->operations(), QList<KREmailClientOperationPtr>({ second, first }));

        queue->removeAllOperations();
        // The running operation is forgotten at once, though its call is still blocked. It still
        // reports its end after the release, which makes two events; second never starts.
        EXPECT_FALSE(queue->currentOperation());
        EXPECT_TRUE(queue->pendingOperations().isEmpty());
        script->release();
        ASSERT_TRUE(testsupport::waitUntil([&] { return events.snapshot().size() == 2; }));
        // Waited for, so the loop has let go of the queue before the worker is destroyed at the
        // end of this block.
        worker.loop()->performAndWait([&] { queue->removeFromRunLoop(platform::RunLoop::current()); });
    }
    EXPECT_EQ(events.snapshot(), QStringList({ "start:first", "done:first" }));
    EXPECT_EQ(script->operations(), QStringList({ "verifyAccount" }));

    queue->invalidate();
    queue->addOperation(namedOperation("late", 0, &KREmailClientProvider::verifyAccount));
    EXPECT_TRUE(queue->pendingOperations().isEmpty());
}
