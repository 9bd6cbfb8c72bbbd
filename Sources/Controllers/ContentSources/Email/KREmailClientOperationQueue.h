#pragma once

#include "KREmailClientOperation.h"

#include "foundation/KRThreadObjectQueue.h"

#include <atomic>

class KREmailClientOperationQueue;

// Told on the worker thread around each operation. Both calls are optional.
class KREmailClientOperationQueueDelegate
{
public:
    virtual ~KREmailClientOperationQueueDelegate() = default;
    virtual void emailClientOperationQueueWillStartOperation(
        KREmailClientOperationQueue *, const KREmailClientOperationPtr &)
    { }
    virtual void emailClientOperationQueueDidCompleteOperation(
        KREmailClientOperationQueue *, const KREmailClientOperationPtr &)
    { }
};

// The operations of one client: added from any thread, run one at a time against the engine on
// the thread whose run loop the queue is scheduled in, highest priority first (among equal
// priorities the first added).
class KREmailClientOperationQueue
{
public:
    explicit KREmailClientOperationQueue(KREmailClientProviderPtr provider);
    // Invalidates the object queue: nothing more is run.
    ~KREmailClientOperationQueue();
    KREmailClientOperationQueue(const KREmailClientOperationQueue &) = delete;
    KREmailClientOperationQueue &operator=(const KREmailClientOperationQueue &) = delete;

    void addOperation(const KREmailClientOperationPtr &operation);
    // A pending operation only; the running one is not affected.
    void removeOperation(const KREmailClientOperationPtr &operation);
    // Clears the current mark and every pending operation; a running call still runs to its end.
    void removeAllOperations();
    // Ascending priority: the next to run is last.
    QList<KREmailClientOperationPtr> pendingOperations() const;
    // The pending ones, then the current one.
    QList<KREmailClientOperationPtr> operations() const;
    KREmailClientOperationPtr operationWithID(const QString &ID) const;
    KREmailClientOperationPtr currentOperation() const;
    void setCurrentOperation(const KREmailClientOperationPtr &operation);

    void scheduleInRunLoop(platform::RunLoop *runLoop);
    void removeFromRunLoop(platform::RunLoop *runLoop);
    // Nothing more is run or added.
    void invalidate();

    const KREmailClientProviderPtr &provider() const { return m_provider; }
    const std::shared_ptr<KRThreadObjectQueue<KREmailClientOperationPtr>> &objectQueue() const { return m_objectQueue; }
    KREmailClientOperationQueueDelegate *delegate() const { return m_delegate; }
    void setDelegate(KREmailClientOperationQueueDelegate *delegate) { m_delegate = delegate; }

private:
    void objectQueueHasObject(
        KRThreadObjectQueue<KREmailClientOperationPtr> *queue, const KREmailClientOperationPtr &operation);
    void notifyDelegateWillStartOperation(const KREmailClientOperationPtr &operation);
    void notifyDelegateDidCompleteOperation(const KREmailClientOperationPtr &operation);

    const KREmailClientProviderPtr m_provider;
    std::shared_ptr<KRThreadObjectQueue<KREmailClientOperationPtr>> m_objectQueue;
    mutable std::recursive_mutex m_mutex;
    KREmailClientOperationPtr m_currentOperation;
    std::atomic<KREmailClientOperationQueueDelegate *> m_delegate = nullptr;
    // The loops the queue serves; while an operation runs it leaves them, so that an engine that
    // turns the loop while it waits never starts a second operation inside the first.
    QList<platform::RunLoop *> m_runLoops;
};
