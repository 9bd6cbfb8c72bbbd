/*
 * Builds the SNMP SET message for one object: the factory turns away an empty OID or an invalid
 * request, and requestData() wraps the value in a PDU under the request's own ID. Set the type and
 * value before asking for the data, as a new request's type writes no binding.
 */
#include "MPSNMPSetRequest.h"

#include "GBSNMPMessage.h"

std::shared_ptr<MPSNMPSetRequest> MPSNMPSetRequest::requestWithIPAddresses(
    const QList<KRIPAddressPtr> &addresses, const QString &OID, quint16 port)
{
    if (OID.isEmpty())
        return nullptr;
    auto request = std::make_shared<MPSNMPSetRequest>(addresses, OID, port);
    return request->isValid() ? request : nullptr;
}

QByteArray MPSNMPSetRequest::requestData() const
{
    auto message = GBSNMPMessage::create(community(), 0, GBSNMPMessage::messageForSetRequest(requestID())->PDU());
    if (m_type == GBSNMPValueTypeInteger)
        message->variablesList()->addVariable(std::make_shared<GBSNMPVariable>(OID(), GBSNMPTag::Integer, m_value));
    return message->encode();
}

quint8 MPSNMPSetRequest::command() const
{
    return GBSNMPTag::SetRequest;
}
