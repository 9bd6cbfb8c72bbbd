#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QTimeZone>
#include <QtCore/QVariant>

#include <optional>

namespace platform {

// Calendar units, as flags.
enum CalendarUnit : quint64 {
    CalendarUnitEra = 2,
    CalendarUnitYear = 4,
    CalendarUnitMonth = 8,
    CalendarUnitDay = 16,
    CalendarUnitHour = 32,
    CalendarUnitMinute = 64,
    CalendarUnitSecond = 128,
    CalendarUnitWeek = 256, // the older name of the week of the year
    CalendarUnitWeekday = 512,
    CalendarUnitWeekdayOrdinal = 1024,
    CalendarUnitQuarter = 2048,
    CalendarUnitWeekOfMonth = 4096,
    CalendarUnitWeekOfYear = 8192,
    CalendarUnitYearForWeekOfYear = 16384,
    CalendarUnitCalendar = 1048576,
    CalendarUnitTimeZone = 2097152,
};

// A date or a duration split into calendar components; a component not set has no value.
class DateComponents
{
public:
    std::optional<qint64> era, year, month, day, hour, minute, second, week, weekday, weekdayOrdinal, quarter,
        weekOfMonth, weekOfYear, yearForWeekOfYear;
    std::optional<QString> calendar; // calendar identifier, e.g. "gregorian"
    std::optional<QTimeZone> timeZone;

    // Reads a component by its property name ("year", "weekOfMonth", "timeZone", ...); invalid for an
    // unknown name or a component not set.
    QVariant value(const QString &name) const;
    // Sets a component by its property name; an invalid value clears it. False for an unknown name
    // or a value of the wrong kind.
    bool setValue(const QString &name, const QVariant &value);
};

namespace Calendar {

// The difference from one date to another in the Gregorian calendar, in the device's time zone,
// split into the given units (larger units first, the rest carried into smaller ones).
// Quarters, weekday ordinals, years for week of year, calendar and time zone are not computed.
DateComponents gregorianComponents(quint64 units, const QDateTime &from, const QDateTime &to);

} // namespace Calendar
} // namespace platform
