#pragma once

#include "platform/StringEncoding.h"

#include <QtCore/QDateTime>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

// Text handling shared by every layer. A null QString stands for "no result".
namespace MPExtension {

// The encoding of an IANA character-set name; invalid for a null or unknown name.
platform::StringEncoding encodingWithIANACharsetName(const QString &name);
// The IANA name of the encoding ("utf-8"); null for an invalid encoding.
QString IANACharsetNameWithEncoding(const platform::StringEncoding &encoding);

// Percent-escapes the text's bytes in the encoding (UTF-8 unless given) so that it can stand as one
// URL path or query value: everything but letters, digits and "-._~" is escaped. Null when the text
// cannot be written in the encoding.
QString persentEncodedString(const QString &text);
QString persentEncodedStringWithEncoding(const QString &text, const platform::StringEncoding &encoding);
// The longest escaped prefix, character by character, that fits in maxLength characters; a character
// whose escape does not fit ends it.
QString persentEncodedStringWithMaxLength(const QString &text, qsizetype maxLength);
// Replaces every "%" and two hexadecimal digits by its byte, read in the encoding (UTF-8 unless
// given). Null for a malformed escape or bytes that are not valid text in the encoding.
QString persentDecodedString(const QString &text);
QString persentDecodedStringWithEncoding(const QString &text, const platform::StringEncoding &encoding);
// Percent-decoding where each run of escaped bytes is turned into text by `decode` (null when a
// run is not valid in its character set, which makes the whole result null).
QString persentDecodedStringWithDecoder(
    const QString &text, const std::function<std::optional<QString>(const QByteArray &)> &decode);

// A new random UUID: 36 upper-case characters in groups of 8, 4, 4, 4 and 12.
QString generateUUID();
// A new random UUID in lower case with every "-" replaced by "a".
QString generateNonce();

// Each of the five XML special characters to its entity ("&" -> "&amp;").
const QMap<QString, QString> &predefinedEntityReferences();
// Escapes the listed special characters ("&" first, so entities are not escaped twice).
QString stringByResolvingXMLEntities(const QString &text, const QStringList &characters);
QString stringByResolvingAllXMLEntities(const QString &text);
// Turns the entities of the listed characters back ("&amp;" last, so only one level is undone).
QString stringByUnresolvingXMLEntities(const QString &text, const QStringList &characters);
QString stringByUnresolvingAllXMLEntities(const QString &text);

// The text without one trailing "/".
QString stringByRemovingLastPathSeparator(const QString &text);

// Calls the function for every UTF-16 unit; a text it answers replaces the unit, nothing keeps it.
QString stringByReplacingCharactersUsingFunction(
    const QString &text, const std::function<std::optional<QString>(char16_t unit)> &function);

// The MD5 digest (32 lower-case hexadecimal characters) of the text's bytes in the encoding; null
// for an empty text or one the encoding cannot represent.
QString MD5HashUsingEncoding(const QString &text, const platform::StringEncoding &encoding);

// Splits "key<separator>value<divider>key<separator>value..." into a dictionary. Keys are trimmed of
// white space, values of white space and quotes; a later key replaces an earlier one. Nothing when the
// divider or separator is empty or the text is shorter than the separator.
std::optional<QMap<QString, QString>> parseKeyValuePairsWithDivider(
    const QString &text, const QString &divider, const QString &separator);

// The date the text holds in the date-field pattern, in the device's locale and time zone; invalid
// when the text does not match.
QDateTime dateWithFormat(const QString &text, const QString &format);

// An IPv4 literal (four dotted numbers 0-255), or an IPv6 literal when the text holds a ":".
bool isValidIPAddress(const QString &text);
bool isValidEmailAddress(const QString &text); // at most 254 characters
bool isValidEmailLocalPart(const QString &text); // at most 63 characters
bool isValidEmailID(const QString &text); // a local part of any length

// Creates a new empty file, readable and writable by the owner only, from a path template whose
// trailing run of "X" (before the suffix, when given) is replaced by a unique text. The path made,
// or null when the file cannot be made or the template is 1024 bytes or longer in UTF-8.
QString makeTemporaryFileNameFromTemplateWithSuffix(const QString &pathTemplate, const QString &suffix = QString());

} // namespace MPExtension
