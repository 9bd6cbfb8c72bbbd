/*
 * Sends SNMP requests as UDP datagrams, pairs incoming answers with them, and resends or expires
 * the ones left unanswered. The service must be scheduled in a run loop first; scheduleRequest
 * then numbers a request, sends it and puts it on the pending list. It leaves that list through an
 * answer (readDatagrams, then processResponce), a timeout (checkRequestsTimeout), a removal or a
 * teardown, and only the first two notify it. Delegates run in the middle of these walks and may
 * change the list or close the socket, so the walks go over copies and check the live list before
 * each request.
 */
#include "GBSocketSNMPService.h"

#include "foundation/KRIPv4Address.h"
#include "platform/RunLoop.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtCore/QRandomGenerator>
#include <QtCore/QThreadStorage>
#include <QtNetwork/QNetworkDatagram>
#include <QtNetwork/QUdpSocket>

#include <atomic>

Q_LOGGING_CATEGORY(lcSNMP, "orvio.snmp")

namespace {
// Atomic because the port is shared by the whole process, while each thread has its own default
// service.
std::atomic<quint16> defaultAgentPortValue { GBSNMPRequestBase::DefaultPort };
}

quint16 GBSNMPService::defaultAgentPort()
{
    return defaultAgentPortValue.load();
}

void GBSNMPService::setDefaultAgentPort(quint16 port)
{
    // Port 0 restores the built-in default, so defaultAgentPort never returns a 0 set here.
    defaultAgentPortValue.store(port ? port : GBSNMPRequestBase::DefaultPort);
}

std::shared_ptr<GBSNMPService> GBSNMPService::defaultService()
{
    // One service per thread, made on the thread's first call, because its socket and timer work
    // on the run loop of the thread that uses them. Callers holding the shared pointer can keep a
    // service alive after the thread's own reference is gone.
    static QThreadStorage<std::shared_ptr<GBSNMPService>> services;
    if (!services.hasLocalData())
        services.setLocalData(std::make_shared<GBSocketSNMPService>());
    return services.localData();
}

GBSocketSNMPService::GBSocketSNMPService()
    // Request IDs start at a random point so answers to an earlier run of the program are not
    // taken for answers to this one.
    : m_lastRequestID(QRandomGenerator::global()->bounded(1, 0x3FFFFFFF))
{
    // The community is a setting rather than a constant in the code.
    m_community = platform::UserDefaults::standard().stringForKey(CommunityDefaultsKey);
    if (m_community.isEmpty())
        m_community = QStringLiteral("public");
}

template <class Request> std::shared_ptr<Request> GBSocketSNMPService::prepared(std::shared_ptr<Request> request) const
{
    // A null request passes through unchanged, so the three factory methods below can return null
    // and callers have to check.
    if (request)
        request->setCommunity(m_community);
    return request;
}

GBSocketSNMPService::~GBSocketSNMPService()
{
    tearDown();
}

std::shared_ptr<GBSNMPRequest> GBSocketSNMPService::requestForIPAddresses(
    const QList<KRIPAddressPtr> &addresses, const QString &OID)
{
    return prepared(GBSNMPRequest::requestWithIPAddresses(addresses, OID, agentPort()));
}

std::shared_ptr<GBSNMPGetNextRequest> GBSocketSNMPService::requestGETNEXTForIPAddresses(
    const QList<KRIPAddressPtr> &addresses, const QString &OID)
{
    return prepared(GBSNMPGetNextRequest::requestWithIPAddresses(addresses, OID, agentPort()));
}

std::shared_ptr<MPSNMPSetRequest> GBSocketSNMPService::requestSETForIPAddresses(
    const QList<KRIPAddressPtr> &addresses, const QString &OID)
{
    return prepared(MPSNMPSetRequest::requestWithIPAddresses(addresses, OID, agentPort()));
}

void GBSocketSNMPService::scheduleInRunLoop(platform::RunLoop *runLoop, const QString &mode)
{
    if (m_workingSocket || !runLoop)
        return;
    // A QUdpSocket must be used from the thread it lives in, so a run loop of another thread is
    // refused and the service stays unscheduled.
    if (!runLoop->isCurrent()) {
        qCWarning(lcSNMP) << "The SNMP service is scheduled only on its own thread's run loop";
        return;
    }
    auto *socket = new QUdpSocket(this);
    // Port 0 lets the system pick a free local port; localPort() reports which one it was.
    if (!socket->bind(QHostAddress::AnyIPv4, 0)) {
        qCWarning(lcSNMP) << "Cannot open the SNMP socket:" << socket->errorString();
        delete socket;
        return;
    }
    connect(socket, &QUdpSocket::readyRead, this, &GBSocketSNMPService::readDatagrams);
    m_workingSocket = socket;
    m_runLoop = runLoop;
    m_runLoopMode = mode;
}

void GBSocketSNMPService::removeFromRunLoop(platform::RunLoop *runLoop, const QString &mode)
{
    Q_UNUSED(runLoop);
    Q_UNUSED(mode);
    // Both arguments are ignored: there is one socket, and it is closed whichever run loop or mode
    // is named. Pending requests are dropped without a call to their delegates.
    tearDown();
}

void GBSocketSNMPService::tearDown()
{
    if (m_workingSocket) {
        m_workingSocket->disconnect(this);
        m_workingSocket->close();
        // Deleted later rather than at once, because a delegate may get here from inside the
        // socket's own readyRead signal.
        m_workingSocket->deleteLater();
        m_workingSocket = nullptr;
    }
    m_requestsTimer.reset();
    m_runLoop = nullptr;
    m_runLoopMode.clear();
    m_requests.clear();
}

