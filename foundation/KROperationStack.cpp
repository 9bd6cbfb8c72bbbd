#include "KROperationStack.h"

#include "platform/Dispatch.h"
#include "platform/RunLoop.h"

#include <QtCore/QThreadPool>

std::shared_ptr<KROperationStack> KROperationStack::create()
{
    return std::make_shared<KROperationStack>(Passkey{});
}

void KROperationStack::addOperation(OperationPtr operation)
{
    if (!operation)
        return;
    m_mutableOperations.removeAll(operation);
    m_mutableOperations.prepend(std::move(operation));
    processNextOperation();
}

void KROperationStack::cancelAllOperations()
{
    for (const OperationPtr &operation : std::as_const(m_activeOperations))
        operation->cancel();
    m_activeOperations.clear();
    m_mutableOperations.clear();
}

void KROperationStack::processNextOperation()
{
    while (!m_mutableOperations.isEmpty() && m_activeOperations.size() < m_maxConcurrentOperationCount) {
        auto next = std::find_if(m_mutableOperations.cbegin(), m_mutableOperations.cend(), [this](const OperationPtr &op) {
            return !m_activeOperations.contains(op) && !op->isCancelled() && !op->isExecuting() && op->isReady();
        });
        if (next == m_mutableOperations.cend())
            return;
        OperationPtr operation = *next;
        // The handler runs on the thread the operation finishes on (never the main thread) and
        // returns once the main thread has taken the operation off the lists.
        std::shared_ptr<KROperationStack> self = shared_from_this();
        const platform::Operation *identity = operation.get();
        operation->setCompletionBlock([self, identity] {
            platform::performOnMainThread([self, identity] { self->operationCompleted(identity); }, true);
        });
        m_activeOperations.append(operation);
        // Operations hold their thread while they wait (a download waits for its answer): the
        // shared pool keeps a thread for each new one, however few cores the machine has, so that
        // the stack's own limit is the one that holds.
        QThreadPool *pool = platform::Dispatch::threadPool();
        pool->setMaxThreadCount(std::max(pool->maxThreadCount(), pool->activeThreadCount() + 1));
        platform::Dispatch::async([operation] { operation->start(); });
    }
}

void KROperationStack::operationCompleted(const platform::Operation *operation)
{
    const auto same = [operation](const OperationPtr &op) { return op.get() == operation; };
    m_activeOperations.removeIf(same);
    m_mutableOperations.removeIf(same);
    processNextOperation();
}
