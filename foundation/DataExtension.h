#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

// Extensions of byte data.
namespace MPExtension {

// The bytes of a text file, unchanged, with the IANA name of the character set it is written in
// stored into *usedEncoding (required). Nothing when the file cannot be read or is not text in
// UTF-8 (or UTF-16/32 with a byte order mark), Shift JIS or ISO Latin 1.
std::optional<QByteArray> initTextDataWithContentsOfURL(const QUrl &url, QString *usedEncoding);

// Base64 text of the bytes (standard alphabet, "=" padding) with "\r\n" between lines of 76
// characters, as mail bodies and data URIs of saved pages carry it.
QByteArray base64StringFromData(const QByteArray &data);

// The MD5 digest of the bytes as 32 lower-case hexadecimal characters.
QString MD5Hash(const QByteArray &data);

} // namespace MPExtension
