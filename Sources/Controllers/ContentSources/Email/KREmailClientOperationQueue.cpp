/*
 * Feeds queued calls to the mail engine one at a time and brackets each with a start and a
 * completion notice to the delegate. Operations wait in a priority-sorted object queue, which
 * hands them to objectQueueHasObject on a run loop the queue is scheduled in. The mutex guards the
 * current operation and the list of served loops, which outlives the temporary withdrawal from
 * those loops during a call. Nothing runs until scheduleInRunLoop has been given a loop.
 */
#include "KREmailClientOperationQueue.h"

#include "KRErrorEmailClientError.h"

KREmailClientOperationQueue::KREmailClientOperationQueue(KREmailClientProviderPtr provider)
    : m_provider(std::move(provider))
{
    m_objectQueue = KRThreadObjectQueue<KREmailClientOperationPtr>::threadObjectQueueWithTarget(this,
        &KREmailClientOperationQueue::objectQueueHasObject,
        std::make_shared<KRSortedObjectsQueue<KREmailClientOperationPtr>>());
}

KREmailClientOperationQueue::~KREmailClientOperationQueue()
{
    invalidate();
}

void KREmailClientOperationQueue::addOperation(const KREmailClientOperationPtr &operation)
{
    m_objectQueue->addObject(operation);
}

void KREmailClientOperationQueue::removeOperation(const KREmailClientOperationPtr &operation)
{
    if (operation)
        m_objectQueue->removeObject(operation);
}

void KREmailClientOperationQueue::removeAllOperations()
{
    setCurrentOperation(nullptr);
    m_objectQueue->removeAllObjects();
}

QList<KREmailClientOperationPtr> KREmailClientOperationQueue::pendingOperations() const
{
    return m_objectQueue->objects();
}

QList<KREmailClientOperationPtr> KREmailClientOperationQueue::operations() const
{
    std::lock_guard lock(m_mutex);
    QList<KREmailClientOperationPtr> all = pendingOperations();
    // The running operation is no longer among the pending ones, so it is added here: pending
    // priorities 1 and 5 give 1, 5, then the running one.
    if (m_currentOperation)
        all.append(m_currentOperation);
    return all;
}

KREmailClientOperationPtr KREmailClientOperationQueue::operationWithID(const QString &ID) const
{
    // operations() and pendingOperations() are called with this lock held, and operations() locks
    // again, so the mutex has to be recursive.
    std::lock_guard lock(m_mutex);
    for (const KREmailClientOperationPtr &operation : operations()) {
        if (operation->ID() == ID)
            return operation;
    }
    return nullptr;
}

KREmailClientOperationPtr KREmailClientOperationQueue::currentOperation() const
{
    std::lock_guard lock(m_mutex);
    return m_currentOperation;
}

void KREmailClientOperationQueue::setCurrentOperation(const KREmailClientOperationPtr &operation)
{
    std::lock_guard lock(m_mutex);
    m_currentOperation = operation;
}

void KREmailClientOperationQueue::scheduleInRunLoop(platform::RunLoop *runLoop)
{
    if (!runLoop)
        return;
    {
        std::lock_guard lock(m_mutex);
        // Each loop is listed once, so the pass after an operation puts the queue back into it
        // once.
        if (!m_runLoops.contains(runLoop))
            m_runLoops.append(runLoop);
    }
    m_objectQueue->scheduleInRunLoop(runLoop);
}

void KREmailClientOperationQueue::removeFromRunLoop(platform::RunLoop *runLoop)
{
    {
        std::lock_guard lock(m_mutex);
        // Dropping the loop from the list also keeps a running operation from rejoining it when it
        // ends.
        m_runLoops.removeAll(runLoop);
    }
    m_objectQueue->removeFromRunLoop(runLoop);
}

void KREmailClientOperationQueue::invalidate()
{
    m_objectQueue->invalidate();
    std::lock_guard lock(m_mutex);
    // With the list empty, an operation still running at this point finds no loop to return to.
    m_runLoops.clear();
}

void KREmailClientOperationQueue::objectQueueHasObject(
    KRThreadObjectQueue<KREmailClientOperationPtr> *queue, const KREmailClientOperationPtr &operation)
{
    (void)queue;
    QList<platform::RunLoop *> loops;
    {
        std::lock_guard lock(m_mutex);
        // A copy is enough for leaving the loops; m_runLoops itself stays filled, as it decides
        // where the queue returns afterwards.
        loops = m_runLoops;
    }
    for (platform::RunLoop *loop : loops)
        m_objectQueue->removeFromRunLoop(loop);

    notifyDelegateWillStartOperation(operation);
    setCurrentOperation(operation);
    // Without an engine or invocation the call is skipped, yet the delegate still gets both
    // notices.
    if (m_provider && operation->invocation()) {
        // Nothing thrown may end the worker thread (and with it the process): it is the operation's failure.
        try {
            operation->invocation()->invokeWithTarget(*m_provider);
        } catch (...) {
            if (KREmailClientProviderDelegate *delegate = m_provider->delegate())
                delegate->emailClientProviderDidFailWithError(
                    m_provider.get(), EmailClientError::unknownEmailClientError());
        }
    }
    // Reached after a caught exception too, and before the completion notice, so the mark no
    // longer names the finished operation there.
    setCurrentOperation(nullptr);
    notifyDelegateDidCompleteOperation(operation);

    // Back in the loops it still serves; the pass that called this takes the next operation.
    std::lock_guard lock(m_mutex);
    for (platform::RunLoop *loop : std::as_const(m_runLoops))
        m_objectQueue->scheduleInRunLoop(loop);
}

void KREmailClientOperationQueue::notifyDelegateWillStartOperation(const KREmailClientOperationPtr &operation)
{
    // One atomic load serves both the null test and the call, so a concurrent setDelegate(nullptr)
    // cannot slip between them.
    if (KREmailClientOperationQueueDelegate *target = m_delegate.load())
        target->emailClientOperationQueueWillStartOperation(this, operation);
}

void KREmailClientOperationQueue::notifyDelegateDidCompleteOperation(const KREmailClientOperationPtr &operation)
{
    if (KREmailClientOperationQueueDelegate *target = m_delegate.load())
        target->emailClientOperationQueueDidCompleteOperation(this, operation);
}
