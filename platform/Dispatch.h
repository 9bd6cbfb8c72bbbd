#pragma once

#include <deque>
#include <functional>
#include <mutex>

class QThreadPool;

namespace platform {

// The shared concurrent background queue, and a background-priority one beside it.
namespace Dispatch {

void async(std::function<void()> work);
// Long work nobody waits for (reading ahead, filling caches) goes to the background-priority
// queue: its threads are its own, so it never keeps the shared queue's work from starting, and
// they run at a lower priority (this much nicer than the thread that made them).
void asyncBackground(std::function<void()> work);
constexpr int BackgroundNiceness = 10;
// Waits until the shared queue has run everything queued so far (for shutdown and tests).
void waitForGlobalQueue();
// Whether either queue runs work now, and a wait of at most `milliseconds` for both to end (for
// shutdown, where the main thread keeps turning in between).
bool isRunningWork();
void waitForQueues(int milliseconds);
// The queue's threads. Not Qt's global pool: the main thread's painting hands image scaling to
// that pool and waits for it, while work here may wait for the main thread.
QThreadPool *threadPool();

// Work run one piece after the other, in the order given, on the shared queue's threads (so that
// the shutdown's wait for the queues covers it). Must outlive the work given to it.
class SerialQueue
{
public:
    void async(std::function<void()> work);

private:
    void drain();

    std::mutex m_mutex;
    std::deque<std::function<void()>> m_waiting;
    bool m_draining = false;
};

} // namespace Dispatch
} // namespace platform
