#include "GBPrintJobQueueBinding.h"

#include "KRPrintJobQueue.h"

#include <mutex>

namespace {

std::mutex queueMutex;
std::shared_ptr<GBPrintJobQueueBinding> installedQueue;

} // namespace

void GBPrintJobQueueBinding::setSharedQueue(std::shared_ptr<GBPrintJobQueueBinding> queue)
{
    std::lock_guard lock(queueMutex);
    installedQueue = std::move(queue);
}

std::shared_ptr<GBPrintJobQueueBinding> GBPrintJobQueueBinding::sharedQueue()
{
    {
        std::lock_guard lock(queueMutex);
        if (installedQueue)
            return installedQueue;
    }
    // Nothing stands in for it: the application's queue, made on first use.
    return KRPrintJobQueue::sharedQueue();
}
