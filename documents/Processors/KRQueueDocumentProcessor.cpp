/*
 * Makes the queue only when the first operation needs it, notes which run added the run operation,
 * and cancels the queue's operations when the run is cancelled or the processor is destroyed.
 */
#include "documents/Processors/KRQueueDocumentProcessor.h"

KRQueueDocumentProcessor::~KRQueueDocumentProcessor()
{
    if (m_queue)
        m_queue->cancelAllOperations();
}

platform::OperationQueue &KRQueueDocumentProcessor::queue()
{
    if (!m_queue)
        m_queue = std::make_unique<platform::OperationQueue>();
    return *m_queue;
}

void KRQueueDocumentProcessor::addOperation(const std::shared_ptr<platform::Operation> &operation)
{
    if (operation)
        queue().addOperation(operation);
}

void KRQueueDocumentProcessor::addRunOperation(const std::shared_ptr<platform::Operation> &operation)
{
    m_runOperation = operation;
    // Noted beside the weak pointer, which alone could still match an operation left over from an
    // earlier run.
    m_runOperationRun = currentRun();
    addOperation(operation);
}

bool KRQueueDocumentProcessor::isRunOperation(const platform::Operation *operation) const
{
    return operation && isStarted() && m_runOperationRun == currentRun() && m_runOperation.lock().get() == operation;
}

void KRQueueDocumentProcessor::cancelDocumentProcessing()
{
    if (!isStarted())
        return;
    // Tests m_queue rather than calling queue(), which would make one just to cancel nothing.
    if (m_queue)
        m_queue->cancelAllOperations();
    KRDocumentProcessorBase::cancelDocumentProcessing();
}
