// Printers report their status and supplies over SNMP. The input is what a printer's agent
// answers: datagrams, each after a two-byte length (big-endian), handed out in turn to the
// requests the status loaders send to a loopback stand-in (a datagram that decodes as a message
// gets the request's ID; any other goes out as it is). The loaders read the device ID, status,
// serial number and duplex paths, the marker supplies table and the maker's supply objects; when
// the answers run out, time moves on so that resends and time-outs end each request. Every key
// asked for must be answered exactly once, never a crash, a hang or a walk without end.
#include "FuzzSupport.h"

#include "GBSNMPMessage.h"
#include "GBSNMPPrinterInfoLoader.h"
#include "GBSNMPSuppliesStateLoader.h"
#include "GBSNMPService.h"
#include "GBSuppliesState.h"
#include "GBTVRSuppliesStateLoader.h"
#include "KRIPAddress.h"

#include "platform/RunLoop.h"
#include "platform/Scheduler.h"

#include <QtNetwork/QNetworkDatagram>
#include <QtNetwork/QUdpSocket>

namespace {

class SNMPFuzzAgent
{
public:
    SNMPFuzzAgent()
    {
        m_socket.bind(QHostAddress::LocalHost, 0);
        QObject::connect(&m_socket, &QUdpSocket::readyRead, &m_socket, [this] { answer(); });
    }
    quint16 port() const { return m_socket.localPort(); }
    void setAnswers(const QList<QByteArray> &answers) { m_answers = answers; }
    // Requests received since the last call.
    int takeReceived() { return std::exchange(m_received, 0); }

private:
    void answer()
    {
        while (m_socket.hasPendingDatagrams()) {
            const QNetworkDatagram request = m_socket.receiveDatagram();
            ++m_received;
            if (m_answers.isEmpty())
                continue;
            QByteArray reply = m_answers.takeFirst();
            const auto asked = GBSNMPMessage::messageWithData(request.data());
            const auto given = GBSNMPMessage::messageWithData(reply);
            if (asked && given && asked->PDU() && given->PDU()) {
                given->PDU()->setRequestID(asked->PDU()->requestID());
                const QByteArray encoded = given->encode();
                if (!encoded.isEmpty())
                    reply = encoded;
            }
            m_socket.writeDatagram(reply, request.senderAddress(), quint16(request.senderPort()));
        }
    }

    QUdpSocket m_socket;
    QList<QByteArray> m_answers;
    int m_received = 0;
};

struct SNMPFuzzRecorder : GBStatusProviderDelegate
{
    QStringList keys;
    void statusProvider(GBStatusProvider *, const QVariant &value, const QString &key, const platform::ErrorPtr &) override
    {
        keys << key;
        if (const auto state = value.value<GBSuppliesStatePtr>()) {
            for (const auto &info : state->levelsInfo()) {
                (void)info->supplyName();
                (void)info->currentLevel();
            }
        }
    }
};

platform::ManualScheduler &snmpFuzzClock()
{
    static platform::ManualScheduler clock;
    return clock;
}

// Asks the loader for the key and turns events (and, when the agent has gone quiet, the clock)
// until it answers; every key is answered once.
void snmpFuzzAsk(GBStatusLoaderBase &loader, SNMPFuzzAgent &agent, const QString &key)
{
    SNMPFuzzRecorder recorder;
    loader.setDelegate(&recorder);
    loader.obtainStatusValueForKey(key);
    for (int round = 0; round < 400 && recorder.keys.isEmpty(); ++round) {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        if (agent.takeReceived() == 0 && recorder.keys.isEmpty())
            snmpFuzzClock().advance(std::chrono::seconds(2));
    }
    if (recorder.keys.size() != 1 || recorder.keys.first() != key)
        __builtin_trap();
    loader.cancelObtainingValues();
    loader.setDelegate(nullptr);
}

} // namespace

// Each input is a few exchanges of datagrams on loopback: fewer pseudo-random inputs in the
// ordinary test run.
extern "C" const unsigned OrvioFuzzReplayRandomInputs = 300;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    orviofuzz::startQt(false);
    platform::Scheduler::install(&snmpFuzzClock());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static SNMPFuzzAgent agent;
    static const bool scheduled = [] {
#ifdef ORVIO_FUZZ_LEAK_CHECKS
        // The main thread's service lives as long as the thread, to the end of the process.
        __lsan::ScopedDisabler keptForTheThread;
#endif
        GBSNMPService::defaultService()->setAgentPort(agent.port());
        GBSNMPService::defaultService()->scheduleInRunLoop(platform::RunLoop::current());
        return true;
    }();
    (void)scheduled;
    QList<QByteArray> answers;
    for (size_t at = 0; at < size;) {
        const size_t length = at + 1 < size ? (size_t(data[at]) << 8 | data[at + 1]) : 0;
        at += 2;
        const size_t taken = std::min(length, at < size ? size - at : 0);
        answers << orviofuzz::bytes(data + std::min(at, size), taken);
        at += taken;
    }
    const QList<KRIPAddressPtr> printer { KRIPAddress::addressWithString(QStringLiteral("127.0.0.1"), 0) };

    agent.setAnswers(answers);
    GBSNMPPrinterInfoLoader info(printer);
    for (const QString &key : { GBStatusProviderKey::DeviceID, GBStatusProviderKey::PrinterStatus,
             GBStatusProviderKey::SerialNumber, GBStatusProviderKey::DuplexAvailability })
        snmpFuzzAsk(info, agent, key);
    agent.setAnswers(answers);
    GBSNMPSuppliesStateLoader supplies(printer);
    snmpFuzzAsk(supplies, agent, GBStatusProviderKey::SuppliesState);
    agent.setAnswers(answers);
    GBTVRSuppliesStateLoader makerSupplies(printer);
    snmpFuzzAsk(makerSupplies, agent, GBStatusProviderKey::SuppliesState);
    agent.setAnswers({});
    orviofuzz::endInput();
    agent.takeReceived();
    return 0;
}
