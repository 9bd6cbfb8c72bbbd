/*
 * Turns the raw text of mail headers, addresses and mailbox names into readable strings, dates and
 * bytes, and writes Base64 and encoded words. A header block goes through headersFromString into a
 * map, where the Content-Type and Content-Disposition readers look a value up without regard to
 * case and split it into parameters. Encoded text is brought to bytes first and then read through
 * EmailCharset; a failure there comes back as null, and the encoded-word reader then keeps the raw
 * text. Nothing is kept between calls except constant tables and compiled patterns, so the
 * functions need no order of calls.
 */
#include "EmailAdditions.h"

#include "EmailCharset.h"
#include "foundation/StringExtension.h"

#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimeZone>

#include <functional>

namespace EmailAdditions {
namespace {

// The position of a character is its 6-bit value: "A" is 0, "a" is 26, "0" is 52 and "/" is 63.
// The encoder indexes this string and base64DecodingTable inverts it, so its order fixes both
// directions.
const char kEmailBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// QChar::isSpace also accepts Unicode blanks such as the no-break space, which is more than the
// five blanks that base64DecodingTable skips.
bool isEmailBlank(QChar c)
{
    return c.isSpace();
}

// Narrows the half-open range from start to end at both sides. The bounds are tested before a
// character is read, so a text of dropped characters alone ends with start equal to end and gives
// no characters. Dropped characters between kept ones stay: with double quotes dropped, "O"Neil"
// in quotes becomes O"Neil.
QString trimmedOf(const QString &text, const std::function<bool(QChar)> &drop)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && drop(text.at(start)))
        ++start;
    while (end > start && drop(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// "%XX" runs read in the charset, other characters kept; null for a bad escape or invalid bytes.
QString percentDecodedInCharset(const QString &text, const QString &charset)
{
    // The lambda holds charset by reference, so it is usable only while this call runs.
    return MPExtension::persentDecodedStringWithDecoder(
        text, [&charset](const QByteArray &run) { return EmailCharset::decode(run, charset); });
}

// The index is made one-based for QDate: "Jun" in any case is found at index 5 and gives 6. Zero
// means no month, which dateFromEmailDateString turns into an invalid date.
int monthFromAbbreviation(const QString &name)
{
    static const char *const months[]
        = { "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec" };
    const QString lower = name.toLower();
    for (int i = 0; i < 12; ++i) {
        if (lower == QLatin1String(months[i]))
            return i + 1;
    }
    return 0;
}

} // namespace

// Built by the lambda on the first call; a local static is initialised once even when threads race
// for it, and the reference stays good afterwards. A QChar can exceed 255, so callers must rule
// out codes beyond the table before they index it.
const std::array<qint16, 256> &base64DecodingTable()
{
    static const std::array<qint16, 256> table = [] {
        std::array<qint16, 256> t;
        // Every code starts as refused, and the two loops then open up the alphabet and the
        // blanks.
        t.fill(-2);
        for (int i = 0; i < 64; ++i)
            t[uchar(kEmailBase64Alphabet[i])] = qint16(i);
        for (char blank : { '\t', '\n', '\f', '\r', ' ' })
            t[uchar(blank)] = -1;
        return t;
    }();
    return table;
}

// Each group of three bytes becomes one 24-bit number, read out as four 6-bit indexes from the
// top. The single byte 0x4D makes the group 0x4D0000, whose first two indexes are 19 and 16, and
// the result is "TQ==".
QString base64StringFromData(const QByteArray &data)
{
    QString out;
    if (data.isEmpty())
        return QLatin1String("");
    // Only an estimate that saves reallocations; the string still grows when the line breaks need
    // more room.
    out.reserve(data.size() * 4 / 3 + data.size() / 38 + 8);
    qsizetype counter = 0;
    for (qsizetype i = 0; i < data.size(); i += 3) {
        const qsizetype left = data.size() - i;
        const uint b0 = uchar(data.at(i));
        // Bytes past the end count as zero, so the last index that holds real bits is padded with
        // zero bits. The number of bytes left, not their value, decides below where "=" goes.
        const uint b1 = left > 1 ? uchar(data.at(i + 1)) : 0;
        const uint b2 = left > 2 ? uchar(data.at(i + 2)) : 0;
        const uint group = (b0 << 16) | (b1 << 8) | b2;
        out += QLatin1Char(kEmailBase64Alphabet[(group >> 18) & 63]);
        out += QLatin1Char(kEmailBase64Alphabet[(group >> 12) & 63]);
        out += left > 1 ? QLatin1Char(kEmailBase64Alphabet[(group >> 6) & 63]) : QLatin1Char('=');
        out += left > 2 ? QLatin1Char(kEmailBase64Alphabet[group & 63]) : QLatin1Char('=');
        counter += 4;
        // The counter leaves out the line breaks themselves, so a break follows each 57 input
        // bytes, which is 19 groups of four characters.
        if (counter % 76 == 0)
            out += QLatin1String("\r\n");
    }
    return out;
}

// Collects 6 bits per alphabet character and gives out a byte as soon as 8 are there. For "TWFu"
// the values 19 and 22 make 12 bits, the upper 8 of which are 77, the byte "M", and 4 bits wait
// for the next character.
std::optional<QByteArray> dataFromBase64EncodedString(const QString &text)
{
    // This check comes first because the loop below indexes the table with the character code
    // directly.
    for (QChar c : text) {
        if (c.unicode() > 127)
            return std::nullopt;
    }
    const std::array<qint16, 256> &table = base64DecodingTable();
    QByteArray out;
    out.reserve(text.size() * 3 / 4);
    uint accumulator = 0;
    int bits = 0;
    int inGroup = 0; // alphabet characters of the current group
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == '=') {
            const bool nextIsFill = i + 1 < text.size() && text.at(i + 1) == QLatin1Char('=');
            if (inGroup == 1 && !nextIsFill)
                return std::nullopt;
            continue;
        }
        // Blanks are passed over before anything is counted, so line breaks may fall inside a
        // group without disturbing inGroup or bits.
        const qint16 value = table[c];
        if (value == -1)
            continue;
        if (value == -2)
            return std::nullopt;
        // Old bits run out at the top of the unsigned accumulator, which is harmless: fewer than 8
        // unread bits are left after each step, and the mask below takes just the byte wanted.
        accumulator = (accumulator << 6) | uint(value);
        bits += 6;
        inGroup = (inGroup + 1) % 4;
        if (bits >= 8) {
            bits -= 8;
            out.append(char((accumulator >> bits) & 0xff));
        }
    }
    // Bits that do not fill a byte are left behind. "TWE=" carries 18 bits, gives the two bytes of
    // "Ma" and drops the last 2.
    return out;
}

