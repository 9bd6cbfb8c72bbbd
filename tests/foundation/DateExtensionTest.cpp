/*
 * Checks conversion between QDateTime and three text forms (HTTP, XML and ISO 8601) and the
 * wording of elapsed time by its largest unit. Expected moments are built in UTC, so offsets in
 * the parsed text show up as shifted hours. Text that does not fit the form gives an invalid date,
 * and an invalid date gives an empty or null string. The two parsers accept different offset
 * forms, so their inputs are not interchangeable.
 */
#include "foundation/DateExtension.h"

#include "platform/Bundle.h"

#include <QtCore/QTimeZone>

#include <gtest/gtest.h>

using namespace MPExtension;

namespace {

// Builds the expected moment in UTC, which keeps the comparisons independent of the machine's time
// zone.
QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
}

} // namespace

TEST(DateExtension, HTTPDates)
{
    EXPECT_EQ(representationForHTTPResponse(utc(1994, 11, 6, 8, 49, 37)), "Sun, 06 Nov 1994 08:49:37 GMT");
    // The zone of the date given does not matter, only the moment.
    const QDateTime elsewhere(QDate(2024, 3, 1), QTime(1, 2, 3), QTimeZone(3600 * 5));
    // 01:02:03 on 1 March at five hours ahead of UTC is 20:02:03 on 29 February, so the weekday,
    // day and month change along with the hour.
    EXPECT_EQ(representationForHTTPResponse(elsewhere), "Thu, 29 Feb 2024 20:02:03 GMT");
    EXPECT_TRUE(representationForHTTPResponse(QDateTime()).isEmpty());
}

TEST(DateExtension, XMLDates)
{
    EXPECT_EQ(dateFromXMLString("2013-05-21T19:06:37.250Z"), utc(2013, 5, 21, 19, 6, 37, 250));
    // The offset carries an extra ":00" after its four digits, the same ending XMLStringFromDate
    // writes. Two hours ahead means 19:06 becomes 17:06 UTC.
    EXPECT_EQ(dateFromXMLString("2013-05-21T19:06:37.250+0200:00"), utc(2013, 5, 21, 17, 6, 37, 250));
    EXPECT_FALSE(dateFromXMLString("").isValid());
    EXPECT_FALSE(dateFromXMLString("2013-05-21").isValid());
    EXPECT_FALSE(dateFromXMLString("yesterday").isValid());

    const QDateTime moment = utc(2020, 1, 31, 23, 59, 58, 7);
    const QString written = XMLStringFromDate(moment);
    // The offset itself is not checked, just its ending, the milliseconds and the round trip, so
    // the test does not depend on which zone the text is written in.
    EXPECT_TRUE(written.endsWith(":00")) << written.toStdString();
    EXPECT_TRUE(written.contains(".007")) << written.toStdString();
    EXPECT_EQ(dateFromXMLString(written), moment);
    EXPECT_TRUE(XMLStringFromDate(QDateTime()).isNull());
}

TEST(DateExtension, ISO8601Dates)
{
    EXPECT_EQ(dateFromISO8601String("2013-05-21T19:06:37+0000"), utc(2013, 5, 21, 19, 6, 37));
    // An offset behind UTC is added: 19:06:37 plus 1 h 30 min is 20:36:37.
    EXPECT_EQ(dateFromISO8601String("2013-05-21T19:06:37-0130"), utc(2013, 5, 21, 20, 36, 37));
    // The form is strict. In turn these have a Z, a colon in the offset, a space for the T, no
    // seconds, month 13, a trailing space, and no text.
    for (const char *bad : { "2013-05-21T19:06:37Z", "2013-05-21T19:06:37+00:00", "2013-05-21 19:06:37+0000",
             "2013-05-21T19:06+0000", "2013-13-21T19:06:37+0000", "2013-05-21T19:06:37+0000 ", "" }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(dateFromISO8601String(bad).isValid());
    }
}

TEST(DateExtension, ElapsedTimeInItsLargestUnit)
{
    const QDateTime start = utc(2021, 1, 4, 10, 0, 0);
    const struct
    {
        QDateTime end;
        const char *key;
        // Whole units, with the remainder dropped and not rounded: a year and 11 months gives 1
        // year, 61 seconds gives 1 minute. The key has separate forms for one and for several.
        int n;
    } cases[] = {
        { start.addDays(17), "cNumberWeeks", 2 }, // 2 weeks and 3 days
        { start.addDays(7), "cNumberWeek", 1 },
        { start.addDays(3).addSecs(3600), "cNumberDays", 3 },
        { start.addDays(1), "cNumberDay", 1 },
        { start.addSecs(59), "cNumberSecs", 59 },
        { start.addSecs(1), "cNumberSec", 1 },
        { start.addSecs(61), "cNumberMin", 1 },
        { start.addSecs(3 * 3600), "cNumberHours", 3 },
        { start.addMonths(1).addDays(2), "cNumberMonth", 1 },
        { start.addMonths(5), "cNumberMonths", 5 },
        { start.addYears(1).addMonths(11), "cNumberYear", 1 },
        { start.addYears(3), "cNumberYears", 3 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.end.toString(Qt::ISODate).toStdString());
        // The later date comes first. The expected text is built from the same localized string,
        // so this comparison holds in any language.
        EXPECT_EQ(topMostCalendarStringFromDate(c.end, start), platform::localizedString(c.key).arg(c.n));
    }
    EXPECT_TRUE(topMostCalendarStringFromDate(start, start).isNull());
    // 999 ms is less than the smallest unit, one second, so it reads like no time at all.
    EXPECT_TRUE(topMostCalendarStringFromDate(start.addMSecs(999), start).isNull());
    EXPECT_EQ(topMostCalendarStringFromDate(start.addSecs(59), start), "59 secs");
}
