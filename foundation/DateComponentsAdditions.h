#pragma once

#include "platform/Calendar.h"

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QVariant>

// Access to date components by calendar unit.
namespace Additions {

// Calendar unit -> the components' property name ("year", "weekOfMonth", ...).
const QMap<quint64, QString> &calendarUnitsMap();

// Null for a unit not in the map.
QString keyForCalendarUnit(quint64 unit);
// Invalid for an unknown unit or a component not set.
QVariant valueForCalendarUnit(const platform::DateComponents &components, quint64 unit);
// An unknown unit changes nothing.
void setValue(platform::DateComponents &components, const QVariant &value, quint64 unit);

// The largest of year, month, week of month, week, day, hour, minute and second that is among the
// flags and is neither 0 nor unset. False, leaving *unit alone, when there is none or unit is null.
bool topMostCalendarUnitFromComponents(const platform::DateComponents &components, quint64 flags, quint64 *unit);

} // namespace Additions