std::optional<QByteArray> dataFromQuatedPrintableEncodedString(const QString &)
{
    return std::nullopt;
}

namespace {

// The text without its comments (nested parentheses, quoted pairs inside them); quoted strings are
// kept whole. Each top-level comment's text goes to comments when given.
QString withoutEmailComments(const QString &text, QStringList *comments = nullptr)
{
    // A small state machine: depth counts open parentheses and quoted tells whether a
    // double-quoted string is open. Parentheses inside a quoted string open no comment, and quotes
    // inside a comment have no meaning. With "a (b (c) d) e" the inner pair only moves depth to 2
    // and back, and the comment handed over is "b (c) d".
    QString result;
    QString comment;
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (depth == 0) {
            // The backslash and its partner are copied together, so an escaped quote does not end
            // the quoted string.
            if (c == QLatin1Char('\\') && quoted && i + 1 < text.size()) {
                result += c;
                result += text.at(++i);
            } else if (c == QLatin1Char('"')) {
                quoted = !quoted;
                result += c;
            } else if (c == QLatin1Char('(') && !quoted) {
                depth = 1;
                comment.clear();
                // One space stands in for the comment, so that the words on either side of it do
                // not run together.
                result += QLatin1Char(' ');
            } else {
                result += c;
            }
            continue;
        }
        // The backslash is dropped and the next character taken as it is, so an escaped
        // parenthesis does not change depth.
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            comment += text.at(++i);
        } else if (c == QLatin1Char('(')) {
            ++depth;
            comment += c;
        } else if (c == QLatin1Char(')')) {
            if (--depth == 0) {
                // A comment is handed over when its outermost parenthesis closes; the text of one
                // that stays open until the end is in neither output.
                if (comments)
                    comments->append(comment.simplified());
            } else {
                comment += c;
            }
        } else {
            comment += c;
        }
    }
    return result;
}

