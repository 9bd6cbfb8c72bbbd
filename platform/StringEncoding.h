#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace platform {

// A character encoding for converting between text and bytes, named by its character-set name.
// The default value is the invalid encoding. Conversions are strict: bytes that are not valid text
// in the encoding, or text the encoding cannot represent, give no result.
class StringEncoding
{
public:
    StringEncoding() = default;

    static StringEncoding utf8();
    static StringEncoding utf16(); // with a byte order mark when encoding
    static StringEncoding isoLatin1();
    static StringEncoding shiftJIS();
    static StringEncoding ascii();

    // The encoding an IANA character-set name (or a known alias) stands for; invalid when unknown.
    static StringEncoding fromIANACharsetName(const QString &name);

    bool isValid() const { return !m_name.isEmpty(); }
    // The IANA name in lower case ("utf-8", "iso-8859-1", "shift_jis"); empty when invalid.
    QString IANACharsetName() const;

    std::optional<QString> decode(const QByteArray &bytes) const;
    std::optional<QByteArray> encode(const QString &text) const;

    friend bool operator==(const StringEncoding &a, const StringEncoding &b) { return a.m_name == b.m_name; }

private:
    explicit StringEncoding(QByteArray name)
        : m_name(std::move(name))
    { }
    QByteArray m_name; // the converter's canonical name
};

} // namespace platform
