#pragma once

#include <QtCore/QList>

#include <functional>
#include <memory>

namespace platform {

class RunLoop;

// A source that is signalled by hand from any thread and performed on one of the run loops it is
// scheduled in. Signals coalesce: however often it is signalled before it runs, it runs once.
// A source signalled before it is scheduled runs as soon as it is scheduled and the loop turns.
class RunLoopSource
{
public:
    explicit RunLoopSource(std::function<void()> perform);
    // Invalidates the source.
    ~RunLoopSource();
    RunLoopSource(const RunLoopSource &) = delete;
    RunLoopSource &operator=(const RunLoopSource &) = delete;

    // Adding a loop twice keeps one entry. A loop must outlive its scheduling: unschedule (or
    // invalidate) before the loop's thread ends.
    void schedule(RunLoop *loop);
    void unschedule(RunLoop *loop);
    QList<RunLoop *> runLoops() const;

    // Marks the source signalled and wakes every loop it is scheduled in.
    void signal();
    bool isSignalled() const;

    // Leaves every loop; the source never runs again (a pass already running completes).
    void invalidate();
    bool isValid() const;

private:
    struct State;
    std::shared_ptr<State> d;
};

} // namespace platform
