#include "Dispatch.h"

#include "ThreadSanitizer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThreadPool>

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

void async(std::function<void()> work)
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
    threadPool()->start(std::move(runnable));
}

void waitForGlobalQueue()
{
    threadPool()->waitForDone();
}

} // namespace platform::Dispatch
