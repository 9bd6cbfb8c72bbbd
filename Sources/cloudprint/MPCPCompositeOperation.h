#pragma once

#include "MPCPOperation.h"

#include <QtCore/QList>

#include <optional>

// A chain of operations run one after the other: each waits out its delay and starts one turn
// later; a step that repeats runs again until its repeats flag is cleared. Its own end comes when
// the queue is empty; the first failure of any step, also of a nested composite, is reported as a
// failure of the composite and stops the chain where it is.
class MPCPCompositeOperation : public MPCPOperation, public MPCPOperationDelegate
{
public:
    explicit MPCPCompositeOperation(const QList<MPCPOperationPtr> &operations = {});
    // None for no list.
    static std::shared_ptr<MPCPCompositeOperation> create(const std::optional<QList<MPCPOperationPtr>> &operations);
    // The steps hear nothing from a composite that is gone, nor it from them.
    ~MPCPCompositeOperation() override;

    const QList<MPCPOperationPtr> &operations() const { return m_operations; }
    // Becomes the delegate of the new steps and leaves the ones replaced.
    void setOperations(const QList<MPCPOperationPtr> &operations);
    // The step running or waiting to run; null when none.
    MPCPOperationPtr currentOperation() const;

    // A restart runs every step from the first.
    void start() override;
    void stop() override;
    void setServiceManager(std::shared_ptr<GBCloudPrintServiceManager> manager) override;

    void operationWillStart(MPCPOperation *operation) override;
    void operationDidFinish(MPCPOperation *operation) override;
    void operationDidFailWithError(MPCPOperation *operation, const platform::ErrorPtr &error) override;
    void operationDidSendBytes(MPCPOperation *operation, quint64 count) override;
    void compositeOperationWillPerformOperation(MPCPCompositeOperation *composite, MPCPOperation *operation) override;
    void compositeOperationDidPerformOperation(MPCPCompositeOperation *composite, MPCPOperation *operation) override;

protected:
    void main() override;
    void performOperation();
    QList<MPCPOperationPtr> &operationQueue();

private:
    void cancelPendingStep();

    QList<MPCPOperationPtr> m_operations;
    std::optional<QList<MPCPOperationPtr>> m_operationQueue;
    platform::Scheduler::TimerId m_pendingStep = 0;
};
