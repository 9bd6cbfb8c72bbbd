/*
 * Converts dates to and from the texts used in HTTP headers, XML and ISO 8601, and words the time
 * elapsed between two dates. Each conversion builds its own formatter, so calls share no formatter
 * state. The elapsed time is split into calendar components, and the largest non-zero one selects
 * a localised format that its amount is filled into.
 */
#include "DateExtension.h"

#include "foundation/DateComponentsAdditions.h"
#include "platform/Bundle.h"
#include "platform/DateFormatter.h"

#include <QtCore/QRegularExpression>

#include <limits>

namespace MPExtension {
namespace {

// The colon is quoted and the zeros are no pattern letters, so both stand literally after the zone
// offset, as in "+0900:00".
const QString XMLLocalPattern = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.SSSZ':'00");
const QString XMLUTCPattern = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.SSS'Z'");

} // namespace

QString representationForHTTPResponse(const QDateTime &date)
{
    platform::DateFormatter formatter(QStringLiteral("EEE, dd MMM yyyy HH:mm:ss 'GMT'"));
    // GMT is quoted text in the pattern, not a zone field, so the formatter must work in UTC or
    // the label would be wrong.
    formatter.setTimeZone(QTimeZone::utc());
    if (platform::DateFormatter::isAvailableLocale(QStringLiteral("en_US")))
        formatter.setLocale(QStringLiteral("en_US"));
    return formatter.stringFromDate(date);
}

QDateTime dateFromXMLString(const QString &text)
{
    if (text.isEmpty())
        return {};
    platform::DateFormatter local(XMLLocalPattern);
    QDateTime date = local.dateFromString(text);
    if (date.isValid())
        return date;
    platform::DateFormatter utc(XMLUTCPattern);
    // The quoted Z matches as a plain letter and carries no zone, so the zone has to be set here.
    utc.setTimeZone(QTimeZone::utc());
    return utc.dateFromString(text);
}

QString XMLStringFromDate(const QDateTime &date)
{
    if (!date.isValid())
        return {};
    return platform::DateFormatter(XMLLocalPattern).stringFromDate(date);
}

QDateTime dateFromISO8601String(const QString &text)
{
    // The formatter would also take other zone forms ("Z", "GMT+1"); only the numeric offset is valid.
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}[+-]\\d{4}$"));
    if (!form.match(text).hasMatch())
        return {};
    platform::DateFormatter formatter(QStringLiteral("yyyy-MM-dd'T'HH:mm:ssZ"));
    // A fixed locale, so the user's region and clock settings do not affect the parsing.
    formatter.setLocale(QStringLiteral("en_US_POSIX"));
    formatter.setTimeZone(QTimeZone::utc());
    return formatter.dateFromString(text);
}

QString topMostCalendarStringFromDate(const QDateTime &date, const QDateTime &earlier)
{
    using namespace platform;
    const quint64 units = CalendarUnitYear | CalendarUnitMonth | CalendarUnitWeekOfMonth | CalendarUnitDay
        | CalendarUnitHour | CalendarUnitMinute | CalendarUnitSecond;
    // For dates 15 days apart this gives 2 weeks and 1 day, so the week is chosen and n becomes 2.
    const DateComponents components = Calendar::gregorianComponents(units, earlier, date);
    quint64 unit = 0;
    if (!Additions::topMostCalendarUnitFromComponents(components, units, &unit))
        return {};
    const qint64 value = Additions::valueForCalendarUnit(components, unit).toLongLong();
    // Clamped first, because the cast alone would not preserve a value outside the range of int.
    const int n = int(qBound(qint64(std::numeric_limits<int>::min()), value, qint64(std::numeric_limits<int>::max())));

    const char *one = nullptr;
    const char *many = nullptr;
    switch (unit) {
    case CalendarUnitYear:
        one = "cNumberYear", many = "cNumberYears";
        break;
    case CalendarUnitMonth:
        one = "cNumberMonth", many = "cNumberMonths";
        break;
    case CalendarUnitWeekOfMonth:
    case CalendarUnitWeek:
        one = "cNumberWeek", many = "cNumberWeeks";
        break;
    case CalendarUnitDay:
        one = "cNumberDay", many = "cNumberDays";
        break;
    case CalendarUnitHour:
        one = "cNumberHour", many = "cNumberHours";
        break;
    case CalendarUnitMinute:
        one = "cNumberMin", many = "cNumberMins";
        break;
    default:
        one = "cNumberSec", many = "cNumberSecs";
        break;
    }
    // Exactly 1 takes the singular; everything else takes the plural, -1 included, which arises
    // when the date lies before the earlier one.
    const QString format = platform::localizedString(QLatin1String(n == 1 ? one : many));
    return format.isEmpty() ? format : format.arg(n);
}

} // namespace MPExtension
