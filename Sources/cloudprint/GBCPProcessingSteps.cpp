/*
 * Looks after the one operation a job runs and the one finish it may have waiting. A new operation
 * or a new finish displaces the earlier one, and the destructor ends both, so neither can call
 * into a job that is gone.
 */
#include "GBCPProcessingSteps.h"

#include "GBCloudPrintAction.h"

GBCPProcessingSteps::~GBCPProcessingSteps()
{
    cancelFinish();
    if (m_operation) {
        m_operation->setDelegate(nullptr);
        m_operation->stop();
    }
}

void GBCPProcessingSteps::setOperation(const MPCPOperationPtr &operation)
{
    if (m_operation == operation)
        return;
    MPCPOperationPtr old = std::move(m_operation);
    m_operation = operation;
    if (old) {
        // The job is taken off before stop, so whatever the old operation reports while stopping
        // no longer reaches it. An operation that has been given another delegate keeps that one.
        if (old->delegate() == m_job)
            old->setDelegate(nullptr);
        old->stop();
        releaseLater(std::move(old));
    }
    if (m_operation)
        m_operation->setDelegate(m_job);
}

void GBCPProcessingSteps::scheduleFinish(double delaySeconds, std::function<void()> finish)
{
    cancelFinish();
    // The cast drops fractions of a millisecond: 0.0015 s becomes 1 ms.
    m_pendingFinish = platform::Scheduler::current().schedule(
        std::chrono::milliseconds(qint64(delaySeconds * 1000.0)), nullptr, [this, finish = std::move(finish)] {
            // Cleared before the call, so that a finish which schedules the next one does not
            // cancel the timer now firing.
            m_pendingFinish = 0;
            finish();
        });
}

void GBCPProcessingSteps::cancelFinish()
{
    if (m_pendingFinish) {
        platform::Scheduler::current().cancel(m_pendingFinish);
        m_pendingFinish = 0;
    }
}

MPCPOperationPtr GBCPProcessingSteps::named(MPCPOperationPtr operation, const QString &step)
{
    operation->setName(step);
    return operation;
}

MPCPOperationPtr GBCPProcessingSteps::cancelChain(
    const std::shared_ptr<GBCloudPrintAction> &cancel, const QString &step)
{
    auto action = named(std::make_shared<MPCPActionOperation>(cancel), step);
    // The chain carries the step's name as well as its action, because isRunning compares the name
    // of the outer operation.
    return named(std::make_shared<MPCPCompositeOperation>(QList<MPCPOperationPtr> { action }), step);
}
