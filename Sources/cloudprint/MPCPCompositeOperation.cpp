/*
 * Runs a list of operations in order by being the delegate of each one. After start(), main()
 * calls performOperation(), which waits out the first step's delay on a scheduler timer and starts
 * it; when that step reports its end, operationDidFinish() takes it off the queue and calls
 * performOperation() again. The composite's own delegate hears of every start and end on the way,
 * and may stop or release the composite from inside those calls.
 */
#include "MPCPCompositeOperation.h"

#include <chrono>
#include <cmath>

MPCPCompositeOperation::MPCPCompositeOperation(const QList<MPCPOperationPtr> &operations)
{
    setOperations(operations);
}

std::shared_ptr<MPCPCompositeOperation> MPCPCompositeOperation::create(
    const std::optional<QList<MPCPOperationPtr>> &operations)
{
    if (!operations)
        return nullptr;
    return std::make_shared<MPCPCompositeOperation>(*operations);
}

MPCPCompositeOperation::~MPCPCompositeOperation()
{
    cancelPendingStep();
    // A step can outlive the composite and may have another delegate by now, so only a link that
    // still points here is cut.
    for (const auto &operation : std::as_const(m_operations)) {
        if (operation->delegate() == this)
            operation->setDelegate(nullptr);
    }
}

void MPCPCompositeOperation::setOperations(const QList<MPCPOperationPtr> &operations)
{
    // Null entries are dropped here, so the rest of the class can use each step unchecked.
    QList<MPCPOperationPtr> kept;
    for (const auto &operation : operations) {
        if (operation)
            kept.append(operation);
    }
    for (const auto &old : std::as_const(m_operations)) {
        if (!kept.contains(old) && old->delegate() == this)
            old->setDelegate(nullptr);
    }
    m_operations = kept;
    for (const auto &operation : std::as_const(m_operations))
        operation->setDelegate(this);
}

QList<MPCPOperationPtr> &MPCPCompositeOperation::operationQueue()
{
    // An unset queue means the run has not begun; a set but empty one means that all steps are
    // done. The copy is what gets used up, and m_operations stays whole for the next start().
    if (!m_operationQueue)
        m_operationQueue = m_operations;
    return *m_operationQueue;
}

MPCPOperationPtr MPCPCompositeOperation::currentOperation() const
{
    const QList<MPCPOperationPtr> &queue = m_operationQueue ? *m_operationQueue : m_operations;
    return queue.isEmpty() ? nullptr : queue.first();
}

void MPCPCompositeOperation::start()
{
    cancelPendingStep();
    m_operationQueue.reset();
    MPCPOperation::start();
}

void MPCPCompositeOperation::main()
{
    performOperation();
}

void MPCPCompositeOperation::cancelPendingStep()
{
    if (m_pendingStep) {
        platform::Scheduler::current().cancel(m_pendingStep);
        m_pendingStep = 0;
    }
}

void MPCPCompositeOperation::performOperation()
{
    if (isStopped())
        return;
    QList<MPCPOperationPtr> &queue = operationQueue();
    if (queue.isEmpty()) {
        if (delegate())
            delegate()->operationDidFinish(this);
        return;
    }
    const MPCPOperationPtr step = queue.first();
    // The delay is in seconds: 2.5 gives 2500 ms, while zero, negative, infinite or NaN values
    // give 0.
    const double seconds = step->delay();
    const auto delay
        = std::chrono::milliseconds(std::isfinite(seconds) && seconds > 0 ? qint64(std::llround(seconds * 1000.0)) : 0);
    cancelPendingStep();
    const std::weak_ptr<bool> alive = aliveToken();
    const std::weak_ptr<MPCPOperation> weakStep = step;
    m_pendingStep = platform::Scheduler::current().schedule(delay, nullptr, [this, alive, weakStep] {
        if (alive.expired())
            return;
        m_pendingStep = 0;
        if (const auto due = weakStep.lock())
            due->start();
    });
}

void MPCPCompositeOperation::stop()
{
    // A step can be waiting on either of two timers: its own, which its stop() cancels, or the
    // delay timer held here, which cancelPendingStep() ends.
    if (const auto step = currentOperation())
        step->stop();
    cancelPendingStep();
    MPCPOperation::stop();
}

void MPCPCompositeOperation::setServiceManager(std::shared_ptr<GBCloudPrintServiceManager> manager)
{
    // Only the steps present now receive the client; those given to setOperations() later need
    // another call.
    MPCPOperation::setServiceManager(manager);
    for (const auto &operation : std::as_const(m_operations))
        operation->setServiceManager(manager);
}

void MPCPCompositeOperation::operationWillStart(MPCPOperation *operation)
{
    if (delegate())
        delegate()->compositeOperationWillPerformOperation(this, operation);
}

void MPCPCompositeOperation::operationDidFinish(MPCPOperation *operation)
{
    const std::weak_ptr<bool> alive = aliveToken();
    if (delegate())
        delegate()->compositeOperationDidPerformOperation(this, operation);
    if (alive.expired())
        return;
    // Told before it leaves the queue, so that the delegate can end a repetition.
    if (!operation->isRepeats()) {
        // Only the front entry goes when it is the one that ended, so a step listed twice, as in
        // A, A, B, runs twice. A repeating step is not removed, and performOperation() waits out
        // its delay again.
        QList<MPCPOperationPtr> &queue = operationQueue();
        if (!queue.isEmpty() && queue.first().get() == operation)
            queue.removeFirst();
        else
            queue.removeIf([operation](const MPCPOperationPtr &queued) { return queued.get() == operation; });
    }
    performOperation();
}

void MPCPCompositeOperation::operationDidFailWithError(MPCPOperation *, const platform::ErrorPtr &error)
{
    if (delegate())
        delegate()->operationDidFailWithError(this, error);
}

void MPCPCompositeOperation::operationDidSendBytes(MPCPOperation *operation, quint64 count)
{
    // The upload step itself is passed on, not this composite, so even through nested composites
    // the owner learns which step sent the bytes.
    if (delegate())
        delegate()->operationDidSendBytes(operation, count);
}

void MPCPCompositeOperation::compositeOperationWillPerformOperation(
    MPCPCompositeOperation *composite, MPCPOperation *operation)
{
    if (delegate())
        delegate()->compositeOperationWillPerformOperation(composite, operation);
}

void MPCPCompositeOperation::compositeOperationDidPerformOperation(
    MPCPCompositeOperation *composite, MPCPOperation *operation)
{
    if (delegate())
        delegate()->compositeOperationDidPerformOperation(composite, operation);
}
