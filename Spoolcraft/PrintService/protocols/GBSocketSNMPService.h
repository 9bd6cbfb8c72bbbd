/*
 * Declares an SNMP service whose state is one socket, one list of pending requests and one timer
 * for all of them. Requests come from the three factory methods, which fill in the port and
 * community, and are then passed to scheduleRequest. That call fails until scheduleInRunLoop has
 * opened the socket.
 */
#pragma once

#include "GBSNMPService.h"

#include <QtCore/QObject>

#include <memory>

class QUdpSocket;

namespace platform {
class Timer;
}

// The service over an IPv4 UDP socket bound to any local port.
class GBSocketSNMPService : public QObject, public GBSNMPService
{
    Q_OBJECT
public:
    GBSocketSNMPService();
    ~GBSocketSNMPService() override;

    std::shared_ptr<GBSNMPRequest> requestForIPAddresses(
        const QList<KRIPAddressPtr> &addresses, const QString &OID) override;
    std::shared_ptr<GBSNMPGetNextRequest> requestGETNEXTForIPAddresses(
        const QList<KRIPAddressPtr> &addresses, const QString &OID) override;
    std::shared_ptr<MPSNMPSetRequest> requestSETForIPAddresses(
        const QList<KRIPAddressPtr> &addresses, const QString &OID) override;

    void scheduleInRunLoop(platform::RunLoop *runLoop, const QString &mode = DefaultRunLoopMode) override;
    void removeFromRunLoop(platform::RunLoop *runLoop, const QString &mode = DefaultRunLoopMode) override;
    bool isScheduled() const override { return m_workingSocket != nullptr; }

    // False when the request is null or already pending, the service is unscheduled, or no address
    // could be sent to; the request is then not kept and its delegate hears nothing.
    bool scheduleRequest(const GBSNMPRequestPtr &request) override;
    void removeRequest(const GBSNMPRequestPtr &request) override;
    void removeRequestsWithDelegate(const GBSNMPRequestDelegate *delegate) override;

    // Read when a request is made, so a later port change does not reach requests that already
    // exist.
    quint16 agentPort() const override { return m_agentPort ? m_agentPort : defaultAgentPort(); }
    void setAgentPort(quint16 port) override { m_agentPort = port; }

    const QList<GBSNMPRequestPtr> &requests() const { return m_requests; }
    // The local port of the socket (0 when unscheduled).
    quint16 localPort() const;

private:
    bool sendRequest(const GBSNMPRequestPtr &request);
    void checkRequestsTimeout();
    void readDatagrams();
    void processResponce(const GBSNMPResponcePtr &responce);
    qint64 nextRequestID();
    void tearDown();

    // Non-null exactly while the service is scheduled; a child of this object.
    QUdpSocket *m_workingSocket = nullptr;
    platform::RunLoop *m_runLoop = nullptr;
    QString m_runLoopMode;
    // Holds shared ownership, so a pending request lives on even if its creator lets go of it.
    QList<GBSNMPRequestPtr> m_requests;
    std::unique_ptr<platform::Timer> m_requestsTimer;
    template <class Request> std::shared_ptr<Request> prepared(std::shared_ptr<Request> request) const;

    // 0: the process's default.
    quint16 m_agentPort = 0;
    QString m_community;
    qint64 m_lastRequestID;
};
