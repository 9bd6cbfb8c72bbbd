#pragma once

#include "platform/Dispatch.h"

#include <QtCore/QSemaphore>
#include <QtCore/QThreadPool>

#include <memory>
#include <utility>

namespace testsupport {

// Keeps every thread of the shared background queue busy until released (at the latest when it
// goes): work queued meanwhile waits behind it, so a test sees what the caller did on its own
// thread before that work could run. Header-only.
class BackgroundQueueHold
{
public:
    BackgroundQueueHold()
        : m_threads(platform::Dispatch::threadPool()->maxThreadCount())
    {
        for (int i = 0; i < m_threads; ++i)
            platform::Dispatch::async([gate = m_gate] { gate->acquire(); });
    }
    ~BackgroundQueueHold() { release(); }
    BackgroundQueueHold(const BackgroundQueueHold &) = delete;
    BackgroundQueueHold &operator=(const BackgroundQueueHold &) = delete;

    void release()
    {
        if (!std::exchange(m_released, true))
            m_gate->release(m_threads);
    }

private:
    int m_threads;
    bool m_released = false;
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>();
};

} // namespace testsupport
