#pragma once

#include "platform/StringEncoding.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <stdexcept>

// Raised inside the codec for a value that cannot be written or bytes that cannot be read. The
// codec's entry points catch it; it never leaves the library.
class IPPCodingError : public std::runtime_error
{
public:
    enum Kind { InvalidArchive, Range, InvalidArgument };
    IPPCodingError(Kind kind, const QString &text)
        : std::runtime_error(text.toStdString())
        , m_kind(kind)
        , m_text(text)
    { }
    Kind kind() const { return m_kind; }
    const QString &text() const { return m_text; }

private:
    Kind m_kind;
    QString m_text;
};

// Writes the IPP binary form into a growable buffer. Lengths are signed 16-bit fields on the wire:
// a string or byte block longer than 32,767 bytes cannot be written and raises IPPCodingError
// instead of being cut.
class IPPArchiver
{
public:
    static constexpr qsizetype MaxFieldLength = 0x7FFF;

    explicit IPPArchiver(QByteArray *data);

    QByteArray *archiverData() const { return m_data; }
    quint64 cursor() const { return m_cursor; }

    const platform::StringEncoding &naturalLanguageEncoding() const { return m_naturalLanguageEncoding; }
    void setNaturalLanguageEncoding(const platform::StringEncoding &encoding) { m_naturalLanguageEncoding = encoding; }

    void ipp_encodeByte(qint8 value);
    void ipp_encodeInt16(qint16 value);
    void ipp_encodeInt32(qint32 value);
    // A 2-byte length and the bytes.
    void encodeBytes(const QByteArray &bytes);
    // A string field: the text in the encoding up to its first NUL; length 0 when absent or not
    // representable.
    void ipp_encodeString(const QString &string, const platform::StringEncoding &encoding);
    void ipp_encodeNaturalLanguageString(const QString &string) { ipp_encodeString(string, m_naturalLanguageEncoding); }
    void ipp_encodeASCIIString(const QString &string) { ipp_encodeString(string, platform::StringEncoding::ascii()); }
    void ipp_encodeOctetString(const QString &string) { ipp_encodeString(string, platform::StringEncoding::utf8()); }

    // The bytes a string field would hold (empty when absent or not representable).
    static QByteArray stringBytes(const QString &string, const platform::StringEncoding &encoding);
    static void checkLength(qsizetype length);

private:
    QByteArray *m_data;
    quint64 m_cursor = 0;
    platform::StringEncoding m_naturalLanguageEncoding = platform::StringEncoding::utf8();
};
