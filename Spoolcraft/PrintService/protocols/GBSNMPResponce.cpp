/*
 * Turns a received datagram into flat response objects, one per variable. Each carries the
 * sender's address and the PDU's error status, request ID and command, so a request can be matched
 * against it without the message.
 */
#include "GBSNMPResponce.h"

#include "GBSNMPMessage.h"

#include "foundation/KRIPAddress.h"

QList<std::shared_ptr<GBSNMPResponce>> GBSNMPResponce::responcesListWithData(
    const QByteArray &data, const QByteArray &address)
{
    QList<std::shared_ptr<GBSNMPResponce>> responces;
    if (data.isEmpty() || address.isEmpty())
        return responces;
    const auto message = GBSNMPMessage::messageWithData(data);
    if (!message)
        return responces;
    const auto &PDU = message->PDU();
    for (const auto &variable : *PDU->variablesList())
        responces.append(
            std::make_shared<GBSNMPResponce>(address, *variable, PDU->errorStatus(), PDU->requestID(), PDU->command()));
    return responces;
}

// The value type is derived from the tag and the tag is kept beside it, since the mapping loses
// detail: a Gauge32, tag 0x42, becomes the type "other", while tag() still returns 0x42.
GBSNMPResponce::GBSNMPResponce(
    const QByteArray &address, const GBSNMPVariable &variable, qint64 errorStatus, qint64 requestID, qint64 command)
    : m_address(address)
    , m_OID(variable.OID())
    , m_value(variable.value())
    , m_valueType(GBSNMPVariable::valueTypeForTag(quint8(variable.type())))
    , m_tag(variable.type())
    , m_errorStatus(errorStatus)
    , m_requestID(requestID)
    , m_command(command)
{ }

QString GBSNMPResponce::description() const
{
    QString host;
    if (const auto sender = KRIPAddress::addressWithData(m_address))
        host = sender->addressStringWithPort();
    return QStringLiteral("<GBSNMPResponce %1 %2 = %3>").arg(host, m_OID, m_value.toString());
}
