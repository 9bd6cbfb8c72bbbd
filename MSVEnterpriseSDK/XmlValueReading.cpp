/*
 * Converts XML text to typed values, leaving number, date and percent decoding to StringHelper and
 * adding range limits and the boolean rule here.
 */
#include "XmlValueReading.h"

#include "StringHelper.h"

#include <limits>

namespace XmlValueReading {

qint32 integerValue(const QString &text)
{
    // Single precision holds whole numbers exactly up to 16777216, so "16777217" reads as
    // 16777216.
    const float value = StringHelper::numberFromTrimmedString(text).value_or(0.0f);
    // As a float this limit is rounded up to 2147483648, so the comparison catches values whose
    // conversion to qint32 would overflow.
    if (value >= 2147483647.0f)
        return std::numeric_limits<qint32>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<qint32>::min();
    return qint32(value);
}

std::optional<double> numberValue(const QString &text)
{
    const auto value = StringHelper::numberFromTrimmedString(text);
    if (!value)
        return std::nullopt;
    return double(*value);
}

QDateTime timestampValue(const QString &text)
{
    return StringHelper::dateFromJavaTimestampString(text);
}

QString decodedValue(const QString &text)
{
    return StringHelper::stringFromUrlDecode(text);
}

bool booleanValue(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    while (i < text.size() && text.at(i) == u'0')
        ++i;
    // Nothing left after the zeros, as in "" or "000", means false.
    if (i >= text.size())
        return false;
    // Only this one character decides: "-07" is true through the 7, while "0.5" is false because
    // the point follows the zero.
    const QChar c = text.at(i);
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

} // namespace XmlValueReading
