#pragma once

#include "platform/Scheduler.h"

#include <QtCore/QDateTime>

#include <functional>
#include <memory>
#include <optional>

// The countdown before a redirect to a companion application: one tick a second; each tick
// before the end gives the number of seconds left (at most 3), the first tick at or after the
// length ends it. Main thread.
class KRPrintProgressRedirectCountdown
{
public:
    static constexpr int MaximumShownCount = 3;

    // count: the seconds left to show; ended: the length was reached (the timer is gone by then).
    KRPrintProgressRedirectCountdown(std::function<void(int count)> count, std::function<void()> ended);
    ~KRPrintProgressRedirectCountdown();
    KRPrintProgressRedirectCountdown(const KRPrintProgressRedirectCountdown &) = delete;
    KRPrintProgressRedirectCountdown &operator=(const KRPrintProgressRedirectCountdown &) = delete;

    // Starts from the full length, stopping a running countdown first.
    void start(int lengthSeconds);
    void stop();
    bool isRunning() const { return m_timer && m_timer->isValid(); }
    QDateTime redirectStartDate() const { return m_redirectStartDate; }

    // The count shown after elapsed seconds of a countdown of the length; none at or after the end.
    static std::optional<int> countForElapsed(double elapsedSeconds, int lengthSeconds);

private:
    void tick();

    std::function<void(int)> m_count;
    std::function<void()> m_ended;
    int m_length = MaximumShownCount;
    QDateTime m_redirectStartDate;
    std::unique_ptr<platform::Timer> m_timer;
};
