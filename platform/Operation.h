#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace platform {

class OperationQueue;

// A unit of work that runs once: start() runs main() on the calling thread unless the operation was
// cancelled first, then the operation is finished and its completion block runs (on the thread it
// finished on). An asynchronous operation returns from main() with its work still going and calls
// finish() when it ends.
class Operation : public std::enable_shared_from_this<Operation>
{
public:
    Operation();
    virtual ~Operation();
    Operation(const Operation &) = delete;
    Operation &operator=(const Operation &) = delete;

    void start();
    virtual void main() {}
    // Marks the operation cancelled; main() checks isCancelled() to stop early.
    virtual void cancel();

    bool isCancelled() const;
    bool isExecuting() const;
    bool isFinished() const;
    // Ready by default; an operation that waits for something overrides this and calls
    // readinessChanged() when it becomes ready.
    virtual bool isReady() const { return true; }
    virtual bool isAsynchronous() const { return false; }

    // Replaces any earlier block; runs once, after the operation has finished.
    void setCompletionBlock(std::function<void()> block);
    std::function<void()> completionBlock() const;

    // Blocks until the operation has finished and its completion block has run. Never on the thread
    // that has to finish it.
    void waitUntilFinished();

protected:
    // Ends an asynchronous operation (an ordinary one ends when main() returns).
    void finish();
    void readinessChanged();

private:
    friend class OperationQueue;

    mutable std::mutex m_mutex;
    std::condition_variable m_finishedCondition;
    bool m_cancelled = false;
    bool m_executing = false;
    bool m_finished = false;
    bool m_completed = false;
    std::function<void()> m_completionBlock;
    // Set by the queue that holds the operation.
    std::function<void()> m_queueReadiness;
    std::function<void()> m_queueFinished;
};

// An operation that runs a function.
class BlockOperation : public Operation
{
public:
    explicit BlockOperation(std::function<void()> block) : m_block(std::move(block)) {}
    static std::shared_ptr<BlockOperation> create(std::function<void()> block)
    {
        return std::make_shared<BlockOperation>(std::move(block));
    }
    void main() override
    {
        if (m_block)
            m_block();
    }

private:
    std::function<void()> m_block;
};

} // namespace platform
