#pragma once

#include "platform/Operation.h"

#include <QtCore/QList>

#include <memory>

// Runs operations newest first, at most maxConcurrentOperationCount at once, on the shared
// background queue. Lives on the main thread: every call and every change of its lists happens
// there. While an operation runs, the stack is kept alive by it.
class KROperationStack : public std::enable_shared_from_this<KROperationStack>
{
    struct Passkey
    {
    };

public:
    using OperationPtr = std::shared_ptr<platform::Operation>;

    static std::shared_ptr<KROperationStack> create();
    explicit KROperationStack(Passkey) {}

    // An operation already waiting moves to the front (newest place). Replaces the operation's
    // completion block when it is started.
    void addOperation(OperationPtr operation);
    // Cancels the running operations and forgets every operation; waiting ones are neither
    // cancelled nor started.
    void cancelAllOperations();
    // Waiting and running operations, newest first.
    QList<OperationPtr> operations() const { return m_mutableOperations; }
    void processNextOperation();

    qsizetype maxConcurrentOperationCount() const { return m_maxConcurrentOperationCount; }
    // Starts nothing by itself; the next addition or completion does.
    void setMaxConcurrentOperationCount(qsizetype count) { m_maxConcurrentOperationCount = count; }

    const QList<OperationPtr> &activeOperations() const { return m_activeOperations; }
    const QList<OperationPtr> &mutableOperations() const { return m_mutableOperations; }

private:
    void operationCompleted(const platform::Operation *operation);

    QList<OperationPtr> m_activeOperations;
    QList<OperationPtr> m_mutableOperations;
    qsizetype m_maxConcurrentOperationCount = 1;
};
