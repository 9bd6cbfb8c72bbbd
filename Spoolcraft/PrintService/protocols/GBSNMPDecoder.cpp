/*
 * Walks a buffer with one cursor, m_current, that only moves forward. The caller reads a header
 * for the tag and content length, then passes that length to the decode method for the content it
 * expects. The decode methods do not see the tag, so checking it is up to the caller. Content goes
 * through read(), and once that fails the cursor stands at the end, so later headers fail too.
 */
#include "GBSNMPDecoder.h"

#include <QtCore/QStringList>

std::unique_ptr<GBSNMPDecoder> GBSNMPDecoder::decoderWithData(const QByteArray &data)
{
    if (data.isEmpty())
        return nullptr;
    return std::make_unique<GBSNMPDecoder>(data);
}

GBSNMPDecoder::GBSNMPDecoder(const QByteArray &data)
    : m_data(data)
    , m_end(int(qMin<qsizetype>(data.size(), INT32_MAX)))
{ }

std::optional<QByteArray> GBSNMPDecoder::read(int count)
{
    if (count < 0 || count > bytesLeft()) {
        m_current = m_end;
        return std::nullopt;
    }
    const QByteArray bytes = m_data.mid(m_current, count);
    m_current += count;
    return bytes;
}

void GBSNMPDecoder::skipData(int count)
{
    // A count of zero or less does nothing, and a larger one stops at the end.
    if (count > 0)
        m_current += qMin(count, bytesLeft());
}

bool GBSNMPDecoder::decodeHeaderAndGetType(quint8 *type, int *length)
{
    if (bytesLeft() < 2)
        return false;
    const auto *bytes = reinterpret_cast<const quint8 *>(m_data.constData());
    const quint8 tag = bytes[m_current];
    // Multi-byte tags never occur in the messages we read.
    if ((tag & 0x1F) == 0x1F)
        return false;
    const quint8 first = bytes[m_current + 1];
    int position = m_current + 2;
    quint64 value = first;
    // A short-form length is taken as it stands: every read is bounded anyway, so a datagram cut
    // short still gives what it holds. A long-form one must fit the bytes left.
    if (first & 0x80) {
        // The low seven bits count the length bytes that follow: 82 01 2C gives a count of 2 and a
        // length of 300.
        const int count = first & 0x7F;
        // 0x80 is the indefinite form, which SNMP never uses.
        if (count < 1 || count > 4 || count > m_end - position)
            return false;
        value = 0;
        for (int i = 0; i < count; ++i)
            value = (value << 8) | bytes[position++];
        if (value > quint64(m_end - position))
            return false;
    }
    // The cursor moves and the outputs are set only here, so a failed header leaves all three
    // untouched.
    m_current = position;
    *type = tag;
    *length = int(value);
    return true;
}

std::optional<qint64> GBSNMPDecoder::decodeIntegerOfLength(int length)
{
    // A length refused here consumes nothing, so the caller can still skip the content.
    if (length < 1 || length > 4)
        return std::nullopt;
    const auto bytes = read(length);
    if (!bytes)
        return std::nullopt;
    // The first byte is read as signed and carries the sign: FF 7F gives -1 * 256 + 127 = -129.
    qint64 value = qint8(bytes->at(0));
    for (int i = 1; i < length; ++i)
        value = value * 256 + quint8(bytes->at(i));
    return value;
}

std::optional<QString> GBSNMPDecoder::decodeOIDOfLength(int length)
{
    if (length < 1)
        return std::nullopt;
    const auto bytes = read(length);
    if (!bytes)
        return std::nullopt;
    QStringList arcs;
    quint64 value = 0;
    int groups = 0;
    for (int i = 0; i < length; ++i) {
        const quint8 byte = quint8(bytes->at(i));
        if (++groups > 5)
            return std::nullopt;
        value = (value << 7) | (byte & 0x7F);
        // The content's last byte ends the last subidentifier, continuation bit or not.
        if ((byte & 0x80) && i + 1 < length)
            continue;
        // The first subidentifier holds two arcs as first * 40 + second, so with a first arc of 2
        // it may pass the 32-bit limit by 80.
        if (value > 0xFFFFFFFFull + 80)
            return std::nullopt;
        if (arcs.isEmpty()) {
            // A value of 43 gives 1 and 3; from 80 up the first arc is 2, whatever the second.
            const quint64 first = value < 40 ? 0 : value < 80 ? 1 : 2;
            arcs << QString::number(first) << QString::number(value - first * 40);
        } else {
            if (value > 0xFFFFFFFFull)
                return std::nullopt;
            arcs << QString::number(value);
        }
        value = 0;
        groups = 0;
    }
    return arcs.join(u'.');
}

std::optional<QString> GBSNMPDecoder::decodeStringOfLength(int length)
{
    if (length < 0)
        return std::nullopt;
    const auto bytes = read(length);
    if (!bytes)
        return std::nullopt;
    return QString::fromLatin1(*bytes);
}
