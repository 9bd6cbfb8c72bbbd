/*
 * Maps calendar unit flags to property names and uses those names to read and write date
 * components generically. The getter and the setter both turn the unit into its name first and
 * stop when the table has none, so an unknown unit never reaches the components. The search for
 * the largest unit reads through the same getter.
 */
#include "DateComponentsAdditions.h"

namespace Additions {

using namespace platform;

const QMap<quint64, QString> &calendarUnitsMap()
{
    // Built once, on the first call, and handed out by reference afterwards.
    static const QMap<quint64, QString> map {
        { CalendarUnitEra, QStringLiteral("era") },
        { CalendarUnitYear, QStringLiteral("year") },
        { CalendarUnitMonth, QStringLiteral("month") },
        { CalendarUnitDay, QStringLiteral("day") },
        { CalendarUnitHour, QStringLiteral("hour") },
        { CalendarUnitMinute, QStringLiteral("minute") },
        { CalendarUnitSecond, QStringLiteral("second") },
        { CalendarUnitWeek, QStringLiteral("week") },
        { CalendarUnitWeekday, QStringLiteral("weekday") },
        { CalendarUnitWeekdayOrdinal, QStringLiteral("weekdayOrdinal") },
        { CalendarUnitQuarter, QStringLiteral("quarter") },
        { CalendarUnitWeekOfMonth, QStringLiteral("weekOfMonth") },
        { CalendarUnitWeekOfYear, QStringLiteral("weekOfYear") },
        { CalendarUnitYearForWeekOfYear, QStringLiteral("yearForWeekOfYear") },
        { CalendarUnitCalendar, QStringLiteral("calendar") },
        { CalendarUnitTimeZone, QStringLiteral("timeZone") },
    };
    return map;
}

QString keyForCalendarUnit(quint64 unit)
{
    // A missing key gives a null string, which the two accessors below test for.
    return calendarUnitsMap().value(unit);
}

QVariant valueForCalendarUnit(const DateComponents &components, quint64 unit)
{
    const QString key = keyForCalendarUnit(unit);
    return key.isNull() ? QVariant() : components.value(key);
}

void setValue(DateComponents &components, const QVariant &value, quint64 unit)
{
    const QString key = keyForCalendarUnit(unit);
    if (!key.isNull())
        components.setValue(key, value);
}

bool topMostCalendarUnitFromComponents(const DateComponents &components, quint64 flags, quint64 *unit)
{
    if (!unit)
        return false;
    // Runs from the largest unit to the smallest, so the first hit is the answer: with 0 years, 0
    // months and 3 days, all flagged, it stores the day unit. Negative amounts count as well.
    for (quint64 candidate : { CalendarUnitYear, CalendarUnitMonth, CalendarUnitWeekOfMonth, CalendarUnitWeek,
             CalendarUnitDay, CalendarUnitHour, CalendarUnitMinute, CalendarUnitSecond }) {
        if (!(flags & candidate))
            continue;
        // An unset component reads as invalid, and so as 0.
        if (valueForCalendarUnit(components, candidate).toLongLong() != 0) {
            *unit = candidate;
            return true;
        }
    }
    return false;
}

} // namespace Additions
