#include "Dispatch.h"

#include "ThreadSanitizer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QThreadPool>

#include <algorithm>

#include <sys/resource.h>

namespace platform::Dispatch {

namespace {
const char dispatchHandOffKey = 0;
}

QThreadPool *threadPool()
{
    // Lives for the whole process, as the global pool does.
    static QThreadPool *pool = new QThreadPool;
    return pool;
}

namespace {

QThreadPool *backgroundThreadPool()
{
    static QThreadPool *pool = new QThreadPool;
    return pool;
}

void startOn(QThreadPool *pool, std::function<void()> work)
{
    std::function<void()> runnable = [work = std::move(work)] {
        tsan::acquire(&dispatchHandOffKey);
        work();
        // A pool thread runs no event loop: objects the work released with deleteLater (a
        // connection's core, its timers) go now, before the thread serves other work or ends.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // Marked once the runnable is complete: the pool hands it over inside Qt.
    tsan::release(&dispatchHandOffKey);
    pool->start(std::move(runnable));
}

} // namespace

void async(std::function<void()> work)
{
    startOn(threadPool(), std::move(work));
}

void asyncBackground(std::function<void()> work)
{
    startOn(backgroundThreadPool(), [work = std::move(work)] {
        // The pool's threads yield the processor to the rest of the program, the interface first.
        static thread_local const bool lowered
            = ::setpriority(PRIO_PROCESS, 0, std::min(19, ::getpriority(PRIO_PROCESS, 0) + BackgroundNiceness)) == 0;
        (void)lowered;
        work();
    });
}

void waitForGlobalQueue()
{
    threadPool()->waitForDone();
}

void SerialQueue::async(std::function<void()> work)
{
    {
        std::lock_guard lock(m_mutex);
        m_waiting.push_back(std::move(work));
        if (m_draining)
            return;
        m_draining = true;
    }
    Dispatch::async([this] { drain(); });
}

void SerialQueue::drain()
{
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(m_mutex);
            if (m_waiting.empty()) {
                m_draining = false;
                return;
            }
            work = std::move(m_waiting.front());
            m_waiting.pop_front();
        }
        work();
    }
}

bool isRunningWork()
{
    return threadPool()->activeThreadCount() > 0 || backgroundThreadPool()->activeThreadCount() > 0;
}

void waitForQueues(int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    threadPool()->waitForDone(milliseconds);
    backgroundThreadPool()->waitForDone(int(std::max<qint64>(0, deadline.remainingTime())));
}

} // namespace platform::Dispatch
