#pragma once

#include "platform/Scheduler.h"

#include <QtCore/QMutex>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <optional>

namespace testsupport {

// A hand clock, installed for the scope, that also tells how soon its next timer falls due: a
// test waits for the code to arm the timer it means to move the clock past, instead of
// guessing how long the code takes to get there.
class WatchedManualScheduler : public platform::ScopedManualScheduler
{
public:
    TimerId schedule(std::chrono::milliseconds delay, QObject *context, std::function<void()> work) override
    {
        auto id = std::make_shared<TimerId>(0);
        QMutexLocker lock(&m_mutex);
        *id = ScopedManualScheduler::schedule(delay, context, [this, id, work = std::move(work)] {
            forget(*id);
            if (work)
                work();
        });
        m_due[*id] = monotonicMilliseconds() + std::max<qint64>(0, delay.count());
        return *id;
    }
    void cancel(TimerId id) override
    {
        forget(id);
        ScopedManualScheduler::cancel(id);
    }

    // Time from now to the earliest timer armed for later than now, if any; those due now are
    // the next advance's, whatever its length.
    std::optional<std::chrono::milliseconds> nextDueIn() const
    {
        const qint64 now = monotonicMilliseconds();
        QMutexLocker lock(&m_mutex);
        std::optional<std::chrono::milliseconds> next;
        for (const auto &[id, due] : m_due) {
            // A timer whose context died is dropped unfired and stays listed: it is due by then.
            if (due <= now)
                continue;
            if (!next || std::chrono::milliseconds(due - now) < *next)
                next = std::chrono::milliseconds(due - now);
        }
        return next;
    }

private:
    void forget(TimerId id)
    {
        QMutexLocker lock(&m_mutex);
        m_due.erase(id);
    }

    mutable QMutex m_mutex;
    std::map<TimerId, qint64> m_due;
};

} // namespace testsupport