// Zone names of the obsolete date syntax; military letters and unknown names count as UTC.
int emailZoneOffsetSeconds(const QString &zone)
{
    static const QHash<QString, int> hours { { QStringLiteral("UT"), 0 }, { QStringLiteral("GMT"), 0 },
        { QStringLiteral("EST"), -5 }, { QStringLiteral("EDT"), -4 }, { QStringLiteral("CST"), -6 },
        { QStringLiteral("CDT"), -5 }, { QStringLiteral("MST"), -7 }, { QStringLiteral("MDT"), -6 },
        { QStringLiteral("PST"), -8 }, { QStringLiteral("PDT"), -7 } };
    // Upper case makes the lookup ignore case. "EST" gives -5 * 3600 = -18000 seconds, and a name
    // that is not in the table, "Z" for example, falls to the default of 0.
    return hours.value(zone.toUpper(), 0) * 3600;
}

} // namespace

// Clears away comments and the day name, checks the form, then reads the fields and applies the
// zone. "Tue, 3 Jun 2014 10:15:30 +0200 (CEST)" is cut to "3 Jun 2014 10:15:30 +0200", the offset
// is 7200 seconds and the result is 08:15:30 UTC. Callers get UTC whatever zone the header named,
// and an invalid QDateTime for each failure.
QDateTime dateFromEmailDateString(const QString &text)
{
    if (text.isNull())
        return {};
    // Comments are white space wherever they stand ("-0800 (GMT-0800)", "(CEST)").
    static const QRegularExpression dayName(QStringLiteral("(.*?,\\s*)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    // Comments go first, since a comma or a time inside one would mislead the patterns that
    // follow.
    QString rest = withoutEmailComments(text);
    rest.remove(dayName);
    static const QRegularExpression shape(
        QStringLiteral("\\s*\\d{1,2}\\s*\\w{3}\\s*\\d{2,4}\\s*\\d{1,2}:\\d{2}(?:(:\\d{2})?)\\s*(?:[+-]\\d{4}|[A-Z]{1,3}\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    // Exactly one date must be found: a text that holds two is as unreadable as a text that holds
    // none.
    int matches = 0;
    for (auto it = shape.globalMatch(rest); it.hasNext(); it.next())
        ++matches;
    if (matches != 1)
        return {};
    // The whole rest must read as the date, as a formatter with a fixed pattern would read it; the
    // obsolete forms (two- or three-digit years, zone names) included.
    static const QRegularExpression whole(
        QStringLiteral("^\\s*(\\d{1,2})\\s*([A-Za-z]{3})\\s*(\\d{2,4})\\s*(\\d{1,2}):(\\d{2})"
                       "(?::(\\d{2}))?\\s*([+-]\\d{4}|[A-Za-z]{1,3})\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = whole.match(rest);
    if (!m.hasMatch())
        return {};
    const int month = monthFromAbbreviation(m.captured(2));
    // Short years are expanded by their number of digits, not by their value: "14" becomes 2014,
    // "50" becomes 1950 and "114" becomes 2014, while a four-digit year is taken as written.
    int year = m.captured(3).toInt();
    if (m.captured(3).size() == 2)
        year += year < 50 ? 2000 : 1900;
    else if (m.captured(3).size() == 3)
        year += 1900;
    const QDate date(year, month, m.captured(1).toInt());
    const int seconds = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), seconds);
    // The patterns check digits and letters only, so a date such as 31 Feb or an hour of 25 is
    // caught here by Qt's own range checks.
    if (month == 0 || !date.isValid() || !time.isValid())
        return {};
    int offset = 0;
    const QString zone = m.captured(7);
    if (zone.startsWith(QLatin1Char('+')) || zone.startsWith(QLatin1Char('-'))) {
        const int hours = zone.mid(1, 2).toInt();
        const int minutes = zone.mid(3, 2).toInt();
        if (minutes > 59)
            return {};
        // The sign applies to the sum, so the minutes count in the same direction as the hours:
        // "-0330" is -(3 * 3600 + 30 * 60) = -12600 seconds.
        offset = (hours * 3600 + minutes * 60) * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
    } else {
        offset = emailZoneOffsetSeconds(zone);
    }
    return QDateTime(date, time, Qt::OffsetFromUTC, offset).toUTC();
}

// Names keep their case in the map, which is why readers go through valueForCaseInsensitiveKey.
// When a name is repeated with the same case, the later line replaces the earlier one.
QMap<QString, QString> headersFromString(const QString &block)
{
    QMap<QString, QString> headers;
    const QStringList lines = stringByUnfolding(block).split(QStringLiteral("\r\n"));
    for (const QString &line : lines) {
        // Only the first colon separates, so "Subject: Re: hello" keeps "Re: hello" as its value.
        // Lines with no colon or nothing before it, the blank line among them, are skipped.
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        headers.insert(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    return headers;
}

QString valueForCaseInsensitiveKey(const QMap<QString, QString> &headers, const QString &key)
{
    // The map is sorted by case-sensitive name, so a direct lookup would miss other spellings;
    // hence the walk over the entries.
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return {};
}

QString valueFromHeaderValue(const QString &value)
{
    if (value.isNull())
        return {};
    const qsizetype semicolon = value.indexOf(QLatin1Char(';'));
    return semicolon < 0 ? value : value.left(semicolon);
}

QMap<QString, QString> attributesFromHeaderValue(const QString &value)
{
    QMap<QString, QString> attributes;
    // The splitter respects double quotes, so the semicolon in name="a;b" does not cut the value.
    const QStringList pieces = MIMEHeaderComponentsSeparatedByCharacter(value, QLatin1Char(';'));
    // Piece 0 is the main value, and a null or parameterless header has no further piece and gives
    // an empty map.
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const qsizetype equals = pieces.at(i).indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        // The cut is at the first "=", so a value may hold more of them. A repeated parameter
        // keeps its last value.
        attributes.insert(pieces.at(i).left(equals).trimmed().toLower(),
            stringByTrimmingSpacesAndQuotes(pieces.at(i).mid(equals + 1)));
    }
    return attributes;
}

QString contentType(const QMap<QString, QString> &headers)
{
    return valueFromHeaderValue(valueForCaseInsensitiveKey(headers, QStringLiteral("Content-Type")));
}

QString disposition(const QMap<QString, QString> &headers)
{
    return valueFromHeaderValue(valueForCaseInsensitiveKey(headers, QStringLiteral("Content-Disposition")));
}

QString contentTypeParameter(const QMap<QString, QString> &headers, const QString &name)
{
    // The name is lowered because attributesFromHeaderValue stores its keys that way.
    return attributesFromHeaderValue(valueForCaseInsensitiveKey(headers, QStringLiteral("Content-Type")))
        .value(name.toLower());
}

QString contentTypeBoundary(const QMap<QString, QString> &headers)
{
    QString boundary = contentTypeParameter(headers, QStringLiteral("boundary"));
    // Quotes at the ends are already gone; this takes out those inside the value. A null is passed
    // on so that a missing boundary stays distinguishable.
    return boundary.isNull() ? boundary : boundary.remove(QLatin1Char('"'));
}

QString dispositionFileName(const QMap<QString, QString> &headers)
{
    // The name is returned as the header wrote it: encoded words in it are not decoded here.
    return attributesFromHeaderValue(valueForCaseInsensitiveKey(headers, QStringLiteral("Content-Disposition")))
        .value(QStringLiteral("filename"));
}

QString contentID(const QMap<QString, QString> &headers)
{
    const QString value = valueForCaseInsensitiveKey(headers, QStringLiteral("Content-Id"));
    if (value.isNull())
        return {};
    // Only the ends are trimmed, and only of brackets, so the value must come without outer
    // blanks, as headersFromString stores it.
    return trimmedOf(value, [](QChar c) { return c == QLatin1Char('<') || c == QLatin1Char('>'); });
}

QString stringByBase64EncodedWordEncoding(const QString &text, const QString &charset)
{
    // Plain text is returned before the charset is looked at, so even an unknown charset does no
    // harm to it.
    bool plain = true;
    for (QChar c : text)
        plain = plain && c.unicode() <= 126;
    if (plain)
        return text;
    const std::optional<QByteArray> bytes = EmailCharset::encode(text, charset);
    if (!bytes || charset.trimmed().isEmpty())
        return {};
    // The form of arg with several arguments fills all places in one pass, so a "%" followed by a
    // digit in the charset could not be taken for a place marker.
    return QStringLiteral("=?%1?%2?%3?=")
        .arg(charset.trimmed().toLower(), QStringLiteral("B"), base64StringFromData(*bytes));
}

QString stringByEncodedWordDecoding(const QString &text)
{
    if (text.isNull())
        return {};
    static const QRegularExpression word(
        QStringLiteral("=\\?(.*?)\\?([qQbB])\\?(.*?)\\?="), QRegularExpression::CaseInsensitiveOption);
    QList<QRegularExpressionMatch> matches;
    for (auto it = word.globalMatch(text); it.hasNext();)
        matches.append(it.next());
    if (matches.isEmpty())
        return text;
    QString result = text;
    // The matches hold positions in the original text. Replacing from the last to the first leaves
    // the positions of the earlier ones correct, even when a word and its decoded text differ in
    // length.
    for (qsizetype i = matches.size() - 1; i >= 0; --i) {
        const QRegularExpressionMatch &m = matches.at(i);
        // RFC 2231 allows a language after the charset ("utf-8*en").
        const QString charset = m.captured(1).section(QLatin1Char('*'), 0, 0);
        QString decoded;
        if (m.captured(2).compare(QLatin1String("q"), Qt::CaseInsensitive) == 0) {
            decoded = stringByQuatedPrintableDecoding(m.captured(3), charset);
            if (decoded.isNull())
                decoded = m.captured(3);
            decoded.replace(QLatin1Char('_'), QLatin1Char(' '));
        } else {
            decoded = stringByBase64Decoding(m.captured(3), charset);
            if (decoded.isNull())
                continue;
        }
        result.replace(m.capturedStart(0), m.capturedLength(0), decoded);
    }
    return result;
}

QString stringByUnfolding(const QString &text)
{
    QString result = text;
    return result.remove(QStringLiteral("\r\n\t"));
}

QString stringByQuatedPrintableDecoding(const QString &text, const QString &charset)
{
    // Rewrites quoted-printable as percent escapes so that one decoder serves both. Literal "%"
    // must be protected first: "50%=C3=A9" becomes "50=25=C3=A9", then "50%25%C3%A9", and reads as
    // "50%é" in UTF-8. In the other order the literal sign would look like the start of an escape.
    QString escaped = text;
    escaped.replace(QLatin1Char('%'), QStringLiteral("=25"));
    escaped.replace(QLatin1Char('='), QLatin1Char('%'));
    return percentDecodedInCharset(escaped, charset);
}

QString stringByPercentDecoding(const QString &text, const QString &charset)
{
    return percentDecodedInCharset(text, charset);
}

QString stringByBase64Decoding(const QString &text, const QString &charset)
{
    const std::optional<QByteArray> data = dataFromBase64EncodedString(text);
    if (!data)
        return {};
    const std::optional<QString> decoded = EmailCharset::decode(*data, charset);
    return decoded ? *decoded : QString();
}

QString nameFromEmailMailbox(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("\\s*(.*?)\\s*<(?:.*?)>"), QRegularExpression::CaseInsensitiveOption);
    QList<QRegularExpressionMatch> matches;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        matches.append(it.next());
    // Only a single bracketed address has a clear owner. With several, or with nothing before the
    // bracket, the comments are tried instead.
    if (matches.size() == 1 && !matches.first().captured(1).isEmpty())
        return trimmedOf(matches.first().captured(1), [](QChar c) { return c == QLatin1Char('"'); });
    // "addr@example.org (Ann Lee)": without a display name the comment names the person.
    QStringList comments;
    // Called for the collected comments alone; the stripped text is not needed.
    withoutEmailComments(text, &comments);
    for (const QString &comment : comments) {
        if (!comment.isEmpty())
            return comment;
    }
    return {};
}

QString addressFromEmailMailbox(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("<\\s*(.*?)\\s*>"), QRegularExpression::CaseInsensitiveOption);
    // The last match wins, because a display name may itself contain angle brackets ahead of the
    // real address.
    QRegularExpressionMatch last;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        last = it.next();
    if (!last.hasMatch())
        return withoutEmailComments(text).trimmed(); // a comment is never part of the address
    const QString address = last.captured(1);
    return address.isEmpty() ? QString() : address;
}

QString accountFromEmailAddress(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('@'));
    // Text that is no full address is returned unchanged, so a bare login name such as "jane.doe"
    // serves as the account. domainFromEmailAddress has nothing comparable to offer and gives
    // null.
    if (MPExtension::isValidEmailAddress(text) && parts.size() == 2)
        return parts.first();
    return text;
}

QString domainFromEmailAddress(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('@'));
    if (MPExtension::isValidEmailAddress(text) && parts.size() == 2)
        return parts.last();
    return {};
}

bool isEqualCaseInsensitiveToString(const QString &text, const QString &other)
{
    // QString compares null and empty as equal, so a null other is ruled out separately.
    return !other.isNull() && text.compare(other, Qt::CaseInsensitive) == 0;
}

// Printable ASCII is copied, and a run between "&" and "-" is Base64 of UTF-16 units. In "&AOk-"
// the values 0, 14 and 36 make 18 bits with the number 932; its upper 16 bits are 233, which is
// "é", and the 2 bits left over are zero.
QString stringByIMAPUTF7Decoding(const QString &text)
{
    QString result(QLatin1String(""));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x20 || c > 0x7e)
            return {};
        if (c != '&') {
            result += QChar(c);
            continue;
        }
        const qsizetype end = text.indexOf(QLatin1Char('-'), i + 1);
        if (end < 0)
            return {};
        if (end == i + 1) { // "&-" is "&"
            result += QLatin1Char('&');
            i = end;
            continue;
        }
        uint accumulator = 0;
        int bits = 0;
        QString run;
        for (qsizetype j = i + 1; j < end; ++j) {
            char16_t d = text.at(j).unicode();
            // This alphabet writes a comma where standard Base64 has a slash, so the shared table
            // can be used after the swap.
            if (d == ',')
                d = '/';
            const qint16 value = d < 128 ? base64DecodingTable()[d] : qint16(-2);
            // Any negative entry fails here, so blanks and "=", which the ordinary Base64 reader
            // passes over, are errors inside a run.
            if (value < 0)
                return {};
            accumulator = (accumulator << 6) | uint(value);
            bits += 6;
            if (bits >= 16) {
                bits -= 16;
                run += QChar(char16_t((accumulator >> bits) & 0xffff));
            }
        }
        // Left-over bits must be zero padding shorter than one unit.
        if (bits >= 6 || (accumulator & ((1u << bits) - 1)) != 0 || run.isEmpty())
            return {};
        // Each run must be valid UTF-16 by itself: a high surrogate needs its low one directly
        // behind it, and a low one may not stand alone. A pair split over two runs is therefore
        // refused.
        for (qsizetype k = 0; k < run.size(); ++k) {
            const QChar unit = run.at(k);
            if (unit.isHighSurrogate()) {
                if (k + 1 >= run.size() || !run.at(k + 1).isLowSurrogate())
                    return {};
                ++k;
            } else if (unit.isLowSurrogate()) {
                return {};
            }
        }
        result += run;
        // Moves to the closing "-", which the loop's own step then passes.
        i = end;
    }
    return result;
}

