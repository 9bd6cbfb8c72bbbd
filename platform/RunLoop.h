#pragma once

#include <QtCore/QObject>

#include <functional>

class QEventLoop;

namespace platform {

// The run loop of one thread: work queued to it runs on that thread, in order, while the
// thread turns its event loop. Every thread gets one on first use.
class RunLoop : public QObject
{
    Q_OBJECT
public:
    static RunLoop *current();
    // The run loop of the application's main thread.
    static RunLoop *main();

    // Queues the work; it runs on this loop's thread, later, even when called from that thread.
    void perform(std::function<void()> work);
    // Runs the work on this loop's thread and returns when it is done; runs it at once when
    // called from that thread. The target thread must be turning its loop.
    void performAndWait(std::function<void()> work);

    // Turns the loop until stop() (for threads of our own).
    void run();
    // Turns the loop for at most the given time, or until stop(); returns at once after a stop.
    void runFor(int milliseconds);
    void stop();

    bool isCurrent() const;

private:
    RunLoop();
    QEventLoop *m_loop = nullptr;
    bool m_stopRequested = false;
};

bool isMainThread();
// Queued on the main run loop, or run at once when already on the main thread and wait is set.
void performOnMainThread(std::function<void()> work, bool wait = false);

} // namespace platform
