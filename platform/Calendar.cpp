/*
 * Reads and sets date components by name, and splits the span between two dates into calendar
 * units. One table maps names to pointers to members, so value() and setValue() treat the numeric
 * components alike and handle calendar and timeZone apart. gregorianComponents() lets ICU walk
 * from the first date to the second, one requested unit at a time, and stores each count in the
 * matching member.
 */
#include "Calendar.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <utility>

namespace platform {
namespace {

using NumberField = std::optional<qint64> DateComponents::*;

// A numeric component without a row here is an unknown name to both value() and setValue().
const std::pair<const char *, NumberField> NumberFields[] = {
    { "era", &DateComponents::era },
    { "year", &DateComponents::year },
    { "month", &DateComponents::month },
    { "day", &DateComponents::day },
    { "hour", &DateComponents::hour },
    { "minute", &DateComponents::minute },
    { "second", &DateComponents::second },
    { "week", &DateComponents::week },
    { "weekday", &DateComponents::weekday },
    { "weekdayOrdinal", &DateComponents::weekdayOrdinal },
    { "quarter", &DateComponents::quarter },
    { "weekOfMonth", &DateComponents::weekOfMonth },
    { "weekOfYear", &DateComponents::weekOfYear },
    { "yearForWeekOfYear", &DateComponents::yearForWeekOfYear },
};

NumberField numberField(const QString &name)
{
    for (const auto &[fieldName, field] : NumberFields) {
        if (name == QLatin1String(fieldName))
            return field;
    }
    return nullptr;
}

} // namespace

QVariant DateComponents::value(const QString &name) const
{
    if (const NumberField field = numberField(name)) {
        const std::optional<qint64> &v = this->*field;
        return v ? QVariant(*v) : QVariant();
    }
    if (name == QLatin1String("calendar"))
        return calendar ? QVariant(*calendar) : QVariant();
    if (name == QLatin1String("timeZone"))
        return timeZone ? QVariant::fromValue(*timeZone) : QVariant();
    return {};
}

bool DateComponents::setValue(const QString &name, const QVariant &value)
{
    if (const NumberField field = numberField(name)) {
        if (!value.isValid()) {
            this->*field = std::nullopt;
            return true;
        }
        // Text that reads as a number is taken, so "12" sets 12; "abc" gives false and leaves the
        // component as it was.
        bool ok = false;
        const qint64 number = value.toLongLong(&ok);
        if (!ok)
            return false;
        this->*field = number;
        return true;
    }
    if (name == QLatin1String("calendar")) {
        if (value.isValid() && value.metaType().id() != QMetaType::QString)
            return false;
        calendar = value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
        return true;
    }
    if (name == QLatin1String("timeZone")) {
        if (value.isValid() && !value.canConvert<QTimeZone>())
            return false;
        timeZone = value.isValid() ? std::optional<QTimeZone>(value.value<QTimeZone>()) : std::nullopt;
        return true;
    }
    return false;
}

namespace Calendar {

DateComponents gregorianComponents(quint64 units, const QDateTime &from, const QDateTime &to)
{
    DateComponents result;
    if (!from.isValid() || !to.isValid())
        return result;
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(icu::TimeZone::createDefault(), status);
    if (U_FAILURE(status))
        return result;
    calendar.setTime(UDate(from.toMSecsSinceEpoch()), status);
    const UDate target = UDate(to.toMSecsSinceEpoch());

    // Largest unit first; each difference moves the calendar on, so the rest goes to smaller units.
    const struct
    {
        quint64 unit;
        UCalendarDateFields field;
        NumberField member;
    } steps[] = {
        { CalendarUnitEra, UCAL_ERA, &DateComponents::era },
        { CalendarUnitYear, UCAL_YEAR, &DateComponents::year },
        { CalendarUnitMonth, UCAL_MONTH, &DateComponents::month },
        { CalendarUnitWeekOfYear, UCAL_WEEK_OF_YEAR, &DateComponents::weekOfYear },
        { CalendarUnitWeek, UCAL_WEEK_OF_YEAR, &DateComponents::week },
        { CalendarUnitWeekOfMonth, UCAL_WEEK_OF_MONTH, &DateComponents::weekOfMonth },
        { CalendarUnitDay, UCAL_DATE, &DateComponents::day },
        { CalendarUnitWeekday, UCAL_DAY_OF_WEEK, &DateComponents::weekday },
        { CalendarUnitHour, UCAL_HOUR_OF_DAY, &DateComponents::hour },
        { CalendarUnitMinute, UCAL_MINUTE, &DateComponents::minute },
        { CalendarUnitSecond, UCAL_SECOND, &DateComponents::second },
    };
    // Units that measure the same thing compete, and the earlier row takes it all: with both week
    // units requested, weekOfYear gets the whole weeks and week gets 0. Likewise weekday is 0
    // after day.
    for (const auto &step : steps) {
        if (!(units & step.unit))
            continue;
        // fieldDifference() moves the calendar forward by what it counted. From 1 January 2020 to
        // 15 March 2021 at the same hour, year, month and day give 1, 2 and 14; day alone gives
        // 439. The counts are negative when the second date is the earlier one.
        const int32_t difference = calendar.fieldDifference(target, step.field, status);
        // Counts already stored are thrown away, so the caller gets no partial split.
        if (U_FAILURE(status))
            return DateComponents();
        result.*(step.member) = difference;
    }
    return result;
}

} // namespace Calendar
} // namespace platform
