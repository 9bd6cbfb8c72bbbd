/*
 * Exercises GBSocketSNMPService over real UDP on loopback, against either a running snmpd or a
 * scripted socket that answers on command. Requests are created by the service, given a delegate
 * and scheduled; the outcome, an answer or a timeout, lands in RecordingDelegate. Two clocks are
 * in play: retransmission and expiry follow the manual scheduler and move only with advance(),
 * while datagrams need the real event loop, which waitUntil serves. The agent port is set before a
 * request is created, because the request carries its address and port from then on.
 */
#include "GBSocketSNMPService.h"
#include "GBSNMPDecoder.h"
#include "GBSNMPMessage.h"

#include "SnmpAgent.h"
#include "SuppliesTestPrinter.h"

#include "foundation/KRIPv4Address.h"
#include "platform/RunLoop.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"

#include <QtCore/QDeadlineTimer>
#include <QtNetwork/QNetworkDatagram>
#include <QtNetwork/QUdpSocket>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using suppliestest::loopback;
using testsupport::waitUntil;

namespace {

const QString privateRoot = QStringLiteral("1.3.6.1.4.1.47819");
const QString cancelOID = QStringLiteral("1.3.6.1.4.1.47819.1.1.0");

// Keeps outcomes in order of arrival, answers and timeouts apart, so a test can check that a
// request ended in exactly one of the two ways. Answers are stored with their request to show
// which one the service matched them to.
struct RecordingDelegate : GBSNMPRequestDelegate
{
    QList<std::pair<GBSNMPRequestPtr, GBSNMPResponcePtr>> responces;
    QList<GBSNMPRequestPtr> timeouts;
    void SNMPRequest(const GBSNMPRequestPtr &request, const GBSNMPResponcePtr &responce) override
    {
        responces.append({ request, responce });
    }
    void SNMPRequestTimeoutDidExpire(const GBSNMPRequestPtr &request) override { timeouts.append(request); }
};

// A UDP peer on loopback that keeps what it receives and answers only when told to.
struct ScriptedPeer
{
    QUdpSocket socket;
    QList<QNetworkDatagram> received;
    // The handler captures this, so a peer has to stay where it was built. Binding to port 0 takes
    // a free port, which port() reports afterwards.
    ScriptedPeer()
    {
        socket.bind(QHostAddress::LocalHost, 0);
        QObject::connect(&socket, &QUdpSocket::readyRead, [this] {
            while (socket.hasPendingDatagrams())
                received.append(socket.receiveDatagram());
        });
    }
    quint16 port() const { return socket.localPort(); }
};

// Builds a GetResponse for the first variable of the captured request, with an integer value and
// error status 0. An offset of 0 repeats the request's ID and so matches it; any other offset
// gives an answer to a different ID. An undecodable request fails the test and yields an empty
// array, since a fatal assertion cannot be used in a function that returns a value.
QByteArray answerTo(const QByteArray &request, qint64 requestIDOffset, const QVariant &value)
{
    const auto message = GBSNMPMessage::messageWithData(request);
    EXPECT_TRUE(message);
    if (!message)
        return {};
    auto list = GBSNMPVariablesList::variablesList();
    list->addVariable(std::make_shared<GBSNMPVariable>(
        message->variablesList()->variables().at(0)->OID(), GBSNMPTag::Integer, value));
    auto PDU = std::make_shared<GBSNMPPDU>(
        GBSNMPTag::GetResponse, message->PDU()->requestID() + requestIDOffset, 0, 0, list);
    return GBSNMPMessage::create(QStringLiteral("public"), 0, PDU)->encode();
}

class GBSocketSNMPServiceTest : public ::testing::Test
{
protected:
    // A service that is not in a run loop refuses requests, so a failure here is fatal and the
    // test body is not run.
    void SetUp() override
    {
        service.scheduleInRunLoop(platform::RunLoop::current());
        ASSERT_TRUE(service.isScheduled());
    }
    void TearDown() override { service.removeFromRunLoop(platform::RunLoop::current()); }

