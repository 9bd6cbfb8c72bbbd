#pragma once

#include "platform/RunLoop.h"

#include <QtCore/QThread>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace testsupport {

// A thread of our own that turns its run loop until the object goes away. A plain std::thread, so
// that ThreadSanitizer sees its start and its join.
class LoopThread
{
public:
    LoopThread()
    {
        m_thread = std::thread([this] {
            {
                std::lock_guard lock(m_mutex);
                m_loop = platform::RunLoop::current();
                m_qthread = QThread::currentThread();
            }
            m_ready.notify_all();
            m_loop->run();
        });
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [this] { return m_loop != nullptr; });
    }

    ~LoopThread()
    {
        m_loop->stop();
        m_thread.join();
    }

    LoopThread(const LoopThread &) = delete;
    LoopThread &operator=(const LoopThread &) = delete;

    platform::RunLoop *loop() const { return m_loop; }
    QThread *thread() const { return m_qthread; }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    platform::RunLoop *m_loop = nullptr;
    QThread *m_qthread = nullptr;
    std::thread m_thread;
};

} // namespace testsupport
