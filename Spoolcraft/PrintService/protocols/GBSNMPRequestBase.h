#pragma once

#include "GBSNMPResponce.h"

#include "foundation/KRIPAddress.h"

#include <QtCore/QList>

class GBSNMPRequestBase;

// Told of a request's outcome on the thread of the service that holds it: exactly one of the two,
// or none when the request is removed first.
class GBSNMPRequestDelegate
{
public:
    virtual ~GBSNMPRequestDelegate() = default;
    virtual void SNMPRequest(const std::shared_ptr<GBSNMPRequestBase> &request, const GBSNMPResponcePtr &responce)
    {
        Q_UNUSED(request);
        Q_UNUSED(responce);
    }
    // No error object comes with a time-out.
    virtual void SNMPRequestTimeoutDidExpire(const std::shared_ptr<GBSNMPRequestBase> &request) { Q_UNUSED(request); }
};

// One outstanding exchange with a printer: its addresses, its transmissions and their timing.
class GBSNMPRequestBase : public std::enable_shared_from_this<GBSNMPRequestBase>
{
public:
    static constexpr quint16 DefaultPort = 161;
    static constexpr int TransmissionCount = 3;
    static constexpr qint64 RetryIntervalMilliseconds = 1000;
    // The wait before a request is sent again or given up: RetryIntervalMilliseconds unless
    // changed (the command-line tools' tests shorten it for printers that answer nothing).
    static qint64 retryInterval();
    static void setRetryInterval(qint64 milliseconds);

    virtual ~GBSNMPRequestBase();

    virtual QString OID() const = 0;
    // The message as sent, carrying the current request ID.
    virtual QByteArray requestData() const = 0;
    // The PDU command of the request.
    virtual quint8 command() const = 0;

    // Socket address bytes (KRIPAddress layout), each with the agent port.
    const QList<QByteArray> &addresses() const { return m_addresses; }
    GBSNMPRequestDelegate *delegate() const { return m_delegate; }
    void setDelegate(GBSNMPRequestDelegate *delegate) { m_delegate = delegate; }

    // Set by the service when the request is scheduled; the same ID goes out with every resend.
    qint64 requestID() const { return m_requestID; }
    void setRequestID(qint64 requestID) { m_requestID = requestID; }

    // The community the request is sent with; "public" unless the service was set up otherwise.
    const QString &community() const { return m_community; }
    void setCommunity(const QString &community) { m_community = community; }

    qint64 lastOperationTime() const { return m_lastOperationTime; }
    int retriesLeft() const { return m_retriesLeft; }

    // The answer to this request: a GetResponse with its request ID from one of its addresses
    // (port included); a GET or SET answer must also name the requested object.
    virtual bool matchesResponce(const GBSNMPResponce &responce) const;
    void notifyResponce(const GBSNMPResponcePtr &responce);
    void notifyTimeout();
    void registerLastOperation();
    void decreaseRetriesLeft() { --m_retriesLeft; }
    bool lastOperationTimeoutExpired() const;
    bool shouldBeResent() const { return m_retriesLeft >= 1 && lastOperationTimeoutExpired(); }
    bool timeoutExpired() const { return m_retriesLeft < 1 && lastOperationTimeoutExpired(); }

    QString description() const;

protected:
    // Empty when no address is IPv4 socket address data; addresses are copied with the port set.
    GBSNMPRequestBase(const QList<KRIPAddressPtr> &addresses, quint16 port);
    bool isValid() const { return !m_addresses.isEmpty(); }

private:
    QList<QByteArray> m_addresses;
    GBSNMPRequestDelegate *m_delegate = nullptr;
    qint64 m_requestID = 0;
    QString m_community = QStringLiteral("public");
    qint64 m_lastOperationTime = 0;
    int m_retriesLeft = TransmissionCount;
};

using GBSNMPRequestPtr = std::shared_ptr<GBSNMPRequestBase>;
