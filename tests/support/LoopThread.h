#pragma once

#include "platform/RunLoop.h"

#include <QtCore/QSemaphore>
#include <QtCore/QThread>

#include <memory>

namespace testsupport {

// A thread of our own that turns its run loop until the object goes away.
class LoopThread
{
public:
    LoopThread()
    {
        QSemaphore ready;
        m_thread.reset(QThread::create([this, &ready] {
            m_loop = platform::RunLoop::current();
            ready.release();
            m_loop->run();
        }));
        m_thread->start();
        ready.acquire();
    }

    ~LoopThread()
    {
        m_loop->stop();
        m_thread->wait();
    }

    LoopThread(const LoopThread &) = delete;
    LoopThread &operator=(const LoopThread &) = delete;

    platform::RunLoop *loop() const { return m_loop; }
    QThread *thread() const { return m_thread.get(); }

private:
    std::unique_ptr<QThread> m_thread;
    platform::RunLoop *m_loop = nullptr;
};

} // namespace testsupport