    // Registers the objects, starts the agent and only then passes its port to the service. Ten
    // objects lie under privateRoot, eight below .1 and two below .9; the first one registered is
    // outside it and serves as an object that can be read at any time. The values include both
    // ends of a range: -2147483648 is the smallest 32-bit signed integer and 4294967295 the
    // largest unsigned one.
    bool startAgent()
    {
        agent.addValue(QStringLiteral("1.3.6.1.2.1.25.3.2.1.5.1"), QStringLiteral("integer"), QStringLiteral("2"));
        // The last argument makes this object writable; it starts at 0, so the 4 written by the
        // SET test can be told from the initial value.
        agent.addValue(privateRoot + QStringLiteral(".1.1.0"), QStringLiteral("integer"), QStringLiteral("0"), true);
        agent.addValue(
            privateRoot + QStringLiteral(".1.2.0"), QStringLiteral("integer"), QStringLiteral("-2147483648"));
        agent.addValue(privateRoot + QStringLiteral(".1.3.0"), QStringLiteral("counter"), QStringLiteral("4294967295"));
        agent.addValue(
            privateRoot + QStringLiteral(".1.4.0"), QStringLiteral("octet_str"), QStringLiteral("0x0000c0ff"));
        agent.addValue(
            privateRoot + QStringLiteral(".1.5.0"), QStringLiteral("octet_str"), QStringLiteral("Black Cartridge"));
        agent.addValue(privateRoot + QStringLiteral(".1.6.0"), QStringLiteral("octet_str"), QString());
        agent.addValue(privateRoot + QStringLiteral(".1.7.0"), QStringLiteral("timeticks"), QStringLiteral("12345"));
        agent.addValue(
            privateRoot + QStringLiteral(".1.8.0"), QStringLiteral("object_id"), QStringLiteral(".1.3.6.1.4.1.47819"));
        agent.addPassValue(privateRoot + QStringLiteral(".9"), privateRoot + QStringLiteral(".9.1.0"),
            QStringLiteral("gauge"), QStringLiteral("4294967295"));
        agent.addPassValue(privateRoot + QStringLiteral(".9"), privateRoot + QStringLiteral(".9.2.0"),
            QStringLiteral("ipaddress"), QStringLiteral("10.1.2.3"));
        if (!agent.start())
            return false;
        service.setAgentPort(agent.port());
        return true;
    }

    // Sends a request and waits for one more answer than there was before, so earlier answers do
    // not end the wait. The clock stands still meanwhile: no retransmission or timeout can occur,
    // and a request without an answer makes this return null. What comes back is the newest
    // answer, whichever request it belongs to, so a caller with another request pending has to
    // check the OID.
    GBSNMPResponcePtr get(const GBSNMPRequestPtr &request)
    {
        const int before = int(delegate.responces.size());
        request->setDelegate(&delegate);
        EXPECT_TRUE(service.scheduleRequest(request));
        if (!waitUntil([&] { return delegate.responces.size() > before; }))
            return nullptr;
        return delegate.responces.last().second;
    }

    // Members are built in this order and destroyed in reverse, so the manual scheduler is in
    // place before the service exists and outlives it.
    platform::ScopedManualScheduler scheduler;
    GBSocketSNMPService service;
    RecordingDelegate delegate;
    testsupport::SnmpAgent agent;
};

} // namespace

