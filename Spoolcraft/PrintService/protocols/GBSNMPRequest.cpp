/*
 * Builds GET and GETNEXT requests for one object and encodes them into datagrams. The factories
 * return a request only when it has an OID and the base class kept at least one address. The bytes
 * are made anew on each requestData() call from the current request ID and community, so both must
 * be set before sending.
 */
#include "GBSNMPRequest.h"

#include "GBSNMPEncoder.h"
#include "GBSNMPMessage.h"

GBSNMPRequest::GBSNMPRequest(const QList<KRIPAddressPtr> &addresses, const QString &OID, quint16 port)
    : GBSNMPRequestBase(addresses, port)
    , m_OID(OID)
{ }

std::shared_ptr<GBSNMPRequest> GBSNMPRequest::requestWithIPAddresses(
    const QList<KRIPAddressPtr> &addresses, const QString &OID, quint16 port)
{
    if (OID.isEmpty())
        return nullptr;
    auto request = std::make_shared<GBSNMPRequest>(addresses, OID, port);
    return request->isValid() ? request : nullptr;
}

QByteArray GBSNMPRequest::requestData() const
{
    // This message only supplies the PDU, which is wrapped again so that it goes out under the
    // request's own community.
    const auto message = GBSNMPMessage::messageForGetRequestWithOID(m_OID, requestID());
    return GBSNMPMessage::create(community(), 0, message->PDU())->encode();
}

quint8 GBSNMPRequest::command() const
{
    return GBSNMPTag::GetRequest;
}

std::shared_ptr<GBSNMPGetNextRequest> GBSNMPGetNextRequest::requestWithIPAddresses(
    const QList<KRIPAddressPtr> &addresses, const QString &OID, quint16 port)
{
    if (OID.isEmpty())
        return nullptr;
    auto request = std::make_shared<GBSNMPGetNextRequest>(addresses, OID, port);
    return request->isValid() ? request : nullptr;
}

QByteArray GBSNMPGetNextRequest::requestData() const
{
    const auto message = GBSNMPMessage::messageForGetNextRequestWithOID(OID(), requestID());
    return GBSNMPMessage::create(community(), 0, message->PDU())->encode();
}

quint8 GBSNMPGetNextRequest::command() const
{
    return GBSNMPTag::GetNextRequest;
}
