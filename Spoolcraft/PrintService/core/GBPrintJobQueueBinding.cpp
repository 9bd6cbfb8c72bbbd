#include "GBPrintJobQueueBinding.h"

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
    std::lock_guard lock(queueMutex);
    return installedQueue;
}
