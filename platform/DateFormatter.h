#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QTimeZone>

#include <memory>

namespace platform {

// Formats and reads dates with Unicode date-field patterns ("yyyy-MM-dd'T'HH:mm:ss.SSSZ", "EEE, dd MMM"),
// in a locale and a time zone. Unless set, the locale and the time zone are the device's.
// Reading is strict: the whole text must match the pattern.
class DateFormatter
{
public:
    DateFormatter();
    explicit DateFormatter(const QString &pattern);
    ~DateFormatter();
    DateFormatter(const DateFormatter &) = delete;
    DateFormatter &operator=(const DateFormatter &) = delete;

    void setDateFormat(const QString &pattern);
    QString dateFormat() const { return m_pattern; }
    // A locale identifier such as "en_US" or "en_US_POSIX"; empty for the device's locale.
    void setLocale(const QString &localeIdentifier);
    // An invalid zone means the device's time zone.
    void setTimeZone(const QTimeZone &zone);

    // Empty for an invalid date or pattern.
    QString stringFromDate(const QDateTime &date) const;
    // Invalid when the text does not match the pattern as a whole.
    QDateTime dateFromString(const QString &text) const;

    // The device locale's short style: the time of day when the date is today's, else the date. The
    // short time never carries seconds, whatever the locale's short pattern says.
    static QString shortTimeOrDate(const QDateTime &date, const QDate &today);

    // Whether the device's locale data knows the locale (not merely falls back to the root locale).
    static bool isAvailableLocale(const QString &localeIdentifier);

private:
    struct Impl;
    void rebuild();
    QString m_pattern;
    QString m_locale;
    QTimeZone m_zone;
    std::unique_ptr<Impl> d;
};

} // namespace platform
