// Printers, print servers and online services answer the application's requests over HTTP. The
// input is a server's answer: its first byte sets how many bytes the stand-in sends at a time (0:
// all at once; each piece goes out once the client has had a turn of the loop to read the one
// before), the rest is what it sends for every request the connection makes (a challenge makes
// another, a kept connection found closed another), after reading the request head; it closes the
// connection after each answer. The connection reads the head (interim 1xx answers passed over), a
// challenge is answered once with a credential, and the body is read by length, by chunks or up to
// the close, unpacked when it says it is packed; the request gives up after 2 s without progress.
// Never a crash, a hang, two endings, a call after an ending, an interim answer as the response,
// data before the response, or more body bytes than the Content-Length the response names (an
// unpacked body's response names none). Each request must be a GET of the address with its host,
// ask for a packed answer, and carry no Authorization until the credential is given (and that one
// when it answers Basic).
#include "FuzzSupport.h"

#include "platform/HTTPURLResponse.h"
#include "platform/URLConnection.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QPointer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <functional>
#include <limits>

namespace {

// The request gives up after this much time without progress.
constexpr double HTTPFuzzTimeoutSeconds = 2;
// How long after its last answer the stand-in waits for a request or the ending before it calls
// the exchange hung: the time-out with a wide margin for a loaded, instrumented run.
constexpr int HTTPFuzzHangMs = 8000;
// Requests answered per input.
constexpr int HTTPFuzzMaxRequests = 16;

// Every request head that comes in, on any connection, checked as it arrives; a connection may
// carry one request after another.
class HTTPFuzzStandIn
{
public:
    HTTPFuzzStandIn()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                m_sockets.append(socket);
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
            }
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    // Called with each request head (request line to the empty line).
    void setCheck(std::function<void(const QByteArray &head)> check) { m_check = std::move(check); }
    bool hasRequests() const { return !m_requests.isEmpty(); }
    QList<QPointer<QTcpSocket>> takeRequests() { return std::exchange(m_requests, {}); }

    // Closes what the input left open, so that nothing of it reaches the next.
    void reset()
    {
        for (const QPointer<QTcpSocket> &socket : std::exchange(m_sockets, {})) {
            if (socket)
                socket->abort();
        }
        m_requests.clear();
        m_check = nullptr;
    }

private:
    void read(QTcpSocket *socket)
    {
        QByteArray received = socket->property("received").toByteArray() + socket->readAll();
        for (qsizetype end = received.indexOf("\r\n\r\n"); end >= 0; end = received.indexOf("\r\n\r\n")) {
            const QByteArray head = received.left(end + 4);
            received.remove(0, end + 4);
            if (m_check)
                m_check(head);
            m_requests.append(socket);
        }
        socket->setProperty("received", received);
    }

    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_sockets;
    QList<QPointer<QTcpSocket>> m_requests;
    std::function<void(const QByteArray &)> m_check;
};

// The values of a field of a request head, in order.
QList<QByteArray> httpFuzzRequestField(const QByteArray &head, const QByteArray &name)
{
    QList<QByteArray> values;
    const QList<QByteArray> lines = head.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).compare(name, Qt::CaseInsensitive) == 0)
            values << line.mid(colon + 1).trimmed();
    }
    return values;
}

const QByteArray HTTPFuzzUser = "user";
const QByteArray HTTPFuzzPassword = "secret";

struct HTTPFuzzDelegate : platform::URLConnectionDelegate
{
    quint16 port = 0;
    int endings = 0;
    int challenges = 0;
    bool credentialGiven = false;
    bool responded = false;
    qint64 expected = -1;
    qint64 received = 0;

