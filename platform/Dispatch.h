#pragma once

#include <functional>

namespace platform {

// The shared concurrent background queue.
namespace Dispatch {

void async(std::function<void()> work);
// Waits until the shared queue has run everything queued so far (for shutdown and tests).
void waitForGlobalQueue();

} // namespace Dispatch
} // namespace platform
