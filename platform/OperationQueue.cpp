/*
 * Schedules operations onto a private thread pool, with the bookkeeping kept in a shared State
 * behind one mutex. Adding an operation, finishing one, a readiness change and a new limit all end
 * in pump(), which hands eligible operations to the pool. Each added operation carries two hooks
 * that lead back to the State through weak pointers, so they do nothing once the queue is gone.
 */
#include "OperationQueue.h"

#include "ThreadSanitizer.h"

#include <QtCore/QThread>
#include <QtCore/QThreadPool>

#include <condition_variable>
#include <mutex>

namespace platform {

namespace {
const char operationHandOffKey = 0;
}

struct OperationQueue::State : std::enable_shared_from_this<State>
{
    mutable std::mutex mutex;
    std::condition_variable emptied;
    // Every operation of the queue in the order added; the running ones are also in running.
    QList<std::shared_ptr<Operation>> all;
    QList<std::shared_ptr<Operation>> running;
    int maxConcurrent = DefaultMaxConcurrentOperationCount;
    QString name;
    // Owned by the queue; null once the queue is going away.
    QThreadPool *pool = nullptr;

    int limit() const
    {
        if (maxConcurrent > 0)
            return maxConcurrent;
        return std::max(1, QThread::idealThreadCount());
    }

    // Starts what the limit allows. Called with the lock held.
    void pump()
    {
        if (!pool)
            return;
        // The first eligible operation in the order added wins, so one that is not ready is passed
        // over without blocking the rest. With a limit of 2, A running, B not ready and C ready, C
        // starts. A cancelled operation counts as eligible even when not ready, because it has to
        // go through start() to finish and leave the list.
        while (running.size() < limit()) {
            auto next = std::find_if(all.begin(), all.end(), [this](const std::shared_ptr<Operation> &op) {
                return !running.contains(op) && (op->isCancelled() || op->isReady());
            });
            if (next == all.end())
                return;
            std::shared_ptr<Operation> operation = *next;
            running.append(operation);
            // The pool's thread count is only ever raised. The loop condition is what enforces a
            // lowered limit.
            pool->setMaxThreadCount(std::max(pool->maxThreadCount(), limit()));
            std::function<void()> runnable = [operation] {
                tsan::acquire(&operationHandOffKey);
                operation->start();
            };
            // Pairs with the acquire in the runnable on the same key, so it must come before the
            // pool gets the work.
            tsan::release(&operationHandOffKey);
            pool->start(std::move(runnable));
        }
    }

    void finished(const std::shared_ptr<Operation> &operation)
    {
        std::lock_guard lock(mutex);
        // The slot is freed before pump() runs, so the next waiting operation can take it at once.
        running.removeOne(operation);
        all.removeOne(operation);
        pump();
        if (all.isEmpty())
            emptied.notify_all();
    }

    void readinessChanged()
    {
        std::lock_guard lock(mutex);
        pump();
    }
};

OperationQueue::OperationQueue() : d(std::make_shared<State>())
{
    d->pool = new QThreadPool;
}

OperationQueue::~OperationQueue()
{
    QThreadPool *pool;
    QList<std::shared_ptr<Operation>> dropped;
    {
        std::lock_guard lock(d->mutex);
        pool = d->pool;
        // With the pool pointer null, pump() starts nothing more, even when a running operation
        // finishes during the wait below.
        d->pool = nullptr;
        for (const auto &operation : std::as_const(d->all)) {
            if (!d->running.contains(operation))
                dropped.append(operation);
        }
        d->all = d->running;
    }
    for (const auto &operation : std::as_const(dropped)) {
        // Clearing the hooks also lets a dropped operation be added to another queue, since
        // addOperation() takes a set finish hook as already added.
        std::lock_guard lock(operation->m_mutex);
        operation->m_queueFinished = nullptr;
        operation->m_queueReadiness = nullptr;
    }
    // Waits without the queue lock, because finishing operations need it in finished().
    pool->waitForDone();
    delete pool;
}

void OperationQueue::addOperation(std::shared_ptr<Operation> operation)
{
    if (!operation)
        return;
    {
        std::lock_guard lock(operation->m_mutex);
        if (operation->m_queueFinished || operation->m_finished || operation->m_executing)
            return;
        // The State holds the operation and the operation holds these hooks, so strong captures
        // would form a cycle.
        std::weak_ptr<State> weak = d;
        std::weak_ptr<Operation> weakOperation = operation;
        operation->m_queueFinished = [weak, weakOperation] {
            auto state = weak.lock();
            auto op = weakOperation.lock();
            if (state && op)
                state->finished(op);
        };
        operation->m_queueReadiness = [weak] {
            if (auto state = weak.lock())
                state->readinessChanged();
        };
    }
    // The operation's lock is already released here, as pump() queries operations while holding
    // the queue's. A readiness change arriving in between is not lost, since pump() asks isReady()
    // itself.
    std::lock_guard lock(d->mutex);
    d->all.append(std::move(operation));
    d->pump();
}

void OperationQueue::addOperation(std::function<void()> block)
{
    addOperation(BlockOperation::create(std::move(block)));
}

QList<std::shared_ptr<Operation>> OperationQueue::operations() const
{
    std::lock_guard lock(d->mutex);
    return d->all;
}

int OperationQueue::operationCount() const
{
    std::lock_guard lock(d->mutex);
    return static_cast<int>(d->all.size());
}

int OperationQueue::maxConcurrentOperationCount() const
{
    std::lock_guard lock(d->mutex);
    return d->maxConcurrent;
}

void OperationQueue::setMaxConcurrentOperationCount(int count)
{
    std::lock_guard lock(d->mutex);
    // Zero and negative counts are stored as -1. Lowering the limit leaves running operations
    // alone; raising it starts more right away.
    d->maxConcurrent = count > 0 ? count : DefaultMaxConcurrentOperationCount;
    d->pump();
}

QString OperationQueue::name() const
{
    std::lock_guard lock(d->mutex);
    return d->name;
}

void OperationQueue::setName(const QString &name)
{
    std::lock_guard lock(d->mutex);
    d->name = name;
}

void OperationQueue::cancelAllOperations()
{
    // Iterates over a copy, so cancel() runs without the queue lock and may call back into the
    // queue.
    for (const auto &operation : operations())
        operation->cancel();
}

void OperationQueue::waitUntilAllOperationsAreFinished()
{
    std::unique_lock lock(d->mutex);
    d->emptied.wait(lock, [this] { return d->all.isEmpty(); });
}

} // namespace platform