quint16 GBSocketSNMPService::localPort() const
{
    return m_workingSocket ? m_workingSocket->localPort() : 0;
}

qint64 GBSocketSNMPService::nextRequestID()
{
    // Keeps IDs between 1 and 0x7FFFFFFF, the positive range of a signed 32-bit INTEGER: after
    // 0x7FFFFFFF comes 1, not 0 or a negative number.
    m_lastRequestID = m_lastRequestID >= 0x7FFFFFFF ? 1 : m_lastRequestID + 1;
    return m_lastRequestID;
}

bool GBSocketSNMPService::sendRequest(const GBSNMPRequestPtr &request)
{
    if (!m_workingSocket)
        return false;
    const QByteArray datagram = request->requestData();
    if (datagram.isEmpty())
        return false;
    // Addresses are tried in order until the socket takes the whole datagram for one of them; the
    // rest are then not used. True means the datagram was handed to the system, not that the
    // printer received it.
    for (const QByteArray &addressData : request->addresses()) {
        const auto address = KRIPAddress::addressWithData(addressData);
        if (!address)
            continue;
        const qint64 sent = m_workingSocket->writeDatagram(
            datagram, QHostAddress(address->addressString()), quint16(address->port()));
        if (sent == datagram.size()) {
            request->registerLastOperation();
            return true;
        }
    }
    return false;
}

bool GBSocketSNMPService::scheduleRequest(const GBSNMPRequestPtr &request)
{
    if (!request || !m_workingSocket || m_requests.contains(request))
        return false;
    // The ID has to be set before sendRequest, which encodes the request. A resend from
    // checkRequestsTimeout does not come through here and so keeps the same ID.
    request->setRequestID(nextRequestID());
    if (!sendRequest(request))
        return false;
    m_requests.append(request);
    // One timer serves all pending requests. It is made with the first of them and dropped by
    // checkRequestsTimeout once the list is empty, so removing the last request leaves it running
    // until its next tick.
    if (!m_requestsTimer) {
        m_requestsTimer = std::make_unique<platform::Timer>(
            std::chrono::milliseconds(GBSNMPRequestBase::retryInterval()), true,
            [this] { checkRequestsTimeout(); }, this);
        m_requestsTimer->start();
    }
    return true;
}

void GBSocketSNMPService::removeRequest(const GBSNMPRequestPtr &request)
{
    m_requests.removeAll(request);
}

void GBSocketSNMPService::removeRequestsWithDelegate(const GBSNMPRequestDelegate *delegate)
{
    // Without this check a null argument would match, and remove, every request that has no
    // delegate.
    if (!delegate)
        return;
    m_requests.removeIf([delegate](const GBSNMPRequestPtr &request) { return request->delegate() == delegate; });
}

void GBSocketSNMPService::checkRequestsTimeout()
{
    // Answers that came while the thread was busy are taken first: when the timer and the socket
    // are due together, the timer may be served first, and a busy second would expire a request
    // whose answer is already waiting.
    readDatagrams();
    // Requests that delegates schedule during the walk are not in the copy and are first looked at
    // on the next tick.
    const QList<GBSNMPRequestPtr> snapshot = m_requests;
    QList<GBSNMPRequestPtr> expired;
    for (const auto &request : snapshot) {
        // A delegate called earlier in this walk may have removed it.
        if (!m_requests.contains(request))
            continue;
        if (request->shouldBeResent()) {
            sendRequest(request);
        } else if (request->timeoutExpired()) {
            // The request is still on the pending list during this call, so scheduling the same
            // object again from the callback returns false. It is taken off after the walk.
            request->notifyTimeout();
            expired.append(request);
        }
    }
    for (const auto &request : expired) {
        request->setDelegate(nullptr);
        m_requests.removeAll(request);
    }
    if (m_requests.isEmpty())
        m_requestsTimer.reset();
}

void GBSocketSNMPService::readDatagrams()
{
    // The socket may be closed by a delegate while answers are handed out.
    QPointer<QUdpSocket> socket = m_workingSocket;
    // A teardown sets m_workingSocket to null, which ends the loop even though the old socket
    // object still exists until its deferred deletion.
    while (socket && socket == m_workingSocket && socket->hasPendingDatagrams()) {
        // 65536 bytes is more than a UDP datagram can carry, so none is cut short. Receiving also
        // takes the datagram off the queue, so skipping a bad one below still moves the loop on.
        const QNetworkDatagram datagram = socket->receiveDatagram(65536);
        bool isIPv4 = false;
        const quint32 host = datagram.senderAddress().toIPv4Address(&isIPv4);
        if (!datagram.isValid() || !isIPv4 || datagram.data().isEmpty())
            continue;
        const KRIPv4Address sender(QHostAddress(host).toString(), quint16(datagram.senderPort()));
        for (const auto &responce : GBSNMPResponce::responcesListWithData(datagram.data(), sender.data()))
            processResponce(responce);
    }
}

void GBSocketSNMPService::processResponce(const GBSNMPResponcePtr &responce)
{
    const QList<GBSNMPRequestPtr> snapshot = m_requests;
    // The walk does not stop at the first match: each pending request that accepts the answer is
    // notified.
    for (const auto &request : snapshot) {
        if (!m_requests.contains(request) || !request->matchesResponce(*responce))
            continue;
        // Off the list first: the delegate may schedule its next request from the callback.
        m_requests.removeAll(request);
        request->notifyResponce(responce);
    }
}
