#pragma once

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>

class GBSNMPDecoder;
class GBSNMPEncoder;

// One variable binding: an object identifier and a typed value.
// Values: qint64 for INTEGER, Counter32, Gauge32 and TimeTicks; QString for OCTET STRING (one
// character per byte), object identifiers (dotted) and IpAddress (dotted quad); none for NULL.
class GBSNMPVariable
{
public:
    GBSNMPVariable(const QString &OID, qint32 type, const QVariant &value);
    static std::shared_ptr<GBSNMPVariable> nullVariableWithOID(const QString &OID);
    // Null when the binding is malformed or its value of a type we do not read; the decoder
    // is then past the binding either way.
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
