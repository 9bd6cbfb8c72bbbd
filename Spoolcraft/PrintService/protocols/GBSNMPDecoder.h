#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>
#include <optional>

// Reads BER elements from a buffer. Every read is bounded by the bytes left, so a malformed
// datagram ends in a failed read, never a read past the end.
class GBSNMPDecoder
{
public:
    // Null for empty data.
    static std::unique_ptr<GBSNMPDecoder> decoderWithData(const QByteArray &data);
    explicit GBSNMPDecoder(const QByteArray &data);

    // Single-byte tags and definite lengths of at most four length bytes; a long-form length must
    // fit the bytes left.
    bool decodeHeaderAndGetType(quint8 *type, int *length);
    // 1 to 4 content bytes, signed.
    std::optional<qint64> decodeIntegerOfLength(int length);
    // Dotted decimal; subidentifiers of at most 32 bits; the last byte ends the last one.
    std::optional<QString> decodeOIDOfLength(int length);
    // Each byte becomes the character of the same code (0 to 255), so binary values survive.
    std::optional<QString> decodeStringOfLength(int length);

    // The next count bytes, advancing past them; when fewer are left, moves to the end and
    // returns nothing.
    std::optional<QByteArray> read(int count);
    void skipData(int count);

    int bytesLeft() const { return m_current < m_end ? m_end - m_current : 0; }
    int startData() const { return 0; }
    int currentData() const { return m_current; }
    int endData() const { return m_end; }

private:
    QByteArray m_data;
    int m_current = 0;
    int m_end = 0;
};
