#pragma once

#include <QtCore/QList>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

#include <utility>

// Tests and helpers on addresses.
namespace MPExtension {

// Whether the URL's host can be reached now: its name resolves (this blocks while it is looked
// up) and a running interface can carry traffic to one of its addresses.
bool isReachable(const QUrl &url);

// Whether both URLs name the same resource: scheme, host, port, user, password and path (with its
// parameters) agree, and so do the queries; the fragment does not count.
bool isPointingToSameResourceAsURL(const QUrl &url, const QUrl &other);

// Addresses only another application on the device opens (mail, phone, messages, store).
bool isBuildInApplicationURL(const QUrl &url);

// "User-Agent" to "NQToolwright/<bundle version>".
QVariantMap applicationHTTPHeaderFields();

// The URL with its query replaced by "name=value" pairs joined by "&", inserted as they are (the
// caller escapes them); with no pairs, the URL without query change and without fragment.
QUrl URLByAppendingQueryWithParameters(const QUrl &url, const QList<std::pair<QString, QString>> &parameters);

// The value, as written, of the first "name=value" pair of the query with that name; a pair
// counts only when it splits at "=" into exactly two parts. Null when there is none.
QString valueOfQueryParameter(const QUrl &url, const QString &name);

} // namespace MPExtension
