#pragma once

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>

class GBSNMPDecoder;
class GBSNMPEncoder;

// One variable binding: an object identifier and a typed value.
// Values: qint64 for tags with bit 0x02 (INTEGER, Gauge32, TimeTicks: 1 to 4 bytes, signed);
// QString for tags with bit 0x04 (OCTET STRING, and object identifiers as their raw bytes), one
// character per byte; none for NULL. The type is the tag that arrived.
class GBSNMPVariable
{
public:
    GBSNMPVariable(const QString &OID, qint32 type, const QVariant &value);
    static std::shared_ptr<GBSNMPVariable> nullVariableWithOID(const QString &OID);
    // Null when the binding is malformed or its value of a type we do not read (Counter32,
    // IpAddress); the decoder is then past the binding.
    static std::shared_ptr<GBSNMPVariable> variableWithDecoder(GBSNMPDecoder &decoder);

    const QString &OID() const { return m_OID; }
    qint32 type() const { return m_type; }
    const QVariant &value() const { return m_value; }

    // The SEQUENCE of the binding; empty when the OID or value cannot be written (only INTEGER
    // and NULL values are written).
    QByteArray encode() const;
    bool encodeValueWithEncoder(GBSNMPEncoder &encoder) const;

    // The value type code of a tag byte.
    static qint32 valueTypeForTag(quint8 tag);

private:
    QString m_OID;
    qint32 m_type;
    QVariant m_value;
};

using GBSNMPVariablePtr = std::shared_ptr<GBSNMPVariable>;
