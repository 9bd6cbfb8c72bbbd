#include "Dispatch.h"

#include "ThreadSanitizer.h"

#include <QtCore/QThreadPool>

namespace platform::Dispatch {

namespace {
const char handOffKey = 0;
}

void async(std::function<void()> work)
{
    std::function<void()> runnable = [work = std::move(work)] {
        tsan::acquire(&handOffKey);
        work();
    };
    // Marked once the runnable is complete: the pool hands it over inside Qt.
    tsan::release(&handOffKey);
    QThreadPool::globalInstance()->start(std::move(runnable));
}

void waitForGlobalQueue()
{
    QThreadPool::globalInstance()->waitForDone();
}

} // namespace platform::Dispatch
