#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <memory>

// BER tag bytes and value type codes of the SNMP v1 messages the client reads and writes.
namespace GBSNMPTag {
constexpr quint8 Integer = 0x02;
constexpr quint8 OctetString = 0x04;
constexpr quint8 Null = 0x05;
constexpr quint8 ObjectIdentifier = 0x06;
constexpr quint8 Sequence = 0x30;
constexpr quint8 IpAddress = 0x40;
constexpr quint8 Counter32 = 0x41;
constexpr quint8 Gauge32 = 0x42;
constexpr quint8 TimeTicks = 0x43;
constexpr quint8 GetRequest = 0xA0;
constexpr quint8 GetNextRequest = 0xA1;
constexpr quint8 GetResponse = 0xA2;
constexpr quint8 SetRequest = 0xA3;
} // namespace GBSNMPTag

enum GBSNMPValueType : qint32 {
    GBSNMPValueTypeOctetString = 0,
    GBSNMPValueTypeBoolean = 1,
    GBSNMPValueTypeInteger = 2,
    GBSNMPValueTypeSequence = 3,
    GBSNMPValueTypeSet = 4,
    GBSNMPValueTypeObjectIdentifier = 5,
    GBSNMPValueTypeNull = 6,
    GBSNMPValueTypeOther = 7,
};

// Appends BER elements to a growing buffer. Operations that cannot write their element return
// false and leave the buffer as it was.
class GBSNMPEncoder
{
public:
    // Contents longer than this are not written (two length bytes at most).
    static constexpr int MaximumLength = 0xFFFF;

    static std::unique_ptr<GBSNMPEncoder> encoder() { return std::make_unique<GBSNMPEncoder>(); }

    void appendData(const QByteArray &data) { m_data.append(data); }
    bool encodeHeaderOfType(quint8 type, int length);
    bool appendData(const QByteArray &data, quint8 type);
    // Two's complement, shortest form; INTEGER takes 32-bit signed values, the unsigned
    // application types (Counter32, Gauge32, TimeTicks) 0 to 2^32-1.
    bool encodeIntValue(qint64 value, quint8 type);
    // 7-bit ASCII, one byte a character; other text is written as an empty string.
    bool encodeStringValue(const QString &value, quint8 type);
    // Dotted decimal with at least two arcs, one leading "." allowed; false for other text.
    bool encodeOIDValue(const QString &oid, quint8 type);
    bool encodeNulValueOfType(quint8 type);

    const QByteArray &data() const { return m_data; }

    // The content bytes of an object identifier, or empty for text that is none.
    static QByteArray OIDContent(const QString &oid);

private:
    QByteArray m_data;
};
