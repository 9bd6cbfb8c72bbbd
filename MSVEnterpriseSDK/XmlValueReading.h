#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

// How the SDK's parsers read element texts and attribute values into typed fields.
namespace XmlValueReading {

// Trimmed, read as a single-precision number and truncated toward zero; 0 when missing or not
// numeric, clamped to the 32-bit range.
qint32 integerValue(const QString &text);
// The same reading kept as a number; nothing when missing.
std::optional<double> numberValue(const QString &text);
// Milliseconds since 1970; invalid when missing or empty.
QDateTime timestampValue(const QString &text);
// Percent-decoded as UTF-8; null when missing or not valid UTF-8.
QString decodedValue(const QString &text);
// White space, an optional sign and zeros skipped, then "Y", "y", "T", "t" or a digit 1-9 is true.
bool booleanValue(const QString &text);

} // namespace XmlValueReading
