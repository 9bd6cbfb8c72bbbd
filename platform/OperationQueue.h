#pragma once

#include "Operation.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

namespace platform {

// Runs operations on threads of its own, at most maxConcurrentOperationCount at once, in the order
// they were added as they become ready. Threads of the queue can turn run loops.
class OperationQueue
{
public:
    // The default limit: as many as the machine runs well at once.
    static constexpr int DefaultMaxConcurrentOperationCount = -1;

    OperationQueue();
    // Drops the operations still waiting (they never start) and waits for the running ones.
    ~OperationQueue();
    OperationQueue(const OperationQueue &) = delete;
    OperationQueue &operator=(const OperationQueue &) = delete;

    // An operation that was already added somewhere, or has finished, is ignored.
    void addOperation(std::shared_ptr<Operation> operation);
    void addOperation(std::function<void()> block);

    // The waiting and running operations, in the order added.
    QList<std::shared_ptr<Operation>> operations() const;
    int operationCount() const;

    int maxConcurrentOperationCount() const;
    void setMaxConcurrentOperationCount(int count);

    QString name() const;
    void setName(const QString &name);

    // Cancels every operation of the queue; waiting ones finish without running.
    void cancelAllOperations();
    // Blocks until the queue is empty. Never from an operation of this queue.
    void waitUntilAllOperationsAreFinished();

private:
    struct State;
    std::shared_ptr<State> d;
};

} // namespace platform
