/*
 * Converts, escapes, parses and checks strings: percent encoding, XML entities, identifiers,
 * key-value lists, addresses and temporary file names. Most functions are independent and keep no
 * state beyond constant tables and patterns built once. The short forms fill in a default, such as
 * UTF-8 or the full set of XML characters, and pass on to the general form that does the work.
 * Conversions that can fail answer with a null string, so callers should tell null from empty.
 */
#include "StringExtension.h"

#include "foundation/DataExtension.h"
#include "foundation/GBRegexPattern.h"
#include "platform/DateFormatter.h"

#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QUuid>

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace MPExtension {

using platform::StringEncoding;

namespace {

#define LOCAL_CHARACTER "[a-z0-9!#$%&'*+/=?^_`{|}~-]"
// Runs of the allowed characters joined by single dots: "a.b" fits, while ".a", "a." and "a..b" do
// not.
#define LOCAL_PART LOCAL_CHARACTER "+(\\." LOCAL_CHARACTER "+)*"
// A label begins and ends with a letter or digit and may have hyphens only in between, so "a-b"
// fits and "-a" does not.
#define DOMAIN_LABEL "[a-z0-9]([a-z0-9-]*[a-z0-9])?"

const GBRegexPattern &localPartPattern()
{
    static const GBRegexPattern pattern(QStringLiteral(LOCAL_PART), true, GBRegexPattern::ExtendedType);
    return pattern;
}

const GBRegexPattern &addressPattern()
{
    static const GBRegexPattern pattern(
        QStringLiteral(LOCAL_PART "@(" DOMAIN_LABEL "\\.)+" DOMAIN_LABEL), true, GBRegexPattern::ExtendedType);
    return pattern;
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Tabs and Unicode space separators count, line breaks do not, so trimming a key or value leaves a
// line break at its ends in place.
bool isWhiteSpace(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// Narrows the range from both ends and copies once. The begin < end tests stop the two loops from
// crossing when all of the text is trimmed, which gives an empty result.
template <typename Predicate> QString trimmedBy(const QString &text, Predicate trim)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && trim(text.at(begin)))
        ++begin;
    while (end > begin && trim(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// The order of the list does not matter, as both functions that take it handle the ampersand
// separately.
const QStringList AllSpecialCharacters { QStringLiteral("&"), QStringLiteral("<"), QStringLiteral(">"),
    QStringLiteral("\""), QStringLiteral("'") };

} // namespace

StringEncoding encodingWithIANACharsetName(const QString &name)
{
    if (name.isNull())
        return {};
    return StringEncoding::fromIANACharsetName(name);
}

QString IANACharsetNameWithEncoding(const StringEncoding &encoding)
{
    return encoding.isValid() ? encoding.IANACharsetName() : QString();
}

QString persentEncodedString(const QString &text)
{
    return persentEncodedStringWithEncoding(text, StringEncoding::utf8());
}

// The bytes of the encoded text are escaped, not its characters, so the result depends on the
// encoding: "é" is "%C3%A9" in UTF-8 and "%E9" in Latin-1. Null when the encoding cannot express
// the text.
QString persentEncodedStringWithEncoding(const QString &text, const StringEncoding &encoding)
{
    const std::optional<QByteArray> bytes = encoding.encode(text);
    if (!bytes)
        return {};
    // Leaves only letters, digits and "-._~" as they are.
    return QString::fromLatin1(bytes->toPercentEncoding());
}

QString persentEncodedStringWithMaxLength(const QString &text, qsizetype maxLength)
{
    QString result(QLatin1String(""));
    for (QChar unit : text) {
        const QString piece = persentEncodedString(QString(unit));
        // Stops at the first piece that does not fit, so the result is a prefix of the full
        // encoding and no escape is cut in half. For "aé" and a limit of 6, "a" takes 1, "%C3%A9"
        // would make 7, and the result is "a".
        if (piece.isNull() || result.size() + piece.size() > maxLength)
            break;
        result += piece;
    }
    return result;
}

QString persentDecodedString(const QString &text)
{
    return persentDecodedStringWithEncoding(text, StringEncoding::utf8());
}

QString persentDecodedStringWithEncoding(const QString &text, const StringEncoding &encoding)
{
    if (!encoding.isValid())
        return {};
    return persentDecodedStringWithDecoder(text, [&encoding](const QByteArray &run) { return encoding.decode(run); });
}

// Neighbouring escapes are gathered into one run of bytes and decoded together, because one
// character may take several: "%C3%A9" must reach the decoder as two bytes to become "é". Other
// characters are copied as they are, "+" included. A malformed escape or a run the decoder refuses
// makes the whole result null.
QString persentDecodedStringWithDecoder(
    const QString &text, const std::function<std::optional<QString>(const QByteArray &)> &decode)
{
    QString result(QLatin1String(""));
    QByteArray run;
    // Decodes the bytes gathered so far. It has to run before a plain character is appended, to
    // keep the order of the text, and once more after the loop for escapes at the very end.
    auto flush = [&]() {
        if (run.isEmpty())
            return true;
        const std::optional<QString> decoded = decode(run);
        run.clear();
        if (!decoded)
            return false;
        result += *decoded;
        return true;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('%')) {
            if (!flush())
                return {};
            result += text.at(i);
            continue;
        }
        // Both digits must lie inside the text: in "%41" the index i + 2 is 2 and the size 3,
        // which passes, while "%4" at the end is refused.
        const int high = i + 2 < text.size() ? hexValue(text.at(i + 1)) : -1;
        const int low = high >= 0 ? hexValue(text.at(i + 2)) : -1;
        if (low < 0)
            return {};
        run.append(char(high * 16 + low));
        i += 2;
    }
    if (!flush())
        return {};
    return result;
}

QString generateUUID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString generateNonce()
{
    // Swapping the four hyphens for "a" keeps the length at 36 and leaves only lowercase
    // hexadecimal digits.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().replace(QLatin1Char('-'), QLatin1Char('a'));
}

const QMap<QString, QString> &predefinedEntityReferences()
{
    static const QMap<QString, QString> entities {
        { QStringLiteral("&"), QStringLiteral("&amp;") },
        { QStringLiteral("<"), QStringLiteral("&lt;") },
        { QStringLiteral(">"), QStringLiteral("&gt;") },
        { QStringLiteral("\""), QStringLiteral("&quot;") },
        { QStringLiteral("'"), QStringLiteral("&apos;") },
    };
    return entities;
}

// Replaces the listed characters with their entities; listed strings that are not in the table are
// ignored.
QString stringByResolvingXMLEntities(const QString &text, const QStringList &characters)
{
    const QMap<QString, QString> &entities = predefinedEntityReferences();
    const QString ampersand = QStringLiteral("&");
    QString result = text;
    QStringList remaining = characters;
    // The ampersand goes first, because the other entities contain one: done last, it would turn
    // "<" into "&lt;" and then into "&amp;lt;". removeAll also drops repeats from the list, so it
    // is not escaped twice.
    if (remaining.contains(ampersand)) {
        result.replace(ampersand, entities.value(ampersand));
        remaining.removeAll(ampersand);
    }
    for (const QString &character : std::as_const(remaining)) {
        const auto entity = entities.constFind(character);
        if (entity != entities.constEnd() && !character.isEmpty())
            result.replace(character, *entity);
    }
    return result;
}

QString stringByResolvingAllXMLEntities(const QString &text)
{
    return stringByResolvingXMLEntities(text, AllSpecialCharacters);
}

QString stringByUnresolvingXMLEntities(const QString &text, const QStringList &characters)
{
    const QMap<QString, QString> &entities = predefinedEntityReferences();
    const QString ampersand = QStringLiteral("&");
    QString result = text;
    for (const QString &character : characters) {
        if (character == ampersand)
            continue;
        const auto entity = entities.constFind(character);
        if (entity != entities.constEnd())
            result.replace(*entity, character);
    }
    // The ampersand comes last, the reverse of the escaping order. "&amp;lt;" thus becomes "&lt;",
    // the text that was escaped; done first, it would go on to become "<".
    if (characters.contains(ampersand))
        result.replace(entities.value(ampersand), ampersand);
    return result;
}

QString stringByUnresolvingAllXMLEntities(const QString &text)
{
    return stringByUnresolvingXMLEntities(text, AllSpecialCharacters);
}

QString stringByRemovingLastPathSeparator(const QString &text)
{
    // Takes off one separator at most: "a//" becomes "a/", and "/" becomes empty.
    return text.endsWith(QLatin1Char('/')) ? text.left(text.size() - 1) : text;
}

// Calls the function with each UTF-16 unit. No value keeps the unit and an empty string deletes
// it. A character outside the basic plane arrives as two separate calls.
QString stringByReplacingCharactersUsingFunction(
    const QString &text, const std::function<std::optional<QString>(char16_t unit)> &function)
{
    if (text.isEmpty() || !function)
        return text;
    QString result;
    bool replaced = false;
    // Start of the text not yet copied. For "a<b" with "<" replaced, the unit at index 1 first
    // copies "a", then adds the replacement and moves this to 2, and the tail "b" follows after
    // the loop.
    qsizetype keptFrom = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const std::optional<QString> replacement = function(text.at(i).unicode());
        if (!replacement)
            continue;
        replaced = true;
        result += QStringView(text).mid(keptFrom, i - keptFrom);
        result += *replacement;
        keptFrom = i + 1;
    }
    if (!replaced)
        return text;
    result += QStringView(text).mid(keptFrom);
    return result;
}

QString MD5HashUsingEncoding(const QString &text, const StringEncoding &encoding)
{
    // Empty text gives a null string and not the hash of no bytes.
    if (text.isEmpty())
        return {};
    const std::optional<QByteArray> bytes = encoding.encode(text);
    if (!bytes)
        return {};
    return MD5Hash(*bytes);
}

// Splits the text at the divider and each piece at its first separator. With ";" and "=", the text
// "a=1; b='x=y'" gives a with 1 and b with x=y. Nothing is returned for an empty divider or
// separator, or for a text shorter than the separator.
std::optional<QMap<QString, QString>> parseKeyValuePairsWithDivider(
    const QString &text, const QString &divider, const QString &separator)
{
    if (divider.isEmpty() || separator.isEmpty() || text.size() < separator.size())
        return std::nullopt;
    QMap<QString, QString> pairs;
    const auto isValueTrim = [](QChar c) { return isWhiteSpace(c) || c == QLatin1Char('\'') || c == QLatin1Char('"'); };
    for (const QString &piece : text.split(divider)) {
        if (piece.isEmpty())
            continue;
        const qsizetype at = piece.indexOf(separator);
        QString key = at < 0 ? piece : piece.left(at);
        // A piece without separator becomes a key with an empty value.
        QString value = at < 0 ? QString(QLatin1String("")) : piece.mid(at + separator.size());
        if (!key.isEmpty())
            key = trimmedBy(key, isWhiteSpace);
        // White space and both kinds of quotes are trimmed from values in any mix, but keys lose
        // only white space.
        if (!value.isEmpty())
            value = trimmedBy(value, isValueTrim);
        // A key that occurs again replaces the earlier value.
        pairs.insert(key, value);
    }
    return pairs;
}

QDateTime dateWithFormat(const QString &text, const QString &format)
{
    return platform::DateFormatter(format).dateFromString(text);
}

bool isValidIPAddress(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // inet_pton reads a C string and would stop at an embedded zero, judging only the part before
    // it.
    if (bytes.contains('\0'))
        return false;
    // Sized for the longer IPv6 form, so it holds either result.
    unsigned char address[sizeof(struct in6_addr)];
    const int family = text.contains(QLatin1Char(':')) ? AF_INET6 : AF_INET;
    return ::inet_pton(family, bytes.constData(), address) == 1;
}

bool isValidEmailAddress(const QString &text)
{
    return text.size() <= 254 && addressPattern().match(text, true);
}

bool isValidEmailLocalPart(const QString &text)
{
    return text.size() <= 63 && localPartPattern().match(text, true);
}

// The same pattern as isValidEmailLocalPart, without a limit on the length.
bool isValidEmailID(const QString &text)
{
    return localPartPattern().match(text, true);
}

QString makeTemporaryFileNameFromTemplateWithSuffix(const QString &pathTemplate, const QString &suffix)
{
    const QByteArray path = pathTemplate.toUtf8();
    // Only the length of the suffix is used, so the template must already end with it. It is
    // counted in UTF-8 bytes, as the system call expects.
    const qsizetype suffixLength = suffix.toUtf8().size();
    // The limit leaves room in the buffer for the terminating zero, which is copied along with the
    // path.
    if (path.size() >= 1024 || path.contains('\0'))
        return {};
    char buffer[1024];
    std::memcpy(buffer, path.constData(), size_t(path.size()) + 1);
    // The system call replaces only the last six X's of the run; the ones before them are made
    // random here, so that the whole run is replaced.
    constexpr qsizetype SystemRun = 6;
    // For "/tmp/aXXXXXXXX.txt" with ".txt", the path has 18 bytes, the run ends at 14 and the
    // search back finds its start at 6. Bytes 6 and 7 are filled here, and 8 to 13 are left for
    // the system call.
    const qsizetype runEnd = path.size() - suffixLength;
    qsizetype runStart = runEnd;
    while (runStart > 0 && runStart <= path.size() && buffer[runStart - 1] == 'X')
        --runStart;
    static constexpr char Characters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // The size of the array counts its terminating zero, which is taken off so that it cannot be
    // picked.
    for (qsizetype i = runStart; i < runEnd - SystemRun; ++i)
        buffer[i] = Characters[QRandomGenerator::system()->bounded(int(sizeof Characters - 1))];
    // Both create the file with mode 0600 and O_EXCL, so the name is ours alone.
    const int descriptor = suffixLength > 0 ? ::mkstemps(buffer, int(suffixLength)) : ::mkstemp(buffer);
    if (descriptor < 0)
        return {};
    ::close(descriptor);
    // The descriptor is closed but the empty file stays on disk, which keeps the name taken;
    // removing it is up to the caller.
    return QString::fromUtf8(buffer);
}

} // namespace MPExtension
