/*
 * Keeps one ICU formatter for a pattern, locale and time zone, and writes and reads dates with it.
 * Each setter stores its value and builds the formatter anew from all three, so they may be called
 * in any order. If ICU refuses the settings there is no formatter, and both directions give empty
 * results until a later rebuild succeeds. The static helpers do not touch this state.
 */
#include "DateFormatter.h"

#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>

#include <unicode/locid.h>
#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace platform {
namespace {

icu::UnicodeString toUnicode(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

QString fromUnicode(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

icu::TimeZone *makeZone(const QTimeZone &zone)
{
    if (!zone.isValid())
        return icu::TimeZone::createDefault();
    if (zone == QTimeZone::utc() || zone.id() == "UTC")
        return icu::TimeZone::createTimeZone(icu::UnicodeString(u"UTC"));
    // ICU answers a name it does not know with its unknown zone rather than null, hence the
    // comparison below. The caller owns the zone returned.
    icu::TimeZone *icuZone = icu::TimeZone::createTimeZone(toUnicode(QString::fromLatin1(zone.id())));
    if (*icuZone == icu::TimeZone::getUnknown()) {
        // Fixed offsets Qt names "UTC+01:00" are unknown to the zone database under that name.
        delete icuZone;
        // Qt gives seconds and ICU wants milliseconds: UTC+01:00 is 3600, so 3600000. A fixed
        // offset is the same at any moment, so the present one serves.
        const int offsetMs = zone.offsetFromUtc(QDateTime::currentDateTimeUtc()) * 1000;
        return new icu::SimpleTimeZone(offsetMs, icu::UnicodeString(u"GMT"));
    }
    return icuZone;
}

} // namespace

struct DateFormatter::Impl
{
    std::unique_ptr<icu::SimpleDateFormat> format;
};

DateFormatter::DateFormatter()
    : d(std::make_unique<Impl>())
{
    rebuild();
}

DateFormatter::DateFormatter(const QString &pattern)
    : m_pattern(pattern)
    , d(std::make_unique<Impl>())
{
    rebuild();
}

// Defined here because the unique_ptr needs the complete Impl to delete it.
DateFormatter::~DateFormatter() = default;

void DateFormatter::setDateFormat(const QString &pattern)
{
    m_pattern = pattern;
    rebuild();
}

void DateFormatter::setLocale(const QString &localeIdentifier)
{
    m_locale = localeIdentifier;
    rebuild();
}

void DateFormatter::setTimeZone(const QTimeZone &zone)
{
    m_zone = zone;
    rebuild();
}

void DateFormatter::rebuild()
{
    d->format.reset();
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = m_locale.isEmpty() ? icu::Locale::getDefault()
                                                  : icu::Locale::createCanonical(m_locale.toLatin1().constData());
    auto format = std::make_unique<icu::SimpleDateFormat>(toUnicode(m_pattern), locale, status);
    if (U_FAILURE(status))
        return;
    // A lenient formatter carries overflowing fields on and would read 2024-02-30 as 1 March; a
    // strict one refuses it.
    format->setLenient(false);
    // The formatter takes ownership of the zone, so it is not deleted here.
    if (icu::TimeZone *zone = makeZone(m_zone))
        format->adoptTimeZone(zone);
    d->format = std::move(format);
}

QString DateFormatter::stringFromDate(const QDateTime &date) const
{
    if (!d->format || !date.isValid())
        return {};
    icu::UnicodeString out;
    d->format->format(UDate(date.toMSecsSinceEpoch()), out);
    return fromUnicode(out);
}

QDateTime DateFormatter::dateFromString(const QString &text) const
{
    if (!d->format || text.isEmpty())
        return {};
    const icu::UnicodeString input = toUnicode(text);
    icu::ParsePosition position(0);
    const UDate when = d->format->parse(input, position);
    // A parse can stop early without an error: with yyyy-MM-dd, "2024-05-01x" stops at index 10 of
    // 11 and is refused by the second test.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length())
        return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(when), QTimeZone::utc());
}

bool DateFormatter::isAvailableLocale(const QString &localeIdentifier)
{
    // Both sides are canonical names and must match exactly, so no fallback to a parent locale
    // counts. The byte array copies the name before the temporary Locale is gone.
    const QByteArray wanted = icu::Locale::createCanonical(localeIdentifier.toLatin1().constData()).getName();
    int32_t count = 0;
    const icu::Locale *locales = icu::Locale::getAvailableLocales(count);
    for (int32_t i = 0; i < count; ++i) {
        if (wanted == locales[i].getName())
            return true;
    }
    return false;
}

QString DateFormatter::shortTimeOrDate(const QDateTime &date, const QDate &today)
{
    if (!date.isValid())
        return QString();
    const QDateTime local = date.toLocalTime();
    const QLocale locale;
    // The comparison is made in local time, so today has to be the local calendar date too.
    if (local.date() != today)
        return locale.toString(local.date(), QLocale::ShortFormat);
    // Some locales' short pattern (the C locale's among them) shows seconds.
    QString pattern = locale.timeFormat(QLocale::ShortFormat);
    // The separator goes with the seconds: "h:mm:ss AP" becomes "h:mm AP".
    pattern.remove(QRegularExpression(QStringLiteral("[:.]ss?")));
    return locale.toString(local.time(), pattern);
}

} // namespace platform
