#include "RunLoop.h"

#include "ThreadSanitizer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QMutex>
#include <QtCore/QThread>
#include <QtCore/QThreadStorage>
#include <QtCore/QTimer>

#include <condition_variable>
#include <mutex>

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

namespace {

// Work queued to a loop travels as an event of its own: it is complete before the release mark
// below, so ThreadSanitizer sees the hand-off through Qt's (uninstrumented) event queue.
class WorkEvent : public QEvent
{
public:
    static QEvent::Type type()
    {
        static const QEvent::Type registered = static_cast<QEvent::Type>(QEvent::registerEventType());
        return registered;
    }
    explicit WorkEvent(std::function<void()> work) : QEvent(type()), work(std::move(work)) {}
    // An event never served is deleted wherever its thread's queue is cleaned up.
    ~WorkEvent() override { tsan::acquire(&unservedKey); }
    std::function<void()> work;
    static const char unservedKey;
};

const char WorkEvent::unservedKey = 0;

} // namespace

void RunLoop::perform(std::function<void()> work)
{
    auto *event = new WorkEvent(std::move(work));
    tsan::release(this);
    tsan::release(&WorkEvent::unservedKey);
    QCoreApplication::postEvent(this, event);
}

void RunLoop::performAndWait(std::function<void()> work)
{
    if (isCurrent()) {
        work();
        return;
    }
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    perform([&] {
        work();
        std::lock_guard lock(mutex);
        done = true;
        finished.notify_all();
    });
    std::unique_lock lock(mutex);
    finished.wait(lock, [&] { return done; });
}

void RunLoop::customEvent(QEvent *event)
{
    tsan::acquire(this);
    if (event->type() != WorkEvent::type())
        return;
    // Moved out first: the work may run a nested loop, and the event is deleted after this.
    auto work = std::move(static_cast<WorkEvent *>(event)->work);
    if (work)
        work();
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
    auto stopHere = [this] {
        if (m_loop) {
            m_stopHit = true;
            m_loop->quit();
        } else {
            m_stopRequested = true;
        }
    };
    if (isCurrent())
        stopHere();
    else
        perform(stopHere);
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
