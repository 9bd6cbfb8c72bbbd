/*
 * Makes SNMP requests, reads received messages and writes messages as bytes. The request factories
 * share one helper that fixes version and community. Reading uses a single decoder for version and
 * community and then hands it to the PDU, which goes on where the community ended. Writing runs
 * from the inside out, because an enclosing header needs the finished length of its content.
 */
#include "GBSNMPMessage.h"

#include "GBSNMPDecoder.h"
#include "GBSNMPEncoder.h"

// Calls should come through create(), which refuses a null PDU: variablesList(), errorStatus() and
// encode() use the pointer without a check.
GBSNMPMessage::GBSNMPMessage(const QString &community, qint64 version, std::shared_ptr<GBSNMPPDU> PDU)
    : m_community(community.isEmpty() ? QStringLiteral("public") : community)
    , m_version(version)
    , m_PDU(std::move(PDU))
{ }

std::shared_ptr<GBSNMPMessage> GBSNMPMessage::create(
    const QString &community, qint64 version, std::shared_ptr<GBSNMPPDU> PDU)
{
    if (!PDU)
        return nullptr;
    return std::make_shared<GBSNMPMessage>(community, version, std::move(PDU));
}

namespace {

std::shared_ptr<GBSNMPMessage> requestMessage(qint64 command, const QString &OID, qint64 requestID)
{
    auto PDU = std::make_shared<GBSNMPPDU>(command, requestID, 0, 0, GBSNMPVariablesList::variablesList());
    // The set request passes a null OID, which is how its list stays empty.
    if (!OID.isNull())
        PDU->variablesList()->addVariable(GBSNMPVariable::nullVariableWithOID(OID));
    return GBSNMPMessage::create(QStringLiteral("public"), 0, PDU);
}

} // namespace

std::shared_ptr<GBSNMPMessage> GBSNMPMessage::messageForGetRequestWithOID(const QString &OID, qint64 requestID)
{
    return requestMessage(GBSNMPTag::GetRequest, OID, requestID);
}

std::shared_ptr<GBSNMPMessage> GBSNMPMessage::messageForGetNextRequestWithOID(const QString &OID, qint64 requestID)
{
    return requestMessage(GBSNMPTag::GetNextRequest, OID, requestID);
}

std::shared_ptr<GBSNMPMessage> GBSNMPMessage::messageForSetRequest(qint64 requestID)
{
    return requestMessage(GBSNMPTag::SetRequest, QString(), requestID);
}

std::shared_ptr<GBSNMPMessage> GBSNMPMessage::messageWithData(const QByteArray &data)
{
    auto decoder = GBSNMPDecoder::decoderWithData(data);
    if (!decoder)
        return nullptr;
    // Tags are tested by their bits, as agents in the field do not all use the exact ones; the
    // elements are read one after another, not bounded by the lengths of the enclosing ones.
    quint8 tag = 0;
    int length = 0;
    // One shared bit is enough to pass: a tag of 0x10 is accepted against 0x30.
    if (!decoder->decodeHeaderAndGetType(&tag, &length) || !(tag & GBSNMPTag::Sequence))
        return nullptr;
    if (!decoder->decodeHeaderAndGetType(&tag, &length) || !(tag & GBSNMPTag::Integer))
        return nullptr;
    const auto version = decoder->decodeIntegerOfLength(length);
    if (!version || *version > 1)
        return nullptr;
    if (!decoder->decodeHeaderAndGetType(&tag, &length) || !(tag & GBSNMPTag::OctetString))
        return nullptr;
    const auto community = decoder->decodeStringOfLength(length);
    // Refused here, because the constructor would turn an empty community into "public" and hide
    // that the message had none.
    if (!community || community->isEmpty())
        return nullptr;
    auto PDU = GBSNMPPDU::PDUWithDecoder(*decoder);
    if (!PDU)
        return nullptr;
    return create(*community, *version, PDU);
}

QByteArray GBSNMPMessage::encode() const
{
    const QByteArray PDUBytes = m_PDU->encode();
    if (PDUBytes.isEmpty())
        return {};
    GBSNMPEncoder inner;
    if (!inner.encodeIntValue(m_version, GBSNMPTag::Integer)
        || !inner.encodeStringValue(m_community, GBSNMPTag::OctetString))
        return {};
    // Added without a header, as the PDU bytes already begin with their own tag and length. It
    // must come after version and community, the order messageWithData reads them in.
    inner.appendData(PDUBytes);
    GBSNMPEncoder outer;
    // Fails when the content is longer than MaximumLength, 65535 bytes.
    if (!outer.appendData(inner.data(), GBSNMPTag::Sequence))
        return {};
    return outer.data();
}
