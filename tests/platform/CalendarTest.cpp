/*
 * Checks splitting the time between two dates into calendar units, and reading and writing those
 * units by name. The difference goes from the largest requested unit down, each taking whole steps
 * and leaving the rest to smaller ones. Units that were not requested stay unset.
 */
#include "platform/Calendar.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Calendar, DifferencesCarryIntoSmallerUnits)
{
    const QDateTime from(QDate(2020, 1, 31), QTime(10, 0, 0), QTimeZone::utc());
    const QDateTime to(QDate(2021, 3, 20), QTime(12, 30, 15, 900), QTimeZone::utc());
    const quint64 units = CalendarUnitYear | CalendarUnitMonth | CalendarUnitWeekOfMonth | CalendarUnitDay
        | CalendarUnitHour | CalendarUnitMinute | CalendarUnitSecond;
    const DateComponents difference = Calendar::gregorianComponents(units, from, to);
    EXPECT_EQ(difference.year, 1);
    EXPECT_EQ(difference.month, 1); // 31 January + 1 year + 1 month = 28 February 2021
    // From 28 February 10:00 to 20 March 10:00 is 20 days: 2 whole weeks and 6 days left over.
    EXPECT_EQ(difference.weekOfMonth, 2);
    EXPECT_EQ(difference.day, 6);
    EXPECT_EQ(difference.hour, 2);
    EXPECT_EQ(difference.minute, 30);
    // The remaining 900 ms are dropped, not rounded up to 16.
    EXPECT_EQ(difference.second, 15);
    EXPECT_FALSE(difference.era);
    EXPECT_FALSE(difference.week);

    // Only the units asked for: everything goes into days and seconds.
    const DateComponents days
        = Calendar::gregorianComponents(CalendarUnitDay | CalendarUnitSecond, from, from.addDays(40).addSecs(5));
    EXPECT_EQ(days.day, 40);
    EXPECT_EQ(days.second, 5);
    EXPECT_FALSE(days.year);

    const DateComponents backwards = Calendar::gregorianComponents(CalendarUnitHour, to, to.addSecs(-7200));
    // A later start gives negative counts: -7200 s is -2 hours.
    EXPECT_EQ(backwards.hour, -2);
    // An invalid start date leaves the components unset instead of zero.
    EXPECT_FALSE(Calendar::gregorianComponents(units, QDateTime(), to).year);
}

TEST(Calendar, ComponentsByName)
{
    DateComponents components;
    EXPECT_TRUE(components.setValue("weekOfMonth", 3));
    EXPECT_TRUE(components.setValue("calendar", QStringLiteral("gregorian")));
    // A value of the wrong type is refused, as is an unknown name.
    EXPECT_FALSE(components.setValue("calendar", 5));
    EXPECT_FALSE(components.setValue("year", QStringLiteral("soon")));
    EXPECT_FALSE(components.setValue("fortnight", 1));
    EXPECT_EQ(components.value("weekOfMonth"), QVariant(qint64(3)));
    EXPECT_EQ(components.value("calendar"), QVariant(QStringLiteral("gregorian")));
    EXPECT_FALSE(components.value("year").isValid());
    EXPECT_FALSE(components.value("fortnight").isValid());
    // An invalid QVariant is accepted and clears the unit.
    EXPECT_TRUE(components.setValue("weekOfMonth", QVariant()));
    EXPECT_FALSE(components.weekOfMonth);
}
