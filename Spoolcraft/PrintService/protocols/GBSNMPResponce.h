#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>

class GBSNMPVariable;

// One variable of a received message, with the sender and the PDU fields that match it to a
// request.
class GBSNMPResponce
{
public:
    // One response per decoded binding, in order; empty without data or address or when the
    // datagram is not a message.
    static QList<std::shared_ptr<GBSNMPResponce>> responcesListWithData(
        const QByteArray &data, const QByteArray &address);

    GBSNMPResponce(const QByteArray &address, const GBSNMPVariable &variable, qint64 errorStatus, qint64 requestID = 0,
        qint64 command = 0);

    // The sender's socket address bytes (KRIPAddress layout).
    const QByteArray &address() const { return m_address; }
    const QString &OID() const { return m_OID; }
    const QVariant &value() const { return m_value; }
    qint32 valueType() const { return m_valueType; }
    // The tag byte the value arrived with.
    qint32 tag() const { return m_tag; }
    qint64 errorStatus() const { return m_errorStatus; }
    qint64 requestID() const { return m_requestID; }
    qint64 command() const { return m_command; }

    QString description() const;

private:
    QByteArray m_address;
    QString m_OID;
    QVariant m_value;
    qint32 m_valueType;
    qint32 m_tag;
    qint64 m_errorStatus;
    qint64 m_requestID;
    qint64 m_command;
};

using GBSNMPResponcePtr = std::shared_ptr<GBSNMPResponce>;
