/*
 * Runs delayed work on one of two clocks, the system's or one moved by hand, behind a forwarder
 * that can be switched at run time. The system clock keeps work in a table by id and lets a QTimer
 * on the target's thread collect it; the manual one keeps a queue by due time and runs it inside
 * advance(). Timer sits on top: it hands the forwarder a callback, arms itself again for each
 * repeat, and uses a token to recognise callbacks that outlived a stop. Ids start at 1, so 0 can
 * stand for no timer.
 */
#include "Scheduler.h"

#include "RunLoop.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtCore/QReadWriteLock>
#include <QtCore/QTimer>

#include <map>

namespace platform {
namespace {

class SystemScheduler : public Scheduler
{
public:
    SystemScheduler() { m_elapsed.start(); }

    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
    qint64 monotonicMilliseconds() const override { return m_elapsed.elapsed(); }

    TimerId schedule(std::chrono::milliseconds delay, QObject *context, std::function<void()> work) override
    {
        QObject *target = context ? context : RunLoop::current();
        TimerId id;
        {
            QMutexLocker lock(&m_mutex);
            id = ++m_next;
            // Stored before the timer is made: on another thread it could fire at once for a zero
            // delay, and must find its work.
            m_pending.insert(id, std::move(work));
        }
        // QTimer takes an int of milliseconds: -5 becomes 0, and a count above INT_MAX becomes
        // INT_MAX.
        const int ms = static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(delay.count(), 0, INT_MAX));
        // The timer is made on the target's own thread and dies with the target.
        QMetaObject::invokeMethod(
            target,
            [this, id, ms, target] {
                auto *timer = new QTimer(target);
                timer->setSingleShot(true);
                timer->setTimerType(Qt::PreciseTimer);
                QObject::connect(timer, &QTimer::timeout, timer, [this, id, timer] {
                    std::function<void()> fire;
                    {
                        QMutexLocker lock(&m_mutex);
                        // Taking the work out under the lock settles a race with cancel(): whoever
                        // comes first gets it, and after a cancel the empty function taken here is
                        // skipped.
                        fire = m_pending.take(id);
                    }
                    // Deleted later, because the lambda now running belongs to the timer's own
                    // connection.
                    timer->deleteLater();
                    if (fire)
                        fire();
                });
                timer->start(ms);
            },
            Qt::AutoConnection);
        return id;
    }

    void cancel(TimerId id) override
    {
        QMutexLocker lock(&m_mutex);
        m_pending.remove(id);
    }

private:
    QElapsedTimer m_elapsed;
    QMutex m_mutex;
    TimerId m_next = 0;
    QHash<TimerId, std::function<void()>> m_pending;
};

// Lives for the whole process: background work may still ask it while the process ends.
SystemScheduler &systemScheduler()
{
    static SystemScheduler *scheduler = new SystemScheduler;
    return *scheduler;
}

// What current() hands out: it passes each call on to the installed scheduler, else the system's.
// Background threads call it at any time (a connection's time-out, say), so a call holds the
// installed scheduler while it runs, and install() waits for those calls before it returns: the
// owner of the scheduler it replaced may then destroy it.
class CurrentScheduler : public Scheduler
{
public:
    QDateTime now() const override
    {
        QReadLocker lock(&m_lock);
        return target().now();
    }
    qint64 monotonicMilliseconds() const override
    {
        QReadLocker lock(&m_lock);
        return target().monotonicMilliseconds();
    }
    TimerId schedule(std::chrono::milliseconds delay, QObject *context, std::function<void()> work) override
    {
        QReadLocker lock(&m_lock);
        return target().schedule(delay, context, std::move(work));
    }
    void cancel(TimerId id) override
    {
        QReadLocker lock(&m_lock);
        target().cancel(id);
    }

    void install(Scheduler *scheduler)
    {
        QWriteLocker lock(&m_lock);
        // Installing the object that current() returns would make target() hand back the forwarder
        // itself and recurse without end, so it counts as null.
        m_installed = scheduler == this ? nullptr : scheduler;
    }

private:
    // Call with m_lock held, and keep it until the call on the result is over; install() relies on
    // that.
    Scheduler &target() const { return m_installed ? *m_installed : systemScheduler(); }

    // Not recursive: no scheduler calls back into current() while it is called.
    mutable QReadWriteLock m_lock;
    Scheduler *m_installed = nullptr;
};

CurrentScheduler &currentScheduler()
{
    static CurrentScheduler *scheduler = new CurrentScheduler;
    return *scheduler;
}

} // namespace

