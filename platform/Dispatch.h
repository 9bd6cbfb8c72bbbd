#pragma once

#include <functional>

class QThreadPool;

namespace platform {

// The shared concurrent background queue.
namespace Dispatch {

void async(std::function<void()> work);
// Waits until the shared queue has run everything queued so far (for shutdown and tests).
void waitForGlobalQueue();
// The queue's threads. Not Qt's global pool: the main thread's painting hands image scaling to
// that pool and waits for it, while work here may wait for the main thread.
QThreadPool *threadPool();

} // namespace Dispatch
} // namespace platform
