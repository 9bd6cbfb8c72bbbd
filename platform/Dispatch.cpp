#include "Dispatch.h"

#include <QtCore/QThreadPool>

namespace platform::Dispatch {

void async(std::function<void()> work)
{
    QThreadPool::globalInstance()->start(std::move(work));
}

void waitForGlobalQueue()
{
    QThreadPool::globalInstance()->waitForDone();
}

} // namespace platform::Dispatch
