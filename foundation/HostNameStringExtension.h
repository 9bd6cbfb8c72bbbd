#pragma once

#include <QtCore/QString>

// Host names typed by the user: validation, and conversion of internationalised names between
// their Unicode form and their ASCII (Punycode) form, label by label. No case folding or Unicode
// normalisation is applied.
namespace HostNameStringExtension {

// Two or more dot-separated labels of letters, digits and "-", no label beginning or ending with
// "-"; case ignored. An IPv4 literal passes; empty text does not.
bool isValidHostName(const QString &hostName);
// Every character lies in U+0000 to U+007E (true for empty text).
bool isASCIIHostName(const QString &hostName);
bool isUnicodeHostName(const QString &hostName);
// Contains ".xn--" or begins with "xn--" (case-sensitive).
bool isPunycodeHostName(const QString &hostName);

// Each label with characters outside U+0000 to U+007E becomes "xn--" and its Punycode form; null
// when a label cannot be encoded (more than 256 bytes of output).
QString unicodeHostNameToPunycode(const QString &hostName);
// Each label beginning with "xn--" becomes its decoded form; null when a label cannot be decoded.
QString punycodeHostNameToUnicode(const QString &hostName);

} // namespace HostNameStringExtension
