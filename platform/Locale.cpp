/*
 * Reports the measurement system from the current QLocale, or from a process-wide override held in
 * one atomic integer.
 */
#include "Locale.h"

#include <atomic>

namespace platform::Locale {
namespace {

// -1: the locale's own.
std::atomic<int> &measurementSystemOverride()
{
    static std::atomic<int> value { -1 };
    return value;
}

} // namespace

QLocale::MeasurementSystem measurementSystem()
{
    // Read once, so a concurrent reset cannot slip -1 into the cast.
    const int set = measurementSystemOverride().load();
    return set < 0 ? QLocale().measurementSystem() : QLocale::MeasurementSystem(set);
}

void setMeasurementSystem(std::optional<QLocale::MeasurementSystem> system)
{
    measurementSystemOverride().store(system ? int(*system) : -1);
}

bool usesMetricSystem()
{
    return measurementSystem() != QLocale::ImperialUSSystem;
}

} // namespace platform::Locale
