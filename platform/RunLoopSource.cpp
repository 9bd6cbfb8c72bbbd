/*
 * Wakes run loops from any thread and runs the work at most once for each pending signal.
 * Scheduling and signalling post a small closure to the loops; on a loop's own thread the closure
 * checks the shared state again and either takes the signal or does nothing. The state is held by
 * shared pointer, so closures still queued when the source is destroyed find it alive, but
 * invalid.
 */
#include "RunLoopSource.h"

#include "RunLoop.h"

#include <mutex>

namespace platform {

struct RunLoopSource::State
{
    mutable std::mutex mutex;
    std::function<void()> perform;
    QList<RunLoop *> loops;
    bool valid = true;
    bool signalled = false;

    static void post(const std::shared_ptr<State> &state, RunLoop *loop)
    {
        // This queues even on the loop's own thread, so callers may hold the mutex that fire()
        // takes.
        loop->perform([state, loop] { fire(state, loop); });
    }

    // Runs on the loop's thread. Of several woken loops the first one takes the signal.
    static void fire(const std::shared_ptr<State> &state, RunLoop *loop)
    {
        std::function<void()> work;
        {
            std::lock_guard lock(state->mutex);
            if (!state->valid || !state->signalled || !state->loops.contains(loop))
                return;
            // Cleared before the work runs, so a signal given by the work itself causes another
            // run.
            state->signalled = false;
            work = state->perform;
        }
        if (work)
            work();
    }
};

RunLoopSource::RunLoopSource(std::function<void()> perform) : d(std::make_shared<State>())
{
    d->perform = std::move(perform);
}

RunLoopSource::~RunLoopSource()
{
    invalidate();
}

void RunLoopSource::schedule(RunLoop *loop)
{
    if (!loop)
        return;
    std::lock_guard lock(d->mutex);
    if (!d->valid || d->loops.contains(loop))
        return;
    d->loops.append(loop);
    if (d->signalled)
        State::post(d, loop);
}

void RunLoopSource::unschedule(RunLoop *loop)
{
    std::lock_guard lock(d->mutex);
    // Closures already posted stay queued; fire() finds the loop gone and leaves the signal set
    // for another loop.
    d->loops.removeAll(loop);
}

QList<RunLoop *> RunLoopSource::runLoops() const
{
    std::lock_guard lock(d->mutex);
    return d->loops;
}

void RunLoopSource::signal()
{
    std::lock_guard lock(d->mutex);
    if (!d->valid)
        return;
    d->signalled = true;
    for (RunLoop *loop : std::as_const(d->loops))
        State::post(d, loop);
}

bool RunLoopSource::isSignalled() const
{
    std::lock_guard lock(d->mutex);
    return d->signalled;
}

void RunLoopSource::invalidate()
{
    std::function<void()> perform;
    {
        std::lock_guard lock(d->mutex);
        d->valid = false;
        d->signalled = false;
        d->loops.clear();
        // Whatever the work holds is released outside the lock.
        perform = std::move(d->perform);
        d->perform = nullptr;
    }
}

bool RunLoopSource::isValid() const
{
    std::lock_guard lock(d->mutex);
    return d->valid;
}

} // namespace platform
