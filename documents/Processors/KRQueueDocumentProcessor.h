#pragma once

#include "documents/Processors/KRDocumentProcessorBase.h"
#include "platform/Operation.h"
#include "platform/OperationQueue.h"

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

private:
    std::unique_ptr<platform::OperationQueue> m_queue;
};
