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

void RunLoop::run()
{
    QEventLoop loop;
    m_loop = &loop;
    if (!m_stopRequested)
        loop.exec();
    m_stopRequested = false;
    m_loop = nullptr;
}

void RunLoop::runFor(int milliseconds)
{
    QEventLoop loop;
    m_loop = &loop;
    QTimer::singleShot(std::max(0, milliseconds), &loop, &QEventLoop::quit);
    if (!m_stopRequested)
        loop.exec();
    m_stopRequested = false;
    m_loop = nullptr;
}

void RunLoop::stop()
{
    // May be called from any thread; the loop itself is stopped on its own thread.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_loop)
                m_loop->quit();
            else
                m_stopRequested = true;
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
