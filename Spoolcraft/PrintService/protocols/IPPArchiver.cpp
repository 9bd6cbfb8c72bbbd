/*
 * Appends integers, byte blocks and strings to a byte array, high byte first, and counts the bytes
 * in a cursor. Strings pass through stringBytes and then encodeBytes, which writes the length
 * prefix. The array belongs to the caller and must outlive the archiver.
 */
#include "IPPArchiver.h"

IPPArchiver::IPPArchiver(QByteArray *data)
    : m_data(data)
{ }

void IPPArchiver::ipp_encodeByte(qint8 value)
{
    m_data->append(char(value));
    m_cursor += 1;
}

void IPPArchiver::ipp_encodeInt16(qint16 value)
{
    const quint16 bits = quint16(value);
    m_data->append(char(bits >> 8));
    m_data->append(char(bits & 0xFF));
    m_cursor += 2;
}

void IPPArchiver::ipp_encodeInt32(qint32 value)
{
    const quint32 bits = quint32(value);
    for (int shift = 24; shift >= 0; shift -= 8)
        m_data->append(char((bits >> shift) & 0xFF));
    m_cursor += 4;
}

void IPPArchiver::checkLength(qsizetype length)
{
    if (length < 0 || length > MaxFieldLength)
        throw IPPCodingError(IPPCodingError::Range,
            QStringLiteral("Length %1 does not fit a 2-byte length field (at most %2)")
                .arg(length)
                .arg(MaxFieldLength));
}

void IPPArchiver::encodeBytes(const QByteArray &bytes)
{
    // Checked before anything is appended, so a refused block leaves the buffer untouched and the
    // cast to qint16 below cannot lose bits.
    checkLength(bytes.size());
    ipp_encodeInt16(qint16(bytes.size()));
    if (!bytes.isEmpty()) {
        m_data->append(bytes);
        m_cursor += quint64(bytes.size());
    }
}

QByteArray IPPArchiver::stringBytes(const QString &string, const platform::StringEncoding &encoding)
{
    if (string.isEmpty())
        return {};
    const auto bytes = encoding.encode(string);
    if (!bytes)
        return {};
    // A NUL at index 2 keeps just the first two bytes.
    const qsizetype nul = bytes->indexOf('\0');
    return nul < 0 ? *bytes : bytes->left(nul);
}

void IPPArchiver::ipp_encodeString(const QString &string, const platform::StringEncoding &encoding)
{
    encodeBytes(stringBytes(string, encoding));
}
