#pragma once

#include "GBSNMPPDU.h"

// An SNMP v1 message: version, community and PDU.
class GBSNMPMessage
{
public:
    // Null without a PDU; an empty community becomes "public".
    static std::shared_ptr<GBSNMPMessage> create(
        const QString &community, qint64 version, std::shared_ptr<GBSNMPPDU> PDU);
    // Version 0, community "public", one NULL binding for the OID.
    static std::shared_ptr<GBSNMPMessage> messageForGetRequestWithOID(const QString &OID, qint64 requestID = 0);
    static std::shared_ptr<GBSNMPMessage> messageForGetNextRequestWithOID(const QString &OID, qint64 requestID = 0);
    // Version 0, community "public", no bindings: the caller adds the one to set.
    static std::shared_ptr<GBSNMPMessage> messageForSetRequest(qint64 requestID = 0);
    // Null unless the data is a whole message of version 0 or 1 with a non-empty community.
    static std::shared_ptr<GBSNMPMessage> messageWithData(const QByteArray &data);

    const QString &community() const { return m_community; }
    qint64 version() const { return m_version; }
    const std::shared_ptr<GBSNMPPDU> &PDU() const { return m_PDU; }
    std::shared_ptr<GBSNMPVariablesList> variablesList() const { return m_PDU->variablesList(); }
    qint64 errorStatus() const { return m_PDU->errorStatus(); }

    // Empty when the PDU cannot be written.
    QByteArray encode() const;

    GBSNMPMessage(const QString &community, qint64 version, std::shared_ptr<GBSNMPPDU> PDU);

private:
    QString m_community;
    qint64 m_version;
    std::shared_ptr<GBSNMPPDU> m_PDU;
};
