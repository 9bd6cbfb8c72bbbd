#pragma once

#include "platform/RunLoop.h"

#include "TestSupport.h"

namespace testsupport {

// Runs the main run loop until everything queued on it so far has run, and then what that
// queued in turn, for the given number of rounds.
inline bool flushMainQueue(int rounds = 3)
{
    for (int i = 0; i < rounds; ++i) {
        bool reached = false;
        platform::RunLoop::main()->perform([&reached] { reached = true; });
        if (!waitUntil([&reached] { return reached; }))
            return false;
    }
    return true;
}

} // namespace testsupport
