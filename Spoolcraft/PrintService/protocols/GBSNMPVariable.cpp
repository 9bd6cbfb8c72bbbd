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

// The value by the bits of its tag: with 0x04 an octet string (object identifiers and Opaque
// included, as their raw bytes), else with 0x02 an integer (Gauge32 and TimeTicks included); any
// other value is dropped. An empty NULL and an empty octet string are kept: an agent's error
// answer echoes NULL values, and a table walk must not stop at an empty cell.
std::optional<QVariant> decodeValue(GBSNMPDecoder &decoder, quint8 tag, int length)
{
    if (tag == GBSNMPTag::Null && length == 0)
        return QVariant();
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
    if (!(tag & GBSNMPTag::Sequence)) {
        decoder.skipData(length);
        return nullptr;
    }
    // The fields follow one another; only a binding that fails has the rest of its length
    // skipped, so the next one starts where it should.
    const int start = decoder.currentData();
    const int bindingLength = length;
    auto fail = [&]() -> std::shared_ptr<GBSNMPVariable> {
        decoder.skipData(bindingLength - (decoder.currentData() - start));
        return nullptr;
    };
    if (!decoder.decodeHeaderAndGetType(&tag, &length) || !(tag & GBSNMPTag::ObjectIdentifier))
        return fail();
    const auto OID = decoder.decodeOIDOfLength(length);
    if (!OID)
        return fail();
    if (!decoder.decodeHeaderAndGetType(&tag, &length))
        return fail();
    const auto value = decodeValue(decoder, tag, length);
    if (!value)
        return fail();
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