TEST_F(GBSocketSNMPServiceTest, ValuesMatchTheNetSnmpTools)
{
    if (!testsupport::SnmpAgent::isAvailable())
        GTEST_SKIP() << "snmpd is not installed";
    ASSERT_TRUE(startAgent()) << agent.log().toStdString();

    // Every object of the private subtree as snmpwalk -On -Oqx writes it.
    const auto walk
        = agent.runTool(QStringLiteral("snmpwalk"), { QStringLiteral("-Oqx"), QStringLiteral("-Ot"), privateRoot });
    ASSERT_TRUE(walk.ok) << walk.err.toStdString();
    QStringList theirs;
    for (const QString &line : QString::fromUtf8(walk.out).split(u'\n', Qt::SkipEmptyParts)) {
        QString text = line;
        // Quotes and outer spaces go, because the tool writes a hex string as "00 00 C0 FF " with
        // a space before the closing quote. An object without text leaves only its OID, which the
        // trimming of our own lines below matches.
        theirs << text.remove(u'"').trimmed();
    }
    // Eight objects below .1 and two below .9. A changed count in startAgent() has to be followed
    // here.
    ASSERT_EQ(theirs.size(), 10);

    // Each read with a GET the same way, except the values of tags without bit 0x02 or 0x04
    // (Counter32, IpAddress) and integers of five bytes, which are not read: those requests
    // time out although the agent answered them.
    const QStringList unread { privateRoot + QStringLiteral(".1.3.0"), privateRoot + QStringLiteral(".9.1.0"),
        privateRoot + QStringLiteral(".9.2.0") };
    const QString readable = QStringLiteral("1.3.6.1.2.1.25.3.2.1.5.1");
    QStringList ours;
    for (const QString &line : theirs) {
        // Takes the text before the first space and drops its leading dot, as the OIDs in answers
        // have none.
        const QString oid = line.section(u' ', 0, 0).mid(1);
        SCOPED_TRACE(oid.toStdString());
        if (unread.contains(oid)) {
            const qsizetype timeouts = delegate.timeouts.size();
            auto request = service.requestForIPAddresses(loopback(), oid);
            request->setDelegate(&delegate);
            ASSERT_TRUE(service.scheduleRequest(request));
            // The agent answers in order: once a later request is answered, this one's answer
            // has been read too.
            ASSERT_TRUE(get(service.requestForIPAddresses(loopback(), readable)));
            EXPECT_EQ(delegate.responces.last().second->OID(), readable);
            // Covers the whole life of the request in one step: retransmissions after 1000 and
            // 2000 ms, expiry after 3000 ms.
            scheduler.advance(4000ms);
            ASSERT_TRUE(waitUntil([&] { return delegate.timeouts.size() == timeouts + 1; }));
            EXPECT_EQ(delegate.timeouts.last(), request);
            // The tool's own line is put in so that both lists keep ten entries in the same order;
            // the final comparison therefore says nothing about the values of these three objects.
            ours << line;
            continue;
        }
        const auto responce = get(service.requestForIPAddresses(loopback(), oid));
        ASSERT_TRUE(responce);
        QString text = responce->value().toString();
        if (responce->tag() == GBSNMPTag::OctetString) {
            // The value holds one character per byte, so Latin-1 gives back the raw bytes, zeros
            // included: 0x0000c0ff becomes "00 00 C0 FF", the way the tool prints it.
            text = QString::fromLatin1(responce->value().toString().toLatin1().toHex(' ').toUpper());
        } else if (responce->tag() == GBSNMPTag::ObjectIdentifier) {
            // An object identifier value comes as the text of its raw bytes.
            EXPECT_EQ(responce->valueType(), GBSNMPValueTypeObjectIdentifier);
            const QByteArray raw = responce->value().toString().toLatin1();
            GBSNMPDecoder decoder(raw);
            // The bytes are the bare content of the identifier, so their count is the length to
            // decode. Should decoding fail, the empty text makes the comparison below fail too.
            text = u'.' + decoder.decodeOIDOfLength(int(raw.size())).value_or(QString());
        }
        ours << QStringLiteral(".%1 %2").arg(responce->OID(), text).trimmed();
    }
    EXPECT_EQ(ours.join(u'\n').toStdString(), theirs.join(u'\n').toStdString());
    EXPECT_TRUE(ours.contains(QStringLiteral(".1.3.6.1.4.1.47819.1.4.0 00 00 C0 FF")));
    EXPECT_TRUE(ours.contains(QStringLiteral(".1.3.6.1.4.1.47819.1.6.0")));

    // A GETNEXT walk moves on from object to object, and ends at a value it cannot read.
    QString oid = privateRoot;
    // The walk starts at the root, which is no object itself, and each answer's OID is the
    // starting point of the next request.
    for (const QString &expected : { privateRoot + ".1.1.0", privateRoot + ".1.2.0" }) {
        const auto responce = get(service.requestGETNEXTForIPAddresses(loopback(), oid));
        ASSERT_TRUE(responce);
        EXPECT_EQ(responce->OID(), expected);
        oid = responce->OID();
    }
    {
        const qsizetype timeouts = delegate.timeouts.size();
        // Here oid is .1.2.0, so the next object is the counter at .1.3.0. Its value is not read,
        // and the request ends in a timeout instead of an answer.
        auto toCounter = service.requestGETNEXTForIPAddresses(loopback(), oid);
        toCounter->setDelegate(&delegate);
        ASSERT_TRUE(service.scheduleRequest(toCounter));
        ASSERT_TRUE(get(service.requestForIPAddresses(loopback(), readable)));
        scheduler.advance(4000ms);
        ASSERT_TRUE(waitUntil([&] { return delegate.timeouts.size() == timeouts + 1; }));
        EXPECT_EQ(delegate.timeouts.last(), toCounter);
    }

    // The GET of the example object reads the same as snmpget.
    const auto status = get(service.requestForIPAddresses(loopback(), QStringLiteral("1.3.6.1.2.1.25.3.2.1.5.1")));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->value(), qint64(2));
    EXPECT_EQ(status->valueType(), GBSNMPValueTypeInteger);
    // The address of an answer includes the port it came from, not just the IP address.
    EXPECT_EQ(status->address(), KRIPv4Address(QStringLiteral("127.0.0.1"), agent.port()).data());
    const auto snmpget = agent.runTool(
        QStringLiteral("snmpget"), { QStringLiteral("-Oqv"), QStringLiteral("1.3.6.1.2.1.25.3.2.1.5.1") });
    EXPECT_EQ(snmpget.out.trimmed(), "2");

    // A missing object answers noSuchName (2) in SNMP v1, with a NULL value that is kept, so the
    // answer arrives at once.
    const qsizetype timeouts = delegate.timeouts.size();
    const auto missing = get(service.requestForIPAddresses(loopback(), privateRoot + QStringLiteral(".7.7.0")));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->errorStatus(), 2);
    EXPECT_EQ(missing->valueType(), GBSNMPValueTypeNull);
    EXPECT_EQ(delegate.timeouts.size(), timeouts);
}

