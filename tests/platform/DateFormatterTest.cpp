/*
 * Checks date text in both directions against fixed instants, so no expected string depends on the
 * day the tests run. One formatter is reconfigured between assertions, and each assertion relies
 * on the setters called before it. The last test calls a static function under several default
 * locales, a process-wide setting that it puts back at the end.
 */
#include "platform/DateFormatter.h"

#include <gtest/gtest.h>

using platform::DateFormatter;

TEST(DateFormatter, FormatsAndReadsInItsZoneAndLocale)
{
    DateFormatter formatter(QStringLiteral("EEE, dd MMM yyyy HH:mm:ss.SSS Z"));
    formatter.setLocale(QStringLiteral("en_US_POSIX"));
    formatter.setTimeZone(QTimeZone("Asia/Tokyo"));
    // Tokyo is nine hours ahead, so 19:06 UTC on Tuesday the 21st reads as 04:06 on Wednesday the
    // 22nd: weekday and day must move with the hour.
    const QDateTime moment(QDate(2013, 5, 21), QTime(19, 6, 37, 5), QTimeZone::utc());
    EXPECT_EQ(formatter.stringFromDate(moment), "Wed, 22 May 2013 04:06:37.005 +0900");
    EXPECT_EQ(formatter.dateFromString("Wed, 22 May 2013 04:06:37.005 +0900"), moment);

    formatter.setTimeZone(QTimeZone(-3600 * 3)); // a fixed offset
    EXPECT_EQ(formatter.stringFromDate(moment), "Tue, 21 May 2013 16:06:37.005 -0300");

    formatter.setLocale(QStringLiteral("de_DE"));
    formatter.setDateFormat(QStringLiteral("d. MMMM yyyy"));
    formatter.setTimeZone(QTimeZone::utc());
    EXPECT_EQ(formatter.stringFromDate(moment), QString::fromUtf8("21. Mai 2013"));
    EXPECT_EQ(formatter.dateFormat(), "d. MMMM yyyy");
}

TEST(DateFormatter, ReadsOnlyWholeMatchingTexts)
{
    DateFormatter formatter(QStringLiteral("yyyy-MM-dd"));
    formatter.setTimeZone(QTimeZone::utc());
    EXPECT_EQ(formatter.dateFromString("2020-02-29"), QDateTime(QDate(2020, 2, 29), QTime(0, 0), QTimeZone::utc()));
    EXPECT_FALSE(formatter.dateFromString("2019-02-29").isValid()); // not lenient
    EXPECT_FALSE(formatter.dateFromString("2020-02-29x").isValid());
    EXPECT_FALSE(formatter.dateFromString("").isValid());
    EXPECT_TRUE(formatter.stringFromDate(QDateTime()).isEmpty());

    EXPECT_TRUE(DateFormatter::isAvailableLocale("en_US"));
    EXPECT_FALSE(DateFormatter::isAvailableLocale("xx_YY"));
}

TEST(DateFormatter, ShortStyleShowsTodaysTimeWithoutSecondsAndOtherDaysDate)
{
    // A default-constructed QLocale takes the current default, so this has to come before the loop
    // calls setDefault.
    const QLocale saved;
    const QDate today(2026, 12, 14);
    const QDateTime morning(today, QTime(8, 5, 42));
    // Only about eight hours before the morning value, so the calendar day, not the time elapsed,
    // must decide that a date is shown.
    const QDateTime yesterday(QDate(2026, 12, 13), QTime(23, 59, 1));
    struct Case
    {
        QLocale locale;
        const char *todayText;
        const char *yesterdayText;
    };
    const QList<Case> cases {
        { QLocale::c(), "08:05", "13 Dec 2026" },
        { QLocale(QStringLiteral("en_US")), "8:05 AM", "12/13/26" },
        { QLocale(QStringLiteral("de_DE")), "08:05", "13.12.26" },
    };
    for (const Case &c : cases) {
        QLocale::setDefault(c.locale);
        EXPECT_EQ(DateFormatter::shortTimeOrDate(morning, today), QString::fromUtf8(c.todayText)) << qPrintable(c.locale.name());
        EXPECT_EQ(DateFormatter::shortTimeOrDate(yesterday, today), QString::fromUtf8(c.yesterdayText)) << qPrintable(c.locale.name());
    }
    QLocale::setDefault(saved);
    EXPECT_TRUE(DateFormatter::shortTimeOrDate(QDateTime(), today).isEmpty());
}
