#pragma once

#include <QtCore/QObject>

#include <functional>

class QEventLoop;

namespace platform {

// The run loop of one thread: work queued to it runs on that thread, in order, while the
// thread turns its event loop. Every thread gets one on first use; it lives as long as its thread.
//
// How the system's run-loop vocabulary maps onto Qt, once for every subsystem:
// - One Qt event loop per thread. Anything that turns it (QCoreApplication::exec, run(), runFor(),
//   a nested QEventLoop) serves everything queued to that thread.
// - Run-loop modes collapse to one: "scheduled in a mode" is "scheduled in the loop".
// - "Perform on thread X" is perform()/performAndWait() on X's loop (performOnMainThread for the
//   main thread).
// - A signalled run-loop source is platform::RunLoopSource.
// - "Run the loop in short slices while still valid" is runWhile(condition).
// - Run-loop timers are platform::Timer / Scheduler, never QTimer directly.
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
    // Turns the loop while the condition holds, until stop(). The condition is tested before each
    // slice and after each stop; whoever makes it false calls stop() to end the loop at once,
    // otherwise the change is seen within one slice (a bound on waiting, not a timer of the system).
    void runWhile(const std::function<bool()> &condition, int sliceMilliseconds = 1000);
    // Ends the innermost run()/runFor()/runWhile() of this loop; when none is turning, the next one
    // returns at once. May be called from any thread.
    void stop();

    bool isCurrent() const;

protected:
    void customEvent(QEvent *event) override;

private:
    RunLoop();
    // One turn of a fresh event loop; true when a stop() ended it. Negative time: no limit.
    bool turn(int milliseconds);

    // Touched only on this loop's thread.
    QEventLoop *m_loop = nullptr;
    bool m_stopRequested = false;
    bool m_stopHit = false;
};

bool isMainThread();
// Queued on the main run loop, or run at once when already on the main thread and wait is set.
void performOnMainThread(std::function<void()> work, bool wait = false);

} // namespace platform
