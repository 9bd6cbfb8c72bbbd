#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

// Extensions of dates.
namespace MPExtension {

// The date as an HTTP date: "Sun, 06 Nov 1994 08:49:37 GMT".
QString representationForHTTPResponse(const QDateTime &date);

// Reads "yyyy-MM-dd'T'HH:mm:ss.SSSZ':'00" in the device's time zone, else
// "yyyy-MM-dd'T'HH:mm:ss.SSS'Z'" in UTC. Invalid for an empty or unreadable text.
QDateTime dateFromXMLString(const QString &text);
// Writes the first of those forms in the device's time zone; null for an invalid date.
QString XMLStringFromDate(const QDateTime &date);

// Reads "2013-05-21T19:06:37+0000"; invalid for a text of any other form.
QDateTime dateFromISO8601String(const QString &text);

// The localised elapsed time from the earlier date to the date in its largest non-zero unit
// ("2 weeks"); null when the two are equal to the second.
QString topMostCalendarStringFromDate(const QDateTime &date, const QDateTime &earlier);

} // namespace MPExtension
