#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

// String conversions used across the SDK.
class StringHelper
{
public:
    // Percent-encodes the text's UTF-8 bytes; only letters, digits and "-._~" stay as they are,
    // so "|" and "$" never appear in the result.
    static QString stringUrlEncoded(const QString &text);
    // Replaces the percent escapes and reads the bytes as UTF-8; "\uXXXX" in the decoded text
    // stands for that character. Bytes that are not valid UTF-8 give a null text.
    static QString stringFromUrlDecode(const QString &text);
    static QString stringByTrimmingWhiteSpaces(const QString &text);
    // The trimmed text read as a single-precision number (a non-numeric text reads as 0);
    // nothing for a null text.
    static std::optional<float> numberFromTrimmedString(const QString &text);
    static QString valueOrEmptyString(const QString &text);
    // Milliseconds since 1970 as a date; invalid for a null or empty text.
    static QDateTime dateFromJavaTimestampString(const QString &text);
    // The date as whole milliseconds since 1970; the empty text for an invalid date.
    static QString stringForJavaTimestampFromDate(const QDateTime &date);
    static QString base64StringFromData(const QByteArray &data);
    // A new random UUID, 36 characters, upper case.
    static QString GetUUID();
    static QString createUUID() { return GetUUID(); }
};
