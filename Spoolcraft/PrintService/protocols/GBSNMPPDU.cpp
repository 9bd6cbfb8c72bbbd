/*
 * Reads and writes a PDU, whose own tag doubles as the command: decoding keeps the tag in
 * m_command and encoding writes it back. Request ID, error status and error index follow in that
 * order, then the variables. Decoding gives null at the first part that fails, but is more lenient
 * with the error fields than with the request ID. The variables list is shared with callers, so
 * additions made through it show up in the next encode().
 */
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
    // Covers a PDU built from a command alone or given a null list.
    if (!m_variablesList)
        m_variablesList = GBSNMPVariablesList::variablesList();
    return m_variablesList;
}

namespace {

std::optional<qint64> decodeInteger(GBSNMPDecoder &decoder)
{
    quint8 tag = 0;
    int length = 0;
    if (!decoder.decodeHeaderAndGetType(&tag, &length) || !(tag & GBSNMPTag::Integer))
        return std::nullopt;
    return decoder.decodeIntegerOfLength(length);
}

// The error fields: an element that is there but holds no integer of 1 to 4 bytes counts as 0.
std::optional<qint64> decodeErrorField(GBSNMPDecoder &decoder)
{
    quint8 tag = 0;
    int length = 0;
    if (!decoder.decodeHeaderAndGetType(&tag, &length) || !(tag & GBSNMPTag::Integer))
        return std::nullopt;
    // Remembered so that the skip covers just what is left of the element. Five bytes of content
    // are refused unread, so all five are skipped and the next header is found; after a read that
    // ran out, the cursor is at the end and the skip does nothing.
    const int start = decoder.currentData();
    if (const auto value = decoder.decodeIntegerOfLength(length))
        return value;
    decoder.skipData(length - (decoder.currentData() - start));
    return 0;
}

} // namespace

std::shared_ptr<GBSNMPPDU> GBSNMPPDU::PDUWithDecoder(GBSNMPDecoder &decoder)
{
    // Whatever tag arrives becomes the command; the fields follow it directly.
    quint8 tag = 0;
    int length = 0;
    if (!decoder.decodeHeaderAndGetType(&tag, &length))
        return nullptr;
    const auto requestID = decodeInteger(decoder);
    if (!requestID)
        return nullptr;
    const auto errorStatus = decodeErrorField(decoder);
    if (!errorStatus)
        return nullptr;
    const auto errorIndex = decodeErrorField(decoder);
    if (!errorIndex)
        return nullptr;
    const auto list = GBSNMPVariablesList::variablesListWithDecoder(decoder);
    if (!list)
        return nullptr;
    return std::make_shared<GBSNMPPDU>(tag, *requestID, *errorStatus, *errorIndex, list);
}

QByteArray GBSNMPPDU::encode() const
{
    GBSNMPEncoder inner;
    if (!inner.encodeIntValue(m_requestID, GBSNMPTag::Integer)
        || !inner.encodeIntValue(m_errorStatus, GBSNMPTag::Integer)
        || !inner.encodeIntValue(m_errorIndex, GBSNMPTag::Integer))
        return {};
    // This const method does not create a missing list; a null one adds nothing.
    if (m_variablesList)
        inner.appendData(m_variablesList->encode());
    GBSNMPEncoder outer;
    // Only the low byte of the command is written, as the tag.
    if (!outer.appendData(inner.data(), quint8(m_command)))
        return {};
    return outer.data();
}
