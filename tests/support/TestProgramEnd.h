#pragma once

#include <functional>

namespace testsupport {

// Work for the end of the test program, after its tests and while its private folders still stand:
// a peer started once per program stops there, not after its folders were removed under it. The
// last added runs first.
void atTestProgramEnd(std::function<void()> work);
// Runs the work added above; the test entry calls it once.
void endTestProgram();

} // namespace testsupport
