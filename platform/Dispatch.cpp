#include "Dispatch.h"

#include "ThreadSanitizer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QThreadPool>

#include <algorithm>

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
    startOn(backgroundThreadPool(), std::move(work));
}

void waitForGlobalQueue()
{
    threadPool()->waitForDone();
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