    void connectionDidReceiveAuthenticationChallenge(
        platform::URLConnection *, platform::URLAuthenticationChallenge &challenge) override
    {
        if (endings)
            __builtin_trap();
        // It counts the answers of this exchange the server refused.
        if (challenge.previousFailureCount() != challenges++)
            __builtin_trap();
        const platform::URLProtectionSpace &space = challenge.protectionSpace();
        if (space.host != QLatin1String("127.0.0.1") || space.port != port || space.protocol != QLatin1String("http"))
            __builtin_trap();
        if (!credentialGiven) {
            credentialGiven = true;
            challenge.useCredential({ QString::fromLatin1(HTTPFuzzUser), QString::fromLatin1(HTTPFuzzPassword) });
        }
    }
    void connectionDidReceiveResponse(platform::URLConnection *, const platform::HTTPURLResponsePtr &response) override
    {
        if (endings)
            __builtin_trap();
        // A 1xx answer is an interim one: the final answer follows it.
        if (response->statusCode() >= 100 && response->statusCode() < 200)
            __builtin_trap();
        responded = true;
        (void)response->MIMEType();
        (void)response->textEncodingName();
        (void)response->suggestedFilename();
        const QString length = response->valueForHTTPHeaderField(QStringLiteral("Content-Length"));
        const bool chunked = response->valueForHTTPHeaderField(QStringLiteral("Transfer-Encoding"))
                                 .contains(QLatin1String("chunked"), Qt::CaseInsensitive);
        bool ok = false;
        const qint64 value = length.toLongLong(&ok);
        expected = ok && value >= 0 && !chunked ? value : -1;
        received = 0;
    }
    void connectionDidReceiveData(platform::URLConnection *, const QByteArray &bytes) override
    {
        if (!responded || endings)
            __builtin_trap();
        received += bytes.size();
        if (expected >= 0 && received > expected)
            __builtin_trap();
    }
    void connectionDidFinishLoading(platform::URLConnection *) override
    {
        if (endings++ || !responded)
            __builtin_trap();
    }
    void connectionDidFailWithError(platform::URLConnection *, const platform::ErrorPtr &error) override
    {
        if (endings++ || !error)
            __builtin_trap();
    }

    // What the stand-in requires of each request.
    void checkRequest(const QByteArray &head) const
    {
        if (!head.startsWith("GET /upload HTTP/1.1\r\n") || head.count('\n') != head.count("\r\n"))
            __builtin_trap();
        if (httpFuzzRequestField(head, "Host") != QList<QByteArray> { "127.0.0.1:" + QByteArray::number(port) })
            __builtin_trap();
        // A GET without a coding of its own asks for a packed answer, which it unpacks.
        if (httpFuzzRequestField(head, "Accept-Encoding") != QList<QByteArray> { "gzip, deflate" })
            __builtin_trap();
        const QList<QByteArray> authorization = httpFuzzRequestField(head, "Authorization");
        if (!authorization.isEmpty() && (!credentialGiven || authorization.size() > 1))
            __builtin_trap();
        if (!authorization.isEmpty() && authorization.first().startsWith("Basic ")
            && authorization.first() != "Basic " + (HTTPFuzzUser + ':' + HTTPFuzzPassword).toBase64())
            __builtin_trap();
    }
};

} // namespace

// Each input makes one or more loopback connections: fewer pseudo-random inputs in the ordinary
// test run.
extern "C" const unsigned OrvioFuzzReplayRandomInputs = 500;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Straight to the stand-in: a proxy the environment names would take the requests elsewhere.
    for (const char *name : { "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY" })
        qunsetenv(name);
    orviofuzz::startQt(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static HTTPFuzzStandIn server;
    if (size < 1)
        return 0;
    const qsizetype piece = data[0] ? data[0] : std::numeric_limits<qsizetype>::max();
    const QByteArray answer = orviofuzz::bytes(data + 1, size - 1);

    HTTPFuzzDelegate delegate;
    delegate.port = server.port();
    server.setCheck([&delegate](const QByteArray &head) { delegate.checkRequest(head); });
    platform::URLRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/upload").arg(server.port())),
        platform::URLRequest::UseProtocolCachePolicy, HTTPFuzzTimeoutSeconds);
    // A redirect may name any host: the answer is the response. The thread's cookies would carry
    // one input into the next.
    request.setFollowsRedirects(false);
    request.setHTTPShouldHandleCookies(false);
    auto connection = std::make_unique<platform::URLConnection>(request, &delegate);
    connection->start();

    // Every request gets the answer, up to a number; any more wait for the time-out.
    int answered = 0;
    QDeadlineTimer idle(HTTPFuzzHangMs);
    while (!delegate.endings && !idle.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        for (const QPointer<QTcpSocket> &socket : server.takeRequests()) {
            if (answered++ >= HTTPFuzzMaxRequests)
                continue;
            for (qsizetype at = 0; socket && at < answer.size() && !delegate.endings; at += piece) {
                socket->write(answer.mid(at, piece));
                socket->flush();
                if (answer.size() - at > piece) {
                    // The client reads on this thread: a turn of the loop once the piece has left
                    // lets it take the piece before the next one.
                    QDeadlineTimer sent(500);
                    while (socket && socket->bytesToWrite() > 0 && !sent.hasExpired())
                        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                    QCoreApplication::processEvents();
                }
            }
            if (socket)
                socket->disconnectFromHost();
            idle.setRemainingTime(HTTPFuzzHangMs);
        }
    }
    // The time-out ends any exchange the answer leaves waiting.
    if (!delegate.endings)
        __builtin_trap();
    connection.reset();
    orviofuzz::endInput();
    server.reset();
    orviofuzz::endInput();
    return 0;
}
