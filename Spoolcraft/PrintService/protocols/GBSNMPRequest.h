#pragma once

#include "GBSNMPRequestBase.h"

// A GET for one object.
class GBSNMPRequest : public GBSNMPRequestBase
{
public:
    // Null without addresses or OID.
    static std::shared_ptr<GBSNMPRequest> requestWithIPAddresses(
        const QList<KRIPAddressPtr> &addresses, const QString &OID, quint16 port = DefaultPort);

    QString OID() const override { return m_OID; }
    QByteArray requestData() const override;
    quint8 command() const override;

    GBSNMPRequest(const QList<KRIPAddressPtr> &addresses, const QString &OID, quint16 port);

private:
    QString m_OID;
};

// A GETNEXT: answered with the object that follows the OID, which table walks read.
class GBSNMPGetNextRequest : public GBSNMPRequest
{
public:
    static std::shared_ptr<GBSNMPGetNextRequest> requestWithIPAddresses(
        const QList<KRIPAddressPtr> &addresses, const QString &OID, quint16 port = DefaultPort);
    using GBSNMPRequest::GBSNMPRequest;
    QByteArray requestData() const override;
    quint8 command() const override;
};
