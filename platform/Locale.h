#pragma once

#include <QtCore/QLocale>

#include <optional>

namespace platform {

// Facts of the user's locale that the interface depends on. Each answers from the current
// QLocale unless a value was set in its place (tests, or a setting that overrides the locale).
// Safe to use from any thread.
namespace Locale {

QLocale::MeasurementSystem measurementSystem();
// Nothing goes back to the locale's own system.
void setMeasurementSystem(std::optional<QLocale::MeasurementSystem> system);
// Only the US system is not metric: a British locale measures in the metric system too.
bool usesMetricSystem();

} // namespace Locale
} // namespace platform
