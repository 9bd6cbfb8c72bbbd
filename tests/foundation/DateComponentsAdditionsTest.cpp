/*
 * Checks access to date components by calendar unit flag: the mapping from a flag to a component
 * name, reading and writing a component through its flag, and the search for the largest unit that
 * holds a non-zero amount. Values travel as QVariant, so one pair of functions serves both numbers
 * and a time zone, and an invalid variant stands for an unset component. The search reports
 * through an output pointer that is written only on success.
 */
#include "foundation/DateComponentsAdditions.h"

#include <gtest/gtest.h>

using namespace Additions;
using namespace platform;

TEST(DateComponentsAdditions, UnitsMapToComponentNames)
{
    EXPECT_EQ(calendarUnitsMap().size(), 16);
    EXPECT_EQ(keyForCalendarUnit(4), "year");
    EXPECT_EQ(keyForCalendarUnit(4096), "weekOfMonth");
    EXPECT_EQ(keyForCalendarUnit(16384), "yearForWeekOfYear");
    EXPECT_EQ(keyForCalendarUnit(2097152), "timeZone");
    EXPECT_TRUE(keyForCalendarUnit(1).isNull());
    // A lookup needs one exact flag: 6 is 4 + 2, and although 4 alone gives "year", the
    // combination gives a null name.
    EXPECT_TRUE(keyForCalendarUnit(6).isNull());

    DateComponents components;
    setValue(components, 3, CalendarUnitDay);
    setValue(components, 12, CalendarUnitWeekOfYear);
    setValue(components, QVariant::fromValue(QTimeZone::utc()), CalendarUnitTimeZone);
    setValue(components, 99, 1); // unknown: nothing changes
    EXPECT_EQ(components.day, 3);
    EXPECT_EQ(valueForCalendarUnit(components, CalendarUnitDay).toLongLong(), 3);
    EXPECT_EQ(valueForCalendarUnit(components, CalendarUnitWeekOfYear).toLongLong(), 12);
    EXPECT_EQ(valueForCalendarUnit(components, CalendarUnitTimeZone).value<QTimeZone>(), QTimeZone::utc());
    // An unset component reads as an invalid variant, not as 0, so callers can tell the two apart.
    EXPECT_FALSE(valueForCalendarUnit(components, CalendarUnitYear).isValid());
    EXPECT_FALSE(valueForCalendarUnit(components, 1).isValid());
    // Writing an invalid variant clears the component that was set to 3 above.
    setValue(components, QVariant(), CalendarUnitDay);
    EXPECT_FALSE(components.day);
}

TEST(DateComponentsAdditions, TopMostUnit)
{
    DateComponents components;
    // Year and month are set, but to 0, so the search has to pass over them just as it passes over
    // unset ones.
    components.year = 0;
    components.month = 0;
    components.week = 2;
    components.day = 3;
    components.second = 9;

    // A marker that is no result of the search, so a write to it shows.
    quint64 unit = 77;
    const quint64 all = CalendarUnitYear | CalendarUnitMonth | CalendarUnitWeekOfMonth | CalendarUnitWeek
        | CalendarUnitDay | CalendarUnitHour | CalendarUnitMinute | CalendarUnitSecond;
    EXPECT_TRUE(topMostCalendarUnitFromComponents(components, all, &unit));
    // Year and month are 0 and the week of the month is unset, so week (2) is the first with an
    // amount, ahead of day (3) and second (9).
    EXPECT_EQ(unit, CalendarUnitWeek);
    // Only units among the flags count; unset components read as 0.
    EXPECT_TRUE(topMostCalendarUnitFromComponents(components, CalendarUnitDay | CalendarUnitSecond, &unit));
    EXPECT_EQ(unit, CalendarUnitDay);
    EXPECT_TRUE(topMostCalendarUnitFromComponents(components, CalendarUnitHour | CalendarUnitSecond, &unit));
    EXPECT_EQ(unit, CalendarUnitSecond);

    unit = 77;
    EXPECT_FALSE(topMostCalendarUnitFromComponents(components, CalendarUnitYear | CalendarUnitMonth, &unit));
    EXPECT_FALSE(topMostCalendarUnitFromComponents(components, CalendarUnitEra | CalendarUnitWeekday, &unit));
    EXPECT_FALSE(topMostCalendarUnitFromComponents(components, 0, &unit));
    EXPECT_EQ(unit, 77u);
    // The same flags found a week above; without a place for the result the answer is false.
    EXPECT_FALSE(topMostCalendarUnitFromComponents(components, all, nullptr));
}