TEST_F(GBSocketSNMPServiceTest, SetWritesTheCancelObject)
{
    if (!testsupport::SnmpAgent::isAvailable())
        GTEST_SKIP() << "snmpd is not installed";
    ASSERT_TRUE(startAgent()) << agent.log().toStdString();

    auto set = service.requestSETForIPAddresses(loopback(), cancelOID);
    ASSERT_TRUE(set);
    // Type and value belong to the request itself and have to be set before it is scheduled.
    set->setType(GBSNMPValueTypeInteger);
    set->setValue(4);
    const auto answer = get(set);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->errorStatus(), 0);
    EXPECT_EQ(answer->value(), qint64(4));
    // The answer to a SET only repeats the value, so a separate tool asks the agent whether it was
    // stored.
    const auto snmpget = agent.runTool(QStringLiteral("snmpget"), { QStringLiteral("-Oqv"), cancelOID });
    EXPECT_EQ(snmpget.out.trimmed(), "4");
}

TEST_F(GBSocketSNMPServiceTest, SilentPrinterGetsThreeTransmissionsThenOneTimeout)
{
    ScriptedPeer silent;
    service.setAgentPort(silent.port());
    auto request = service.requestForIPAddresses(loopback(), QStringLiteral("1.3.6.1.2.1.25.3.2.1.5.1"));
    request->setDelegate(&delegate);
    ASSERT_TRUE(service.scheduleRequest(request));
    ASSERT_TRUE(waitUntil([&] { return silent.received.size() == 1; }));
    for (int transmission = 2; transmission <= 3; ++transmission) {
        // Tests the edge of the interval: 999 ms must not send again, one more millisecond must.
        // The transmissions fall at 0, 1000 and 2000 ms.
        scheduler.advance(999ms);
        EXPECT_EQ(silent.received.size(), transmission - 1);
        scheduler.advance(1ms);
        ASSERT_TRUE(waitUntil([&] { return silent.received.size() == transmission; }));
        EXPECT_TRUE(delegate.timeouts.isEmpty());
    }
    // Every transmission carries the same request.
    EXPECT_EQ(silent.received[0].data(), silent.received[2].data());
    // At 3000 ms the wait after the third transmission is over: the delegate hears of it once, and
    // the request lets go of its delegate and leaves the service's list.
    scheduler.advance(1000ms);
    ASSERT_EQ(delegate.timeouts.size(), 1);
    EXPECT_EQ(delegate.timeouts[0], request);
    EXPECT_EQ(request->delegate(), nullptr);
    EXPECT_TRUE(service.requests().isEmpty());
    // The timer stopped with the last request.
    EXPECT_EQ(scheduler.pendingCount(), 0);
    scheduler.advance(5000ms);
    // A condition that never holds makes waitUntil use up its limit, so the event loop runs and a
    // stray datagram would be counted below.
    waitUntil([] { return false; }, 50);
    EXPECT_EQ(silent.received.size(), 3);
    EXPECT_EQ(delegate.timeouts.size(), 1);
    EXPECT_TRUE(delegate.responces.isEmpty());

    // A request scheduled while no timer runs starts a new one.
    auto next = service.requestForIPAddresses(loopback(), QStringLiteral("1.3.6.1.2.1.25.3.2.1.5.1"));
    next->setDelegate(&delegate);
    ASSERT_TRUE(service.scheduleRequest(next));
    EXPECT_EQ(scheduler.pendingCount(), 1);
    // One step of three seconds still has to fire each deadline in turn: two retransmissions, then
    // the expiry. With the first transmission that adds three datagrams to the earlier three,
    // making six.
    scheduler.advance(3000ms);
    ASSERT_TRUE(waitUntil([&] { return silent.received.size() == 6; }));
    ASSERT_EQ(delegate.timeouts.size(), 2);
    EXPECT_EQ(delegate.timeouts[1], next);
}

