#include "KRPrintProgressRedirectCountdown.h"

#include <cmath>

KRPrintProgressRedirectCountdown::KRPrintProgressRedirectCountdown(
    std::function<void(int count)> count, std::function<void()> ended)
    : m_count(std::move(count))
    , m_ended(std::move(ended))
{ }

KRPrintProgressRedirectCountdown::~KRPrintProgressRedirectCountdown()
{
    stop();
}

void KRPrintProgressRedirectCountdown::start(int lengthSeconds)
{
    stop();
    m_length = lengthSeconds;
    m_redirectStartDate = platform::Scheduler::current().now();
    m_timer = std::make_unique<platform::Timer>(std::chrono::seconds(1), true, [this] { tick(); });
    m_timer->start();
}

void KRPrintProgressRedirectCountdown::stop()
{
    // Kept until the next start or the end of the countdown: it may be stopping from inside its own tick.
    if (m_timer)
        m_timer->invalidate();
}

std::optional<int> KRPrintProgressRedirectCountdown::countForElapsed(double elapsedSeconds, int lengthSeconds)
{
    const double left = double(lengthSeconds) - std::abs(elapsedSeconds);
    if (left <= 0.0)
        return std::nullopt;
    // Whole seconds left, rounded up: 3 at the start, 2 after one second, 1 after two, whether
    // the tick comes on the second or slightly after it.
    return std::min(MaximumShownCount, int(std::ceil(left)));
}

void KRPrintProgressRedirectCountdown::tick()
{
    const double elapsed = double(m_redirectStartDate.msecsTo(platform::Scheduler::current().now())) / 1000.0;
    if (const auto count = countForElapsed(elapsed, m_length)) {
        if (m_count)
            m_count(*count);
        return;
    }
    stop();
    if (m_ended)
        m_ended();
}