Scheduler &Scheduler::current()
{
    return currentScheduler();
}

void Scheduler::install(Scheduler *scheduler)
{
    currentScheduler().install(scheduler);
}

struct ManualScheduler::Private
{
    struct Entry
    {
        std::function<void()> work;
        QPointer<QObject> context;
        // Tells an entry made without a context from one whose context was destroyed, as the
        // QPointer is null in both cases.
        bool hasContext = false;
    };
    mutable QMutex mutex;
    QDateTime start;
    qint64 elapsed = 0;
    TimerId next = 0;
    // Ordered by due time, then by the order of scheduling.
    std::map<std::pair<qint64, TimerId>, Entry> queue;
};

ManualScheduler::ManualScheduler(QDateTime start) : d(std::make_unique<Private>())
{
    d->start = std::move(start);
}

ManualScheduler::~ManualScheduler() = default;

QDateTime ManualScheduler::now() const
{
    QMutexLocker lock(&d->mutex);
    return d->start.addMSecs(d->elapsed);
}

qint64 ManualScheduler::monotonicMilliseconds() const
{
    QMutexLocker lock(&d->mutex);
    return d->elapsed;
}

Scheduler::TimerId ManualScheduler::schedule(std::chrono::milliseconds delay, QObject *context, std::function<void()> work)
{
    QMutexLocker lock(&d->mutex);
    const TimerId id = ++d->next;
    Private::Entry entry{std::move(work), QPointer<QObject>(context), context != nullptr};
    d->queue.emplace(std::make_pair(d->elapsed + std::max<qint64>(0, delay.count()), id), std::move(entry));
    return id;
}

void ManualScheduler::cancel(TimerId id)
{
    QMutexLocker lock(&d->mutex);
    for (auto it = d->queue.begin(); it != d->queue.end(); ++it) {
        if (it->first.second == id) {
            d->queue.erase(it);
            return;
        }
    }
}

// Steps the clock to each due time in turn, so work sees its own time and can queue more for the
// same call. With this scheduler installed and a repeating 30 ms Timer started at 0, advance(100)
// runs it at 30, 60 and 90, leaves the shot due at 120 queued, and ends at 100.
void ManualScheduler::advance(std::chrono::milliseconds by)
{
    qint64 target;
    {
        QMutexLocker lock(&d->mutex);
        target = d->elapsed + std::max<qint64>(0, by.count());
    }
    for (;;) {
        Private::Entry entry;
        {
            QMutexLocker lock(&d->mutex);
            auto first = d->queue.begin();
            if (first == d->queue.end() || first->first.first > target)
                break;
            d->elapsed = first->first.first;
            // Moved out and run unlocked, since the work may call schedule() or cancel(), which
            // take the same mutex.
            entry = std::move(first->second);
            d->queue.erase(first);
        }
        if (entry.hasContext && !entry.context)
            continue;
        if (entry.work)
            entry.work();
    }
    QMutexLocker lock(&d->mutex);
    d->elapsed = target;
}

int ManualScheduler::pendingCount() const
{
    QMutexLocker lock(&d->mutex);
    return static_cast<int>(d->queue.size());
}

Timer::Timer(std::chrono::milliseconds interval, bool repeats, std::function<void()> work, QObject *context)
    : m_interval(interval), m_repeats(repeats), m_work(std::move(work)), m_context(context)
{
}

Timer::~Timer()
{
    invalidate();
}

void Timer::start()
{
    invalidate();
    m_valid = true;
    // A fresh token: callbacks from an earlier start hold the old one, which has expired.
    m_alive = std::make_shared<bool>(true);
    arm();
}

void Timer::arm()
{
    std::weak_ptr<bool> alive = m_alive;
    m_id = Scheduler::current().schedule(m_interval, m_context, [this, alive] {
        // The token is tested first; when it has expired the Timer may be gone, and m_valid must
        // not be read.
        if (alive.expired() || !m_valid)
            return;
        // Settled before the work runs, so the work can stop a repeating timer by cancelling the
        // shot just armed, or start a one-shot timer again.
        if (m_repeats)
            arm();
        else
            m_valid = false;
        // The work may destroy this timer: touch nothing after it.
        auto work = m_work;
        work();
    });
}

void Timer::invalidate()
{
    if (m_id)
        Scheduler::current().cancel(m_id);
    m_id = 0;
    m_valid = false;
    m_alive.reset();
}

} // namespace platform
