#pragma once

#include "TestSupport.h"

#include "platform/Scheduler.h"

#include <QtCore/QElapsedTimer>

#include <chrono>
#include <functional>

namespace testsupport {

// Waits for the condition while the hand clock follows the real one, never ahead of it: a time-out
// on the clock that is still running fires no sooner than it would in the application, so a slow
// answer on a loaded machine is never taken for a missing one. Only the hang guard limits the wait.
inline bool waitMovingClockWithRealTime(platform::ManualScheduler &clock, const std::function<bool()> &condition)
{
    QElapsedTimer real;
    real.start();
    qint64 moved = 0;
    return waitUntil([&] {
        if (condition())
            return true;
        const qint64 due = real.elapsed() - moved;
        if (due > 0) {
            moved += due;
            clock.advance(std::chrono::milliseconds(due));
        }
        return condition();
    });
}

} // namespace testsupport
