#include "StringHelper.h"

#include <QtCore/QStringDecoder>
#include <QtCore/QUrl>
#include <QtCore/QUuid>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace {

// The leading number of the text, read as a C number without locale: white space, an optional
// sign, digits with an optional fraction and exponent. 0 when nothing numeric leads.
template <class Number> Number stringHelperLeadingNumber(const QString &text)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    const char *begin = bytes.constData();
    const char *end = begin + bytes.size();
    bool negative = false;
    // The sign is taken off by hand because std::from_chars accepts no leading plus. A second
    // sign, as in "-+5", fails the next test and gives 0.
    if (begin != end && (*begin == '+' || *begin == '-')) {
        negative = *begin == '-';
        ++begin;
    }
    // Only a digit or a point may follow, so "inf" and "nan" stay non-numeric.
    if (begin == end || !(std::isdigit(static_cast<unsigned char>(*begin)) || *begin == '.'))
        return 0;
    Number value = 0;
    // Stops at the first character that does not fit, so "12.5abc" gives 12.5; a value too large
    // for Number is an error and gives 0.
    const auto result = std::from_chars(begin, end, value, std::chars_format::general);
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0;
    return negative ? -value : value;
}

QString decodeUnicodeEscapes(const QString &text)
{
    if (!text.contains(QLatin1String("\\u")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'\\' && i + 5 < text.size() && text.at(i + 1) == u'u') {
            const QString digits = text.mid(i + 2, 4);
            // toUShort alone would also take texts such as "0x41" or "+041", so each of the four
            // characters is checked first.
            const bool allHex = std::all_of(digits.begin(), digits.end(),
                [](QChar c) { return c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f'); });
            bool ok = false;
            const ushort code = digits.toUShort(&ok, 16);
            if (allHex && ok) {
                out.append(QChar(code));
                i += 5;
                continue;
            }
        }
        out.append(text.at(i));
    }
    return out;
}

} // namespace

QString StringHelper::stringUrlEncoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString StringHelper::stringFromUrlDecode(const QString &text)
{
    if (text.isNull())
        return QString();
    const QByteArray bytes = QByteArray::fromPercentEncoding(text.toUtf8());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a lazy object; assigning it to a QString does the conversion, which must
    // happen before hasError() is asked.
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return QString();
    // Null is kept for failure, so an empty result must not be null.
    if (decoded.isNull())
        decoded = QStringLiteral("");
    return decodeUnicodeEscapes(decoded);
}

QString StringHelper::stringByTrimmingWhiteSpaces(const QString &text)
{
    return text.trimmed();
}

std::optional<float> StringHelper::numberFromTrimmedString(const QString &text)
{
    if (text.isNull())
        return std::nullopt;
    return stringHelperLeadingNumber<float>(text);
}

QString StringHelper::valueOrEmptyString(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

QDateTime StringHelper::dateFromJavaTimestampString(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QDateTime();
    const double milliseconds = stringHelperLeadingNumber<double>(text);
    // Beyond what a date can hold the value is no date at all.
    if (std::fabs(milliseconds) > 8.64e18)
        return QDateTime();
    // The limit above lies below the qint64 maximum of about 9.22e18, so the rounding cannot
    // overflow. "1500" gives 1.5 seconds after the start of 1970 in UTC.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(milliseconds)), Qt::UTC);
}

QString StringHelper::stringForJavaTimestampFromDate(const QDateTime &date)
{
    if (!date.isValid())
        return QStringLiteral("");
    return QString::number(date.toMSecsSinceEpoch());
}

QString StringHelper::base64StringFromData(const QByteArray &data)
{
    return QString::fromLatin1(data.toBase64());
}

QString StringHelper::GetUUID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}
