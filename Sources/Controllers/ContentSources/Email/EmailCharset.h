#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

// Character-set conversion for mail text. Mail arrives in every charset (ISO-8859-2, Shift_JIS,
// KOI8-R...), more than Qt converts on its own, so conversion goes through the C library's iconv.
// Charsets are named as mail names them (IANA names and their aliases, any case).
namespace EmailCharset {

// Whether the charset name is one the converter knows.
bool isKnownCharset(const QString &charset);
// The bytes read in the charset; nothing for an unknown charset or bytes that are not valid in it.
std::optional<QString> decode(const QByteArray &bytes, const QString &charset);
// The text written in the charset; nothing for an unknown charset or text it cannot represent.
std::optional<QByteArray> encode(const QString &text, const QString &charset);

} // namespace EmailCharset
