#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QTimeZone>

#include <chrono>
#include <functional>

namespace platform {

// The clock and timer service every delay of the system goes through. Tests install a
// ManualScheduler and move time by hand instead of sleeping.
class Scheduler
{
public:
    using TimerId = quint64;

    virtual ~Scheduler() = default;

    virtual QDateTime now() const = 0;
    // Milliseconds of a clock that never goes back.
    virtual qint64 monotonicMilliseconds() const = 0;
    // Runs the work once after the delay on the thread of the context (the calling thread's run
    // loop when the context is null). Nothing runs once the context is destroyed.
    virtual TimerId schedule(std::chrono::milliseconds delay, QObject *context, std::function<void()> work) = 0;
    // Cancelling an unknown or fired timer does nothing.
    virtual void cancel(TimerId id) = 0;

    // Passes each call on to the installed scheduler, else the system's; lives for the whole
    // process, so it may be kept.
    static Scheduler &current();
    // Installs a scheduler for the whole process; null restores the system's. The caller owns it
    // and may destroy it once another is installed: calls on it from other threads have ended by
    // then. Any thread.
    static void install(Scheduler *scheduler);
};

// Time that moves only when advance() is called. Due work runs inside advance(), on the calling
// thread, in the order it falls due (ties in the order scheduled).
class ManualScheduler : public Scheduler
{
public:
    explicit ManualScheduler(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::utc()));
    ~ManualScheduler() override;

    QDateTime now() const override;
    qint64 monotonicMilliseconds() const override;
    TimerId schedule(std::chrono::milliseconds delay, QObject *context, std::function<void()> work) override;
    void cancel(TimerId id) override;

    void advance(std::chrono::milliseconds by);
    int pendingCount() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Installs a ManualScheduler for the scope of a test.
class ScopedManualScheduler : public ManualScheduler
{
public:
    ScopedManualScheduler() { Scheduler::install(this); }
    ~ScopedManualScheduler() override { Scheduler::install(nullptr); }
};

// A one-shot or repeating timer on the current scheduler, fired on the thread that starts it.
class Timer
{
public:
    Timer(std::chrono::milliseconds interval, bool repeats, std::function<void()> work, QObject *context = nullptr);
    ~Timer();
    Timer(const Timer &) = delete;
    Timer &operator=(const Timer &) = delete;

    void start();
    // Stops the timer; safe from inside its own work.
    void invalidate();
    bool isValid() const { return m_valid; }
    std::chrono::milliseconds interval() const { return m_interval; }

private:
    void arm();

    std::chrono::milliseconds m_interval;
    bool m_repeats;
    std::function<void()> m_work;
    QObject *m_context;
    Scheduler::TimerId m_id = 0;
    bool m_valid = false;
    std::shared_ptr<bool> m_alive;
};

} // namespace platform
