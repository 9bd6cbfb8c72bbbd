#include "GBSNMPPDU.h"

#include "GBSNMPDecoder.h"
#include "GBSNMPEncoder.h"

GBSNMPPDU::GBSNMPPDU(qint64 command)
    : m_command(command)
{ }

GBSNMPPDU::GBSNMPPDU(qint64 command, qint64 requestID, qint64 errorStatus, qint64 errorIndex,
    std::shared_ptr<GBSNMPVariablesList> variablesList)
    : m_command(command)
    , m_requestID(requestID)
    , m_errorStatus(errorStatus)
    , m_errorIndex(errorIndex)
    , m_variablesList(std::move(variablesList))
{ }

std::shared_ptr<GBSNMPVariablesList> GBSNMPPDU::variablesList()
{
    if (!m_variablesList)
        m_variablesList = GBSNMPVariablesList::variablesList();
    return m_variablesList;
}

namespace {

std::optional<qint64> decodeInteger(GBSNMPDecoder &decoder)
{
    quint8 tag = 0;
    int length = 0;
    if (!decoder.decodeHeaderAndGetType(&tag, &length) || tag != GBSNMPTag::Integer)
        return std::nullopt;
    return decoder.decodeIntegerOfLength(length);
}

} // namespace

std::shared_ptr<GBSNMPPDU> GBSNMPPDU::PDUWithDecoder(GBSNMPDecoder &decoder)
{
    quint8 tag = 0;
    int length = 0;
    if (!decoder.decodeHeaderAndGetType(&tag, &length) || (tag & 0xE0) != 0xA0)
        return nullptr;
    const auto content = decoder.read(length);
    if (!content)
        return nullptr;
    GBSNMPDecoder inner(*content);
    const auto requestID = decodeInteger(inner);
    const auto errorStatus = decodeInteger(inner);
    const auto errorIndex = decodeInteger(inner);
    if (!requestID || !errorStatus || !errorIndex)
        return nullptr;
    auto list = GBSNMPVariablesList::variablesList();
    if (inner.bytesLeft() > 0) {
        list = GBSNMPVariablesList::variablesListWithDecoder(inner);
        if (!list)
            return nullptr;
    }
    return std::make_shared<GBSNMPPDU>(tag, *requestID, *errorStatus, *errorIndex, list);
}

QByteArray GBSNMPPDU::encode() const
{
    GBSNMPEncoder inner;
    if (!inner.encodeIntValue(m_requestID, GBSNMPTag::Integer)
        || !inner.encodeIntValue(m_errorStatus, GBSNMPTag::Integer)
        || !inner.encodeIntValue(m_errorIndex, GBSNMPTag::Integer))
        return {};
    if (m_variablesList)
        inner.appendData(m_variablesList->encode());
    GBSNMPEncoder outer;
    if (!outer.appendData(inner.data(), quint8(m_command)))
        return {};
    return outer.data();
}
