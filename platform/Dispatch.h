#pragma once

#include <functional>

class QThreadPool;

namespace platform {

// The shared concurrent background queue, and a background-priority one beside it.
namespace Dispatch {

void async(std::function<void()> work);
// Long work nobody waits for (reading ahead, filling caches) goes to the background-priority
// queue: its threads are its own, so it never keeps the shared queue's work from starting.
void asyncBackground(std::function<void()> work);
// Waits until the shared queue has run everything queued so far (for shutdown and tests).
void waitForGlobalQueue();
// Whether either queue runs work now, and a wait of at most `milliseconds` for both to end (for
// shutdown, where the main thread keeps turning in between).
bool isRunningWork();
void waitForQueues(int milliseconds);
// The queue's threads. Not Qt's global pool: the main thread's painting hands image scaling to
// that pool and waits for it, while work here may wait for the main thread.
QThreadPool *threadPool();

} // namespace Dispatch
} // namespace platform
