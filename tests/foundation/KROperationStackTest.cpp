#include "foundation/KROperationStack.h"

#include "platform/Dispatch.h"
#include "platform/RunLoop.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>
#include <QtCore/QThreadPool>

#include <atomic>
#include <mutex>

namespace {

// Started by the stack on the background queue; finished by the test, on a thread of its own.
class GatedOperation : public platform::Operation
{
public:
    GatedOperation(QString name, QStringList *started, std::mutex *mutex) : m_name(std::move(name)), m_started(started), m_mutex(mutex) {}
    bool isAsynchronous() const override { return true; }
    void main() override
    {
        std::lock_guard lock(*m_mutex);
        *m_started << m_name;
    }
    // Finishes on the background queue; the stack's completion handler then waits for the main
    // thread, so the test turns the main loop to let it through.
    void complete()
    {
        auto self = std::static_pointer_cast<GatedOperation>(shared_from_this());
        platform::Dispatch::async([self] { self->finish(); });
    }

private:
    QString m_name;
    QStringList *m_started;
    std::mutex *m_mutex;
};

class KROperationStackTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        stack->cancelAllOperations();
        for (auto &op : made)
            if (op->isExecuting())
                op->complete();
        // Completion handlers wait for this thread: turn its loop until the background queue is idle.
        EXPECT_TRUE(testsupport::waitUntil([&] {
            return std::none_of(made.begin(), made.end(), [](const auto &op) { return op->isExecuting(); })
                && platform::Dispatch::threadPool()->activeThreadCount() == 0;
        }));
    }

    std::shared_ptr<GatedOperation> operation(const QString &name)
    {
        made << std::make_shared<GatedOperation>(name, &started, &mutex);
        return made.last();
    }

    QStringList startedNow()
    {
        std::lock_guard lock(mutex);
        return started;
    }

    // Waits until the stack has handed out the expected operations and they have begun. Operations
    // started together begin in any order, so only the set is compared.
    bool startedAre(QStringList expected)
    {
        expected.sort();
        return testsupport::waitUntil([&] {
            QStringList now = startedNow();
            now.sort();
            return now == expected;
        });
    }

    void completeAndWait(const std::shared_ptr<GatedOperation> &op)
    {
        op->complete();
        // The completion reaches the stack through this (main) thread's loop.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !stack->operations().contains(op); }));
    }

    std::shared_ptr<KROperationStack> stack = KROperationStack::create();
    QList<std::shared_ptr<GatedOperation>> made;
    QStringList started;
    std::mutex mutex;
};

} // namespace

TEST_F(KROperationStackTest, WithLimitOneTheNewestWaitingRunsNextAndReAddingMovesToTheFront)
{
    EXPECT_EQ(stack->maxConcurrentOperationCount(), 1);
    auto a = operation("a"), b = operation("b"), c = operation("c"), d = operation("d");
    stack->addOperation(a);
    stack->addOperation(b);
    stack->addOperation(c);
    stack->addOperation(nullptr);
    ASSERT_TRUE(startedAre({"a"}));
    EXPECT_EQ(stack->operations(), (QList<KROperationStack::OperationPtr>{c, b, a}));

    completeAndWait(a);
    ASSERT_TRUE(startedAre({"a", "c"}));
    stack->addOperation(d);
    stack->addOperation(b); // waiting: moves in front of d
    completeAndWait(c);
    ASSERT_TRUE(startedAre({"a", "c", "b"}));
    completeAndWait(b);
    ASSERT_TRUE(startedAre({"a", "c", "b", "d"}));
    completeAndWait(d);
    EXPECT_TRUE(stack->operations().isEmpty());
    EXPECT_TRUE(stack->activeOperations().isEmpty());
}

TEST_F(KROperationStackTest, WithLimitFiveTheLastAddedOvertakeAndCancelledWaitersNeverStart)
{
    stack->setMaxConcurrentOperationCount(5);
    QList<std::shared_ptr<GatedOperation>> ops;
    for (int i = 1; i <= 8; ++i)
        ops << operation(QString::number(i));
    ops[5]->cancel(); // "6" is cancelled while it waits
    for (auto &op : ops)
        stack->addOperation(op);
    ASSERT_TRUE(startedAre({"1", "2", "3", "4", "5"}));
    EXPECT_EQ(stack->activeOperations().size(), 5);

    completeAndWait(ops[2]);
    ASSERT_TRUE(startedAre({"1", "2", "3", "4", "5", "8"}));
    completeAndWait(ops[0]);
    ASSERT_TRUE(startedAre({"1", "2", "3", "4", "5", "8", "7"}));
    completeAndWait(ops[1]);
    // Only the cancelled one is left waiting; it stays listed and is never started.
    std::atomic<bool> stillOne = false;
    EXPECT_TRUE(testsupport::waitUntil([&] { return stack->activeOperations().size() == 4; }));
    stillOne = stack->operations().contains(ops[5]);
    EXPECT_TRUE(stillOne);
    EXPECT_EQ(startedNow().size(), 7);
}

TEST_F(KROperationStackTest, CancelAllCancelsOnlyTheRunningAndForgetsTheWaiting)
{
    auto running = operation("running"), waiting = operation("waiting");
    stack->addOperation(running);
    stack->addOperation(waiting);
    ASSERT_TRUE(startedAre({"running"}));
    stack->cancelAllOperations();
    EXPECT_TRUE(running->isCancelled());
    EXPECT_FALSE(waiting->isCancelled());
    EXPECT_TRUE(stack->operations().isEmpty());
    // The running one completes later and finds nothing to remove; nothing else starts.
    running->complete();
    EXPECT_TRUE(testsupport::waitUntil([&] { return running->isFinished(); }));
    platform::RunLoop::main()->runFor(0);
    EXPECT_EQ(startedNow(), QStringList({"running"}));
}