QString stringByTrimmingSpaces(const QString &text)
{
    return text.isNull() ? QString() : trimmedOf(text, isEmailBlank);
}

QString stringByTrimmingSpacesAndQuotes(const QString &text)
{
    if (text.isNull())
        return {};
    return trimmedOf(text, [](QChar c) { return c.isSpace() || c == QLatin1Char('\'') || c == QLatin1Char('"'); });
}

QString MIMEHeaderKey(const QString &line)
{
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : line.left(colon);
}

QString MIMEHeaderValue(const QString &line)
{
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    // A colon at the very end counts as no value. Otherwise the value keeps its leading blank,
    // since nothing is trimmed here.
    if (colon < 0 || colon == line.size() - 1)
        return {};
    return line.mid(colon + 1);
}

QStringList MIMEHeaderComponentsSeparatedByCharacter(const QString &text, QChar separator)
{
    // The pair uses the same character to open and to close, which works because the splitter
    // looks for the closing character first while a section is open.
    return componentsSeparatedByCharacter(text, separator, QStringLiteral("\"\""));
}

// Each character is added to the current piece before it is judged, so quotes and brackets stay in
// the output. Splitting a;"b;c";d at ";" gives three pieces, the middle one being "b;c" with its
// quotes. A section that is never closed takes the rest of the text into the last piece.
QStringList componentsSeparatedByCharacter(const QString &text, QChar separator, const QString &brackets)
{
    QStringList pieces;
    QString current;
    QChar closing; // the character that ends the open bracketed section, null outside one
    bool escaped = false;
    for (QChar c : text) {
        current += c;
        if (!closing.isNull()) {
            // The flag lasts for one character, so after a double backslash the next quote closes
            // the string again.
            if (escaped)
                escaped = false;
            else if (c == QLatin1Char('\\') && closing == QLatin1Char('"'))
                escaped = true;
            else if (c == closing)
                closing = QChar();
            continue;
        }
        if (c == separator) {
            // The separator was already added above and is taken off again.
            current.chop(1);
            pieces.append(current);
            current.clear();
            continue;
        }
        // An odd number of bracket characters turns bracket handling off altogether, because the
        // pairs would be incomplete.
        for (qsizetype b = 0; b + 1 < brackets.size() && brackets.size() % 2 == 0; b += 2) {
            if (c == brackets.at(b)) {
                closing = brackets.at(b + 1);
                break;
            }
        }
    }
    if (!current.isEmpty())
        pieces.append(current);
    if (pieces.isEmpty())
        pieces.append(text);
    return pieces;
}

} // namespace EmailAdditions
