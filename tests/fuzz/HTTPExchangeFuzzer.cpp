// Printers and print servers answer the streamed uploads over HTTP. The input is a server's
// answer: its first byte sets how many bytes the stand-in sends at a time (0: all at once; each
// piece goes out after the exchange has read the one before), the rest is what it sends to every
// connection of the exchange, after reading the request head. The exchange reads the status line,
// the fields (a Basic challenge is answered once with a credential), and a body by length, by
// chunks or up to the close. A malformed answer must end the exchange with a failure, never a
// crash, a hang, two endings, data before the response or more data than the length it named.
#include "FuzzLoopbackServer.h"
#include "FuzzSupport.h"

#include "platform/HTTPURLResponse.h"
#include "platform/StreamedHTTPExchange.h"

#include <QtCore/QPointer>

namespace {

// Sockets whose request head is complete, waiting for the answer.
class HTTPFuzzServer
{
public:
    quint16 port() const { return m_peer.port(); }
    QList<QPointer<QTcpSocket>> takePending() { return std::exchange(m_pending, {}); }
    bool hasPending() const { return !m_pending.isEmpty(); }

private:
    QList<QPointer<QTcpSocket>> m_pending;
    orviofuzz::LoopbackHTTPPeer m_peer { [this](QTcpSocket *socket) { m_pending.append(socket); } };
};

} // namespace

// Each input makes one or two loopback connections: fewer pseudo-random inputs in the ordinary
// test run.
extern "C" const unsigned OrvioFuzzReplayRandomInputs = 500;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    orviofuzz::startQt(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static HTTPFuzzServer server;
    if (size < 1)
        return 0;
    const qsizetype piece = data[0] ? data[0] : std::numeric_limits<qsizetype>::max();
    const QByteArray answer = orviofuzz::bytes(data + 1, size - 1);

    int endings = 0;
    bool responded = false;
    qint64 expected = -1;
    qint64 received = 0;
    int activity = 0;
    platform::StreamedHTTPExchange::Events events;
    events.challenge = [](platform::URLAuthenticationChallenge &challenge) {
        if (challenge.previousFailureCount() == 0)
            challenge.useCredential({ QStringLiteral("user"), QStringLiteral("secret") });
    };
    events.response = [&](const platform::HTTPURLResponsePtr &response) {
        if (responded || endings)
            __builtin_trap();
        responded = true;
        (void)response->MIMEType();
        (void)response->suggestedFilename();
        (void)response->valueForHTTPHeaderField(QStringLiteral("Set-Cookie"));
        const QString length = response->valueForHTTPHeaderField(QStringLiteral("Content-Length"));
        const bool chunked = response->valueForHTTPHeaderField(QStringLiteral("Transfer-Encoding"))
                                 .contains(QLatin1String("chunked"), Qt::CaseInsensitive);
        bool ok = false;
        const qint64 value = length.toLongLong(&ok);
        expected = ok && !chunked ? value : -1;
    };
    events.data = [&](const QByteArray &bytes) {
        if (!responded || endings)
            __builtin_trap();
        received += bytes.size();
        if (expected >= 0 && received > expected)
            __builtin_trap();
    };
    events.finished = [&] { ++endings; };
    events.failed = [&](qint64, const QString &) { ++endings; };
    events.activity = [&] { ++activity; };

    platform::URLRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/upload").arg(server.port())));
    request.setHTTPMethod(QStringLiteral("GET"));
    auto exchange = std::make_unique<platform::StreamedHTTPExchange>(request, events);
    exchange->start();
    // Every connection the exchange makes gets the answer (a challenge makes a second one).
    for (int connection = 0; connection < 2 && !endings; ++connection) {
        QList<QPointer<QTcpSocket>> waiting;
        orviofuzz::spinUntil([&] {
            waiting = server.takePending();
            return !waiting.isEmpty() || endings;
        });
        for (const QPointer<QTcpSocket> &socket : waiting) {
            for (qsizetype at = 0; socket && at < answer.size() && !endings; at += piece) {
                const int before = activity;
                socket->write(answer.mid(at, piece));
                socket->flush();
                if (at + piece < answer.size())
                    orviofuzz::spinUntil([&] { return !socket || activity != before || endings; }, 500);
            }
            if (socket)
                socket->disconnectFromHost();
        }
        orviofuzz::spinUntil([&] { return endings > 0 || server.hasPending(); });
    }
    orviofuzz::spinUntil([&] { return endings > 0; });
    exchange.reset();
    orviofuzz::endInput();
    if (endings > 1)
        __builtin_trap();
    return 0;
}
