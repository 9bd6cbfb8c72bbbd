#include "RunLoop.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QMutex>
#include <QtCore/QThread>
#include <QtCore/QThreadStorage>
#include <QtCore/QTimer>

namespace platform {
namespace {

QThreadStorage<RunLoop *> &loops()
{
    static QThreadStorage<RunLoop *> storage;
    return storage;
}

} // namespace

RunLoop::RunLoop() = default;

RunLoop *RunLoop::current()
{
    QThread *mainThread = QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr;
    if (QThread::currentThread() == mainThread)
        return main();
    auto &storage = loops();
    if (!storage.hasLocalData())
        storage.setLocalData(new RunLoop);
    return storage.localData();
}

RunLoop *RunLoop::main()
{
    static RunLoop *loop = [] {
        auto *created = new RunLoop;
        if (QCoreApplication::instance())
            created->moveToThread(QCoreApplication::instance()->thread());
        return created;
    }();
    return loop;
}

void RunLoop::perform(std::function<void()> work)
{
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void RunLoop::performAndWait(std::function<void()> work)
{
    if (isCurrent()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(this, std::move(work), Qt::BlockingQueuedConnection);
}

bool RunLoop::isCurrent() const
{
    return thread() == QThread::currentThread();
}

bool RunLoop::turn(int milliseconds)
{
    if (m_stopRequested) {
        m_stopRequested = false;
        return true;
    }
    QEventLoop loop;
    QEventLoop *outer = m_loop;
    const bool outerStopHit = m_stopHit;
    m_loop = &loop;
    m_stopHit = false;
    // A bound on how long this turn waits, not a timer of the system's own logic.
    if (milliseconds >= 0)
        QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    const bool stopped = m_stopHit;
    m_loop = outer;
    m_stopHit = outerStopHit;
    return stopped;
}

void RunLoop::run()
{
    turn(-1);
}

void RunLoop::runFor(int milliseconds)
{
    turn(std::max(0, milliseconds));
}

void RunLoop::runWhile(const std::function<bool()> &condition, int sliceMilliseconds)
{
    while (condition()) {
        if (turn(std::max(1, sliceMilliseconds)))
            return;
    }
}

void RunLoop::stop()
{
    // May be called from any thread; the loop itself is stopped on its own thread.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_loop) {
                m_stopHit = true;
                m_loop->quit();
            } else {
                m_stopRequested = true;
            }
        },
        Qt::AutoConnection);
}

bool isMainThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

void performOnMainThread(std::function<void()> work, bool wait)
{
    if (wait)
        RunLoop::main()->performAndWait(std::move(work));
    else
        RunLoop::main()->perform(std::move(work));
}

} // namespace platform