TEST_F(GBSocketSNMPServiceTest, AnAnswerWaitingWhenTheLastTransmissionExpiresIsTaken)
{
    // A thread busy for the whole wait after the last transmission: the answer is in the socket
    // when the timer comes round, before the socket has been served.
    ScriptedPeer printer;
    service.setAgentPort(printer.port());
    auto request = service.requestForIPAddresses(loopback(), QStringLiteral("1.3.6.1.2.1.25.3.2.1.5.1"));
    request->setDelegate(&delegate);
    ASSERT_TRUE(service.scheduleRequest(request));
    // The first transmission needs no advance, so the loop ends with the clock at 2000 ms and one
    // last wait of 1000 ms left.
    for (int transmission = 1; transmission <= 3; ++transmission) {
        if (transmission > 1)
            scheduler.advance(1000ms);
        ASSERT_TRUE(waitUntil([&] { return printer.received.size() == transmission; }));
    }
    const QNetworkDatagram asked = printer.received.last();
    printer.socket.writeDatagram(answerTo(asked.data(), 0, 2), asked.senderAddress(), quint16(asked.senderPort()));
    // The service's socket is its child object; the test reaches it this way to watch for the
    // answer without serving any event.
    auto *socket = service.findChild<QUdpSocket *>();
    ASSERT_NE(socket, nullptr);
    // Until the answer is in the socket; no event is served meanwhile.
    QDeadlineTimer limit(10000);
    // Polls the socket directly. waitUntil would run the event loop, which would deliver the
    // answer through readyRead and bypass the case under test.
    while (!socket->hasPendingDatagrams() && !limit.hasExpired()) { }
    ASSERT_TRUE(socket->hasPendingDatagrams());
    EXPECT_TRUE(delegate.responces.isEmpty());
    // The timer now reaches the expiry at 3000 ms and must read the waiting answer before it gives
    // up the request.
    scheduler.advance(1000ms);
    EXPECT_TRUE(delegate.timeouts.isEmpty());
    ASSERT_EQ(delegate.responces.size(), 1);
    EXPECT_EQ(delegate.responces[0].second->value(), qint64(2));
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(GBSocketSNMPServiceTest, AnswersOnlyFromTheAskedAddressWithTheRequestID)
{
    ScriptedPeer printer;
    ScriptedPeer stranger;
    service.setAgentPort(printer.port());
    // Both requests ask the same object at the same address, so only the request ID can tell their
    // answers apart.
    auto first = service.requestForIPAddresses(loopback(), QStringLiteral("1.3.6.1.2.1.25.3.2.1.5.1"));
    auto second = service.requestForIPAddresses(loopback(), QStringLiteral("1.3.6.1.2.1.25.3.2.1.5.1"));
    first->setDelegate(&delegate);
    second->setDelegate(&delegate);
    ASSERT_TRUE(service.scheduleRequest(first));
    ASSERT_TRUE(service.scheduleRequest(second));
    EXPECT_NE(first->requestID(), second->requestID());
    ASSERT_TRUE(waitUntil([&] { return printer.received.size() == 2; }));
    const QNetworkDatagram asked = printer.received[0];
    const QByteArray request = asked.data();

    // Another request's ID, the right answer from another port, and noise: all ignored.
    const qint64 otherOffset = second->requestID() == first->requestID() + 1 ? 2 : 1;
    // The answers carry different values, 9, 8 and later 1, so the recorded value shows which one
    // was taken.
    printer.socket.writeDatagram(answerTo(request, otherOffset, 9), asked.senderAddress(), quint16(asked.senderPort()));
    stranger.socket.writeDatagram(answerTo(request, 0, 8), asked.senderAddress(), quint16(asked.senderPort()));
    // A sequence header that announces 65535 bytes, with none following.
    printer.socket.writeDatagram(QByteArray::fromHex("3082ffff"), asked.senderAddress(), quint16(asked.senderPort()));
    // 70000 % 65000 is 5000, so this is a single datagram of 5000 bytes, each of them a sequence
    // tag.
    printer.socket.writeDatagram(QByteArray(70000 % 65000, '\x30'), asked.senderAddress(), quint16(asked.senderPort()));
    waitUntil([] { return false; }, 200);
    EXPECT_TRUE(delegate.responces.isEmpty());

    printer.socket.writeDatagram(answerTo(request, 0, 1), asked.senderAddress(), quint16(asked.senderPort()));
    ASSERT_TRUE(waitUntil([&] { return !delegate.responces.isEmpty(); }));
    ASSERT_EQ(delegate.responces.size(), 1);
    EXPECT_EQ(delegate.responces[0].first, first);
    EXPECT_EQ(delegate.responces[0].second->value(), qint64(1));
    // Answering the first request must leave the second one pending, although it asks for the same
    // object.
    EXPECT_EQ(service.requests(), QList<GBSNMPRequestPtr> { second });

    // The same answer again finds no request; a removed delegate hears nothing.
    printer.socket.writeDatagram(answerTo(request, 0, 1), asked.senderAddress(), quint16(asked.senderPort()));
    // Nothing is served between the write above and this call, so both the repeated answer and the
    // one below are read with no request left to match.
    service.removeRequestsWithDelegate(&delegate);
    // Built from the second request's own datagram with offset 0: it would be accepted if that
    // request were still scheduled.
    printer.socket.writeDatagram(
        answerTo(printer.received[1].data(), 0, 1), asked.senderAddress(), quint16(asked.senderPort()));
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(delegate.responces.size(), 1);
    // Far beyond the three-second life of a request, which shows that removal cancels the timeout
    // report as well as the answer.
    scheduler.advance(10000ms);
    EXPECT_TRUE(delegate.timeouts.isEmpty());
}

// Uses no fixture, so the service is never put into a run loop. Without an address or an OID no
// request is created; with both it is created, but scheduling is refused and the list stays empty.
TEST(GBSocketSNMPServiceStandaloneTest, RequestsNeedAScheduledServiceAndAnAddress)
{
    GBSocketSNMPService service;
    RecordingDelegate delegate;
    EXPECT_FALSE(service.requestForIPAddresses({}, QStringLiteral("1.3.6.1")));
    EXPECT_FALSE(service.requestForIPAddresses(loopback(), QString()));
    auto request = service.requestForIPAddresses(loopback(), QStringLiteral("1.3.6.1"));
    ASSERT_TRUE(request);
    // Without a call to setAgentPort() the request goes to 161, the standard SNMP port.
    EXPECT_EQ(request->addresses(), QList<QByteArray> { KRIPv4Address(QStringLiteral("127.0.0.1"), 161).data() });
    request->setDelegate(&delegate);
    EXPECT_FALSE(service.scheduleRequest(request));
    EXPECT_TRUE(service.requests().isEmpty());
    // One service per thread.
    EXPECT_EQ(GBSNMPService::defaultService(), GBSNMPService::defaultService());
    std::shared_ptr<GBSNMPService> other;
    // The thread is joined before other is read. Holding the pointer keeps that service alive
    // after its thread has ended, so its address cannot be reused and the comparison is
    // meaningful.
    std::thread([&] { other = GBSNMPService::defaultService(); }).join();
    EXPECT_NE(other, GBSNMPService::defaultService());
}

TEST(GBSocketSNMPServiceStandaloneTest, CommunityComesFromTheSettings)
{
    // Decodes the encoded bytes, so the check covers what would go on the wire and not just a
    // stored setting.
    auto communityOf = [](const GBSNMPRequestPtr &request) {
        return GBSNMPMessage::messageWithData(request->requestData())->community();
    };
    {
        GBSocketSNMPService service;
        EXPECT_EQ(communityOf(service.requestForIPAddresses(loopback(), QStringLiteral("1.3.6.1"))),
            QStringLiteral("public"));
    }
    platform::UserDefaults::standard().setObject(QStringLiteral("printers"), GBSNMPService::CommunityDefaultsKey);
    GBSocketSNMPService service;
    // The setting is removed before a request is made, yet the requests below still use
    // "printers": the service reads the community when it is constructed. Removing it here also
    // keeps it from reaching other tests.
    platform::UserDefaults::standard().removeObjectForKey(GBSNMPService::CommunityDefaultsKey);
    EXPECT_EQ(
        communityOf(service.requestForIPAddresses(loopback(), QStringLiteral("1.3.6.1"))), QStringLiteral("printers"));
    EXPECT_EQ(communityOf(service.requestGETNEXTForIPAddresses(loopback(), QStringLiteral("1.3.6.1"))),
        QStringLiteral("printers"));
    auto set = service.requestSETForIPAddresses(loopback(), QStringLiteral("1.3.6.1"));
    // The SET is encoded inside communityOf(), so its type and value are given first.
    set->setType(GBSNMPValueTypeInteger);
    set->setValue(1);
    EXPECT_EQ(communityOf(set), QStringLiteral("printers"));
}
