#include "GBSNMPVariable.h"

#include "GBSNMPDecoder.h"
#include "GBSNMPEncoder.h"

GBSNMPVariable::GBSNMPVariable(const QString &OID, qint32 type, const QVariant &value)
    : m_OID(OID)
    , m_type(type)
    , m_value(value)
{ }

std::shared_ptr<GBSNMPVariable> GBSNMPVariable::nullVariableWithOID(const QString &OID)
{
    return std::make_shared<GBSNMPVariable>(OID, GBSNMPTag::Null, QVariant());
}

qint32 GBSNMPVariable::valueTypeForTag(quint8 tag)
{
    switch (tag) {
    case 3:
    case 4:
        return GBSNMPValueTypeOctetString;
    case 1:
        return GBSNMPValueTypeBoolean;
    case 2:
        return GBSNMPValueTypeInteger;
    case 16:
        return GBSNMPValueTypeSequence;
    case 17:
        return GBSNMPValueTypeSet;
    case 6:
        return GBSNMPValueTypeObjectIdentifier;
    case 5:
        return GBSNMPValueTypeNull;
    default:
        return GBSNMPValueTypeOther;
    }
}

namespace {

// The value by its tag. NULL (how an agent answers a failed request), object identifiers and the
// application types are read for what they are; any other tag with bit 0x04 is read as an octet
// string, then any with bit 0x02 as an integer; the rest are dropped.
std::optional<QVariant> decodeValue(GBSNMPDecoder &decoder, quint8 tag, int length)
{
    switch (tag) {
    case GBSNMPTag::Null:
        if (length != 0)
            return std::nullopt;
        return QVariant();
    case GBSNMPTag::ObjectIdentifier:
        if (auto value = decoder.decodeOIDOfLength(length))
            return QVariant(*value);
        return std::nullopt;
    case GBSNMPTag::IpAddress: {
        if (length != 4)
            return std::nullopt;
        const auto bytes = decoder.read(4);
        if (!bytes)
            return std::nullopt;
        return QVariant(QStringLiteral("%1.%2.%3.%4")
                            .arg(quint8(bytes->at(0)))
                            .arg(quint8(bytes->at(1)))
                            .arg(quint8(bytes->at(2)))
                            .arg(quint8(bytes->at(3))));
    }
    case GBSNMPTag::Counter32:
    case GBSNMPTag::Gauge32:
    case GBSNMPTag::TimeTicks:
        if (auto value = decoder.decodeUnsignedOfLength(length))
            return QVariant(*value);
        return std::nullopt;
    default:
        break;
    }
    if (tag & GBSNMPTag::OctetString) {
        if (auto value = decoder.decodeStringOfLength(length))
            return QVariant(*value);
    } else if (tag & GBSNMPTag::Integer) {
        if (auto value = decoder.decodeIntegerOfLength(length))
            return QVariant(*value);
    }
    return std::nullopt;
}

} // namespace

std::shared_ptr<GBSNMPVariable> GBSNMPVariable::variableWithDecoder(GBSNMPDecoder &decoder)
{
    quint8 tag = 0;
    int length = 0;
    if (!decoder.decodeHeaderAndGetType(&tag, &length))
        return nullptr;
    // The variable's fields are read within its own length, so a broken one cannot take bytes of
    // the next; what it does not use is skipped.
    const auto content = decoder.read(qMin(length, decoder.bytesLeft()));
    if (!(tag & GBSNMPTag::Sequence) || !content || content->isEmpty())
        return nullptr;
    GBSNMPDecoder inner(*content);
    if (!inner.decodeHeaderAndGetType(&tag, &length) || !(tag & GBSNMPTag::ObjectIdentifier))
        return nullptr;
    const auto OID = inner.decodeOIDOfLength(length);
    if (!OID)
        return nullptr;
    if (!inner.decodeHeaderAndGetType(&tag, &length))
        return nullptr;
    const auto value = decodeValue(inner, tag, length);
    if (!value)
        return nullptr;
    return std::make_shared<GBSNMPVariable>(*OID, tag, *value);
}

bool GBSNMPVariable::encodeValueWithEncoder(GBSNMPEncoder &encoder) const
{
    switch (m_type) {
    case GBSNMPTag::Integer: {
        bool ok = false;
        const qint64 value = m_value.toLongLong(&ok);
        return ok && encoder.encodeIntValue(value, GBSNMPTag::Integer);
    }
    case GBSNMPTag::Null:
        return encoder.encodeNulValueOfType(GBSNMPTag::Null);
    default:
        return false;
    }
}

QByteArray GBSNMPVariable::encode() const
{
    GBSNMPEncoder inner;
    if (!inner.encodeOIDValue(m_OID, GBSNMPTag::ObjectIdentifier) || !encodeValueWithEncoder(inner))
        return {};
    GBSNMPEncoder outer;
    if (!outer.appendData(inner.data(), GBSNMPTag::Sequence))
        return {};
    return outer.data();
}
