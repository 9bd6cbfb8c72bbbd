#pragma once

#include "GBSNMPEncoder.h"
#include "GBSNMPRequest.h"

// A SET of one object. Only integer values (type GBSNMPValueTypeInteger) are written; with any
// other type the PDU goes out without bindings.
class MPSNMPSetRequest : public GBSNMPRequest
{
public:
    static std::shared_ptr<MPSNMPSetRequest> requestWithIPAddresses(
        const QList<KRIPAddressPtr> &addresses, const QString &OID, quint16 port = DefaultPort);
    using GBSNMPRequest::GBSNMPRequest;

    qint32 type() const { return m_type; }
    void setType(qint32 type) { m_type = type; }
    const QVariant &value() const { return m_value; }
    void setValue(const QVariant &value) { m_value = value; }

    QByteArray requestData() const override;
    quint8 command() const override;

private:
    qint32 m_type = GBSNMPValueTypeOther;
    QVariant m_value;
};
