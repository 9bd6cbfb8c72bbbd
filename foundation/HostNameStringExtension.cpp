/*
 * Checks host names and converts them between Unicode and Punycode, label by label. A name is
 * split at its dots, the labels that need it go through the punycode library, and the result is
 * joined again. Labels that need no conversion pass unchanged. A label that fails makes the whole
 * result a null string, so callers can tell failure from an empty name.
 */
#include "HostNameStringExtension.h"

#include "GBRegexPattern.h"

#include <QtCore/QStringList>

#include <punycode.h>

#include <array>

namespace HostNameStringExtension {
namespace {

// Both sizes bound one label; output that does not fit makes the library return an error, which
// fails the conversion.
constexpr size_t EncodedCapacity = 256;
constexpr size_t DecodedCapacity = 256;
const QString AcePrefix = QStringLiteral("xn--");

bool isASCIIText(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() > 0x7e)
            return false;
    return true;
}

// Excludes values above the Unicode range and the surrogates, which are not characters by
// themselves.
bool isScalarValue(punycode_uint codePoint)
{
    return codePoint <= 0x10ffff && (codePoint < 0xd800 || codePoint > 0xdfff);
}

// Characters outside the Basic Multilingual Plane go in and come out as one code point, so a name
// converts the same way as everywhere else that reads it.
QString encodeLabel(const QString &label, bool *ok)
{
    const QList<uint> codePoints = label.toUcs4();
    std::array<char, EncodedCapacity> output {};
    // Holds the capacity going in and the length written coming out; the output has no terminator.
    size_t outputLength = output.size();
    static_assert(sizeof(punycode_uint) == sizeof(uint));
    if (punycode_encode(size_t(codePoints.size()), reinterpret_cast<const punycode_uint *>(codePoints.constData()),
            nullptr, &outputLength, output.data())
        != PUNYCODE_SUCCESS) {
        *ok = false;
        return {};
    }
    return AcePrefix + QString::fromLatin1(output.data(), qsizetype(outputLength));
}

QString decodeLabel(const QString &encoded, bool *ok)
{
    // Checked before toLatin1, which would turn a character it cannot hold into another one.
    for (const QChar c : encoded) {
        if (c.unicode() > 0x7f) {
            *ok = false;
            return {};
        }
    }
    const QByteArray input = encoded.toLatin1();
    std::array<punycode_uint, DecodedCapacity> output {};
    size_t outputLength = output.size();
    if (punycode_decode(size_t(input.size()), input.constData(), &outputLength, output.data(), nullptr)
        != PUNYCODE_SUCCESS) {
        *ok = false;
        return {};
    }
    QString label;
    for (size_t i = 0; i < outputLength; ++i) {
        // The decoder can produce numbers that are no characters; they are refused before the
        // string is built.
        if (!isScalarValue(output[i])) {
            *ok = false;
            return {};
        }
        const char32_t codePoint = output[i];
        label += QString::fromUcs4(&codePoint, 1);
    }
    return label;
}

const GBRegexPattern &hostNamePattern()
{
    // Built on first use and then shared. The pattern needs a dot and lets no label begin or end
    // with a hyphen: "a-b.com" fits, "localhost" and "-a.com" do not.
    static const GBRegexPattern pattern(
        QStringLiteral("(([a-z0-9]|[a-z0-9][a-z0-9-]*[a-z0-9])\\.)+([a-z0-9]|[a-z0-9][a-z0-9-]*[a-z0-9])"), true,
        GBRegexPattern::ExtendedType);
    return pattern;
}

} // namespace

bool isValidHostName(const QString &hostName)
{
    return !hostName.isEmpty() && hostNamePattern().match(hostName, true);
}

bool isASCIIHostName(const QString &hostName)
{
    return isASCIIText(hostName);
}

bool isUnicodeHostName(const QString &hostName)
{
    return !isASCIIHostName(hostName);
}

bool isPunycodeHostName(const QString &hostName)
{
    return hostName.contains(QLatin1Char('.') + AcePrefix) || hostName.startsWith(AcePrefix);
}

QString unicodeHostNameToPunycode(const QString &hostName)
{
    if (isASCIIHostName(hostName))
        return hostName;
    QStringList labels = hostName.split(QLatin1Char('.'));
    // The reference changes the label inside the list, which is then joined.
    for (QString &label : labels) {
        if (isASCIIText(label))
            continue;
        bool ok = true;
        label = encodeLabel(label, &ok);
        if (!ok)
            return {};
    }
    return labels.join(QLatin1Char('.'));
}

QString punycodeHostNameToUnicode(const QString &hostName)
{
    if (!isPunycodeHostName(hostName))
        return hostName;
    QStringList labels = hostName.split(QLatin1Char('.'));
    for (QString &label : labels) {
        if (!label.startsWith(AcePrefix))
            continue;
        bool ok = true;
        // The prefix is cut off first, since the decoder expects the bare Punycode.
        label = decodeLabel(label.mid(AcePrefix.size()), &ok);
        if (!ok)
            return {};
    }
    // A lone "xn--" decodes to nothing: an empty name, which is not a failure.
    const QString unicode = labels.join(QLatin1Char('.'));
    return unicode.isNull() ? QStringLiteral("") : unicode;
}

} // namespace HostNameStringExtension
