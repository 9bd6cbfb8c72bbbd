#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <array>
#include <optional>

// Text codecs and small parsers of mail: Base64, RFC 2047 encoded words, quoted-printable, header
// dates, mailboxes and addresses, IMAP modified UTF-7, header splitting. Pure functions; any thread.
// Charsets are named as mail names them and converted by EmailCharset. A null QString is "no result".
namespace EmailAdditions {

// Base64 ------------------------------------------------------------------------------------------

// 256 entries by character code: the 6-bit value of an alphabet character, -1 for blanks to skip
// (tab, line feed, form feed, carriage return, space), -2 for every other code ("=" included).
const std::array<qint16, 256> &base64DecodingTable();
// Standard Base64 with "=" fill and "\r\n" after every 76 characters (so an output whose length is
// a multiple of 76 ends with "\r\n"). Empty data gives the empty string.
QString base64StringFromData(const QByteArray &data);
// Nothing for text that is not ASCII, holds a character outside the alphabet, or has a lone "="
// right after the first character of a group. Incomplete bytes at the end are dropped.
std::optional<QByteArray> dataFromBase64EncodedString(const QString &text);
// Quoted-printable data is decoded as text (stringByQuatedPrintableDecoding); always nothing.
std::optional<QByteArray> dataFromQuatedPrintableEncodedString(const QString &text);

// Dates -------------------------------------------------------------------------------------------

// A Date header ("Tue, 3 Jun 2014 10:15:30 +0200 (CEST)"); invalid when not readable.
QDateTime dateFromEmailDateString(const QString &text);

// Header dictionaries (name -> raw value) ----------------------------------------------------------

// The unfolded block split into lines and each line at its first ":"; values trimmed.
QMap<QString, QString> headersFromString(const QString &block);
// The value of the first name (in key order) equal to the key ignoring case; null when none.
QString valueForCaseInsensitiveKey(const QMap<QString, QString> &headers, const QString &key);
// The text before the first ";" (all of it without one); null for null.
QString valueFromHeaderValue(const QString &value);
// The parameters after the main value, names in lower case, values trimmed of blanks and quotes.
QMap<QString, QString> attributesFromHeaderValue(const QString &value);
// The main value of Content-Type / Content-Disposition, and the named parameters.
QString contentType(const QMap<QString, QString> &headers);
QString disposition(const QMap<QString, QString> &headers);
QString contentTypeParameter(const QMap<QString, QString> &headers, const QString &name);
QString contentTypeBoundary(const QMap<QString, QString> &headers); // double quotes removed
QString dispositionFileName(const QMap<QString, QString> &headers);
QString contentID(const QMap<QString, QString> &headers); // "<" and ">" trimmed

// Strings -----------------------------------------------------------------------------------------

// An RFC 2047 "B" word in the charset, or the text itself when every character is below 127.
// Null when the text cannot be written in the charset.
QString stringByBase64EncodedWordEncoding(const QString &text, const QString &charset);
// Every encoded word replaced by its text, last first. Q words fall back to their raw text when
// they do not decode; B words that do not decode stay as they are. Blanks between words stay.
QString stringByEncodedWordDecoding(const QString &text);
// Without any "\r\n\t".
QString stringByUnfolding(const QString &text);
// "=XX" escapes read in the charset; null for a bad escape, a soft line break or invalid bytes.
QString stringByQuatedPrintableDecoding(const QString &text, const QString &charset);
QString stringByBase64Decoding(const QString &text, const QString &charset);
// "%XX" runs read in the charset, other characters kept; null for a bad escape or invalid bytes.
QString stringByPercentDecoding(const QString &text, const QString &charset);
// "Name <address>": the name without double quotes, null when there is none.
QString nameFromEmailMailbox(const QString &text);
// The address in the last "<...>", else the trimmed text; null for an empty "<>".
QString addressFromEmailMailbox(const QString &text);
// The parts before and after the "@" of a valid address; the text itself / null otherwise.
QString accountFromEmailAddress(const QString &text);
QString domainFromEmailAddress(const QString &text);
bool isEqualCaseInsensitiveToString(const QString &text, const QString &other);
// An IMAP mailbox name decoded from modified UTF-7; null for text that is not pure printable ASCII
// or not valid modified UTF-7.
QString stringByIMAPUTF7Decoding(const QString &text);
QString stringByTrimmingSpaces(const QString &text);
QString stringByTrimmingSpacesAndQuotes(const QString &text); // white space, "'" and '"'
// A header line's name (before the first ":") and value (after it); null when absent.
QString MIMEHeaderKey(const QString &line);
QString MIMEHeaderValue(const QString &line);
// The text split at the separator outside double-quoted strings (a backslash escapes a quote inside
// one). Empty pieces between separators count, a trailing empty piece does not; a text that gives
// no piece is its own only piece.
QStringList MIMEHeaderComponentsSeparatedByCharacter(const QString &text, QChar separator);
// The general splitter: the bracket string is read two characters at a time as opening and closing
// character; a separator between an opening and its closing character does not split.
QStringList componentsSeparatedByCharacter(const QString &text, QChar separator, const QString &brackets);

} // namespace EmailAdditions
