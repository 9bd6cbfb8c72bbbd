#include "Operation.h"

namespace platform {

Operation::Operation() = default;
Operation::~Operation() = default;

void Operation::start()
{
    bool cancelled;
    {
        std::lock_guard lock(m_mutex);
        if (m_executing || m_finished)
            return;
        cancelled = m_cancelled;
        m_executing = !cancelled;
    }
    if (cancelled) {
        finish();
        return;
    }
    main();
    if (!isAsynchronous())
        finish();
}

void Operation::finish()
{
    std::function<void()> completion;
    std::function<void()> queueFinished;
    {
        std::lock_guard lock(m_mutex);
        if (m_finished)
            return;
        m_executing = false;
        m_finished = true;
        // Dropped after one use: the block often holds the operation's owner.
        completion = std::move(m_completionBlock);
        m_completionBlock = nullptr;
        queueFinished = std::move(m_queueFinished);
        m_queueFinished = nullptr;
        m_queueReadiness = nullptr;
    }
    // The completion block runs before waiters and the queue hear of the end, so that waiting
    // for an operation (or a queue) includes its completion.
    if (completion)
        completion();
    {
        std::lock_guard lock(m_mutex);
        m_completed = true;
    }
    m_finishedCondition.notify_all();
    if (queueFinished)
        queueFinished();
}

void Operation::cancel()
{
    std::function<void()> readiness;
    {
        std::lock_guard lock(m_mutex);
        if (m_cancelled || m_finished)
            return;
        m_cancelled = true;
        readiness = m_queueReadiness;
    }
    // A cancelled operation is ready to be finished by its queue.
    if (readiness)
        readiness();
}

bool Operation::isCancelled() const
{
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

bool Operation::isExecuting() const
{
    std::lock_guard lock(m_mutex);
    return m_executing;
}

bool Operation::isFinished() const
{
    std::lock_guard lock(m_mutex);
    return m_finished;
}

void Operation::setCompletionBlock(std::function<void()> block)
{
    std::lock_guard lock(m_mutex);
    m_completionBlock = std::move(block);
}

std::function<void()> Operation::completionBlock() const
{
    std::lock_guard lock(m_mutex);
    return m_completionBlock;
}

void Operation::waitUntilFinished()
{
    std::unique_lock lock(m_mutex);
    m_finishedCondition.wait(lock, [this] { return m_completed; });
}

void Operation::readinessChanged()
{
    std::function<void()> readiness;
    {
        std::lock_guard lock(m_mutex);
        readiness = m_queueReadiness;
    }
    if (readiness)
        readiness();
}

} // namespace platform
