#pragma once

#include "documents/Processors/KRDocumentProcessorBase.h"
#include "platform/Operation.h"
#include "platform/OperationQueue.h"
#include "platform/RunLoop.h"

// The base of processors whose work runs as operations on a queue of their own. The operations
// hand their end back to the main thread before the processor finishes.
class KRQueueDocumentProcessor : public KRDocumentProcessorBase
{
public:
    using KRDocumentProcessorBase::KRDocumentProcessorBase;
    ~KRQueueDocumentProcessor() override;

    // Made on first use with the default settings.
    platform::OperationQueue &queue();
    // A null operation is ignored.
    void addOperation(const std::shared_ptr<platform::Operation> &operation);
    // Cancels every operation of the queue first.
    void cancelDocumentProcessing() override;

protected:
    // Adds the operation that does this run's work; its end is checked with isRunOperation.
    void addRunOperation(const std::shared_ptr<platform::Operation> &operation);
    // Whether the operation is the one the run under way added: the operation of a cancelled
    // earlier run, ending after a restart, is not, even when the restart added none.
    bool isRunOperation(const platform::Operation *operation) const;

    // Ends a run that failed before its operation started: the earlier run's operation no longer
    // speaks for it, and the end comes on the main thread unless a later run has started by then.
    template <class Processor, class Operation>
    static void finishRunWithoutOperation(
        const std::shared_ptr<Processor> &self, std::shared_ptr<Operation> Processor::*operation)
    {
        if (auto &running = (*self).*operation) {
            running->setDelegate(nullptr);
            running.reset();
        }
        const quint64 run = self->currentRun();
        platform::RunLoop::main()->perform([self, run] {
            if (self->currentRun() == run)
                self->finishDocumentProcessing();
        });
    }

private:
    std::unique_ptr<platform::OperationQueue> m_queue;
    std::weak_ptr<platform::Operation> m_runOperation;
    quint64 m_runOperationRun = 0;
};
