#include "platform/URLConnection.h"

#include "EndlessHttpBody.h"
#include "LocalHttpServer.h"
#include "ScopedEnvironment.h"
#include "TcpSink.h"
#include "TestSupport.h"

#include <QtCore/QBuffer>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtNetwork/QNetworkProxy>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Answers every challenge with the credential it holds, or without one, and records what it saw.
struct ChallengeRecorder : platform::URLConnectionDelegate
{
    std::optional<platform::URLCredential> answer;
    QList<platform::URLProtectionSpace> spaces;
    QList<qint64> failureCounts;
    int status = 0;
    bool ended = false;

    void connectionDidReceiveAuthenticationChallenge(
        platform::URLConnection *, platform::URLAuthenticationChallenge &challenge) override
    {
        spaces << challenge.protectionSpace();
        failureCounts << challenge.previousFailureCount();
        if (answer)
            challenge.useCredential(*answer);
    }
    void connectionDidReceiveResponse(platform::URLConnection *, const platform::HTTPURLResponsePtr &response) override
    {
        status = int(response->statusCode());
    }
    void connectionDidFinishLoading(platform::URLConnection *) override { ended = true; }
    void connectionDidFailWithError(platform::URLConnection *, const platform::ErrorPtr &) override { ended = true; }
};

TEST(URLConnection, BasicChallengeIsAnsweredByTheDelegate)
{
    testsupport::LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    const QByteArray expected = "Basic " + QByteArray("ann:s3cret").toBase64();
    server.setFallback([&expected](const testsupport::HttpRequest &request) {
        if (request.header("Authorization") == expected)
            return testsupport::LocalHttpServer::text(200, "in");
        auto refusal = testsupport::LocalHttpServer::text(401, "who?");
        refusal.headers.append(
            qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Basic realm=\"Connection test\"")));
        return refusal;
    });

    // Unanswered first: a connection to the server remembers an accepted credential.
    for (const bool answered : { false, true }) {
        ChallengeRecorder recorder;
        if (answered)
            recorder.answer = platform::URLCredential { QStringLiteral("ann"), QStringLiteral("s3cret") };
        platform::URLConnection connection(
            platform::URLRequest(server.url(answered ? QStringLiteral("/a") : QStringLiteral("/b"))), &recorder);
        connection.start();
        ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.ended; })) << answered;
        EXPECT_EQ(recorder.status, answered ? 200 : 401);
        ASSERT_EQ(recorder.spaces.size(), 1) << answered;
        EXPECT_EQ(recorder.spaces.first(),
            (platform::URLProtectionSpace { QStringLiteral("127.0.0.1"), int(server.port()), QStringLiteral("http"),
                QStringLiteral("Connection test") }));
        EXPECT_EQ(recorder.failureCounts.first(), 0);
    }
}

// Qt's warnings while a test runs.
QStringList urlConnectionTestWarnings;

void recordURLConnectionTestWarning(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        urlConnectionTestWarnings << message;
}

// Cancels its connection as soon as the response arrives, the way a client refuses a status.
struct CancelOnResponse : platform::URLConnectionDelegate
{
    platform::URLConnection *connection = nullptr;
    int status = 0;
    int callsAfterCancel = 0;

    void connectionDidReceiveResponse(platform::URLConnection *, const platform::HTTPURLResponsePtr &response) override
    {
        if (status)
            ++callsAfterCancel;
        status = int(response->statusCode());
        connection->cancel();
    }
    void connectionDidReceiveData(platform::URLConnection *, const QByteArray &) override { ++callsAfterCancel; }
    void connectionDidFinishLoading(platform::URLConnection *) override { ++callsAfterCancel; }
    void connectionDidFailWithError(platform::URLConnection *, const platform::ErrorPtr &) override
    {
        ++callsAfterCancel;
    }
};

TEST(URLConnection, CancelInsideTheResponseEndsTheExchangeQuietly)
{
    testsupport::LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.setFallback([](const testsupport::HttpRequest &request) {
        return testsupport::LocalHttpServer::text(request.path() == "/ok" ? 200 : 404, "body\n");
    });
    urlConnectionTestWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordURLConnectionTestWarning);
    for (const char *path : { "/missing", "/ok" }) {
        CancelOnResponse delegate;
        platform::URLConnection connection(platform::URLRequest(server.url(QString::fromLatin1(path))), &delegate);
        delegate.connection = &connection;
        connection.start();
        EXPECT_TRUE(testsupport::waitUntil([&] { return delegate.status != 0; })) << path;
        EXPECT_EQ(delegate.callsAfterCancel, 0) << path;
    }
    // A whole exchange after them lets what the cancelled replies still had queued run.
    ChallengeRecorder last;
    platform::URLConnection connection(platform::URLRequest(server.url(QStringLiteral("/ok"))), &last);
    connection.start();
    EXPECT_TRUE(testsupport::waitUntil([&] { return last.ended; }));
    EXPECT_EQ(last.status, 200);
    qInstallMessageHandler(previous);
    EXPECT_TRUE(urlConnectionTestWarnings.isEmpty()) << qPrintable(urlConnectionTestWarnings.join(u'\n'));
}

// What a connection with a streamed body reported.
struct StreamedBodyRecorder : platform::URLConnectionDelegate
{
    int status = 0;
    QByteArray data;
    bool finished = false;
    qint64 failure = 0;

    void connectionDidReceiveResponse(platform::URLConnection *, const platform::HTTPURLResponsePtr &response) override
    {
        status = response->statusCode();
    }
    void connectionDidReceiveData(platform::URLConnection *, const QByteArray &bytes) override { data += bytes; }
    void connectionDidFinishLoading(platform::URLConnection *) override { finished = true; }
    void connectionDidFailWithError(platform::URLConnection *, const platform::ErrorPtr &error) override
    {
        failure = error->code();
    }
    bool ended() const { return finished || failure != 0; }
};

// The body of a chunked request as the server read it.
QByteArray dechunkedStreamedBody(const QByteArray &request)
{
    QByteArray body;
    qsizetype at = request.indexOf("\r\n\r\n");
    if (at < 0)
        return {};
    at += 4;
    for (;;) {
        const qsizetype end = request.indexOf("\r\n", at);
        if (end < 0)
            return {};
        const qint64 size = request.mid(at, end - at).toLongLong(nullptr, 16);
        if (size == 0)
            return body;
        body += request.mid(end + 2, size);
        at = end + 2 + size + 2;
    }
}

// A body stream goes out chunked, and the answer is read whatever way the server frames it; an
// answer that is not HTTP, or breaks off, fails the connection.
TEST(URLConnection, StreamedBodyGoesOutChunkedAndTheAnswerIsRead)
{
    const QByteArray document = QByteArray(9000, 'x') + "tail";
    // A head that never ends: fields past any size a server needs.
    QByteArray tooLongHead = "HTTP/1.1 200 OK\r\n";
    for (int field = 0; field < 5000; ++field)
        tooLongHead += "X-Filler-" + QByteArray::number(field) + ": " + QByteArray(60, 'f') + "\r\n";
    struct Case
    {
        const char *what;
        QByteArray answer;
        bool closeAfterAnswer;
        int status;
        QByteArray data;
        qint64 failure;
    } cases[] = {
        { "interim answer, then chunks with an extension and a trailer",
            "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
            "5;name=value\r\nhello\r\n6\r\n world\r\n0\r\nTrailer: x\r\n\r\n",
            false, 200, "hello world", 0 },
        { "a length, with bytes beyond it", "HTTP/1.1 201 Created\r\nContent-Length: 5\r\n\r\nhelloEXTRA", false, 201,
            "hello", 0 },
        { "up to the close", "HTTP/1.0 200 OK\r\n\r\nuntil close", true, 200, "until close", 0 },
        { "no content", "HTTP/1.1 204 No Content\r\n\r\n", false, 204, "", 0 },
        { "not HTTP", "SPDY/3 200 OK\r\n\r\n", false, 0, "", platform::URLError::BadServerResponse },
        { "a field without a name", "HTTP/1.1 200 OK\r\n: x\r\n\r\n", false, 0, "",
            platform::URLError::BadServerResponse },
        { "a negative length", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n", false, 0, "",
            platform::URLError::BadServerResponse },
        { "a chunk size that is not hex", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false, 200, "",
            platform::URLError::BadServerResponse },
        { "a chunk size too large to hold",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFFFFFFFF\r\n", false, 200, "",
            platform::URLError::BadServerResponse },
        { "a chunk without its line end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabXY", false, 200,
            "ab", platform::URLError::BadServerResponse },
        { "a head without end", tooLongHead, false, 0, "",
            platform::URLError::BadServerResponse },
        { "cut short", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nonly this", true, 200, "only this",
            platform::URLError::NetworkConnectionLost },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TcpSink sink;
        platform::URLRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/print?job=1").arg(sink.port())));
        request.setHTTPMethod(QStringLiteral("POST"));
        request.setValue(QStringLiteral("application/ipp"), QStringLiteral("Content-Type"));
        request.setValue(QStringLiteral("99"), QStringLiteral("Content-Length"));
        request.setHTTPBodyStream([&document] {
            auto stream = std::make_unique<QBuffer>();
            stream->setData(document);
            return std::unique_ptr<QIODevice>(std::move(stream));
        });
        StreamedBodyRecorder recorder;
        platform::URLConnection connection(request, &recorder);
        connection.start();
        // The whole request first, then the answer.
        ASSERT_TRUE(testsupport::waitUntil([&] { return sink.data().endsWith("\r\n0\r\n\r\n"); }));
        EXPECT_FALSE(recorder.ended());
        sink.reply(c.answer);
        if (c.closeAfterAnswer)
            sink.closeConnection();
        ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.ended(); }));
        EXPECT_EQ(recorder.status, c.status);
        EXPECT_EQ(recorder.data, c.data);
        EXPECT_EQ(recorder.failure, c.failure);
        EXPECT_EQ(recorder.finished, c.failure == 0);
        {
            const QByteArray sent = sink.data();
            EXPECT_TRUE(sent.startsWith("POST /print?job=1 HTTP/1.1\r\n")) << sent.left(200).toStdString();
            EXPECT_TRUE(sent.contains("\r\nTransfer-Encoding: chunked\r\n"));
            EXPECT_TRUE(sent.contains("\r\nContent-Type: application/ipp\r\n"));
            // The stream's length is not known: a length the caller set is not sent.
            EXPECT_FALSE(sent.contains("Content-Length"));
            EXPECT_EQ(dechunkedStreamedBody(sent), document);
        }
    }
}

// A sequential stream whose bytes come in bursts, as from a pipe: between them it has nothing
// to read (and reads as at its end) without having ended; it ends by giving -1.
class TrickleStream : public QIODevice
{
public:
    TrickleStream() { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_pending.size() + QIODevice::bytesAvailable(); }
    void push(const QByteArray &bytes)
    {
        m_pending += bytes;
        emit readyRead();
    }
    void finish()
    {
        m_ended = true;
        emit readyRead();
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_pending.isEmpty())
            return m_ended ? -1 : 0;
        const qint64 n = qMin<qint64>(maxSize, m_pending.size());
        memcpy(data, m_pending.constData(), size_t(n));
        m_pending.remove(0, n);
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_pending;
    bool m_ended = false;
};

// A stream that has nothing to read for a while has not ended: the body goes on when it has more.
TEST(URLConnection, AStreamedBodyWaitsForAStreamThatHasNothingYet)
{
    testsupport::TcpSink sink;
    platform::URLRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/print").arg(sink.port())));
    request.setHTTPMethod(QStringLiteral("POST"));
    QPointer<TrickleStream> stream;
    request.setHTTPBodyStream([&stream] {
        auto made = std::make_unique<TrickleStream>();
        stream = made.get();
        made->push("first burst, ");
        return std::unique_ptr<QIODevice>(std::move(made));
    });
    StreamedBodyRecorder recorder;
    platform::URLConnection connection(request, &recorder);
    connection.start();
    ASSERT_TRUE(testsupport::waitUntil([&] { return sink.data().contains("first burst, "); }));
    ASSERT_TRUE(stream);
    stream->push("second burst");
    stream->finish();
    ASSERT_TRUE(testsupport::waitUntil([&] { return sink.data().endsWith("\r\n0\r\n\r\n"); }));
    EXPECT_EQ(dechunkedStreamedBody(sink.data()), QByteArray("first burst, second burst"));
    sink.reply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.ended(); }));
    EXPECT_TRUE(recorder.finished);
}

} // namespace

namespace {

// What a connection delivered of an answer, and how it ended.
struct AnswerRecorder : platform::URLConnectionDelegate
{
    platform::HTTPURLResponsePtr response;
    QByteArray data;
    qsizetype largestPiece = 0;
    platform::ErrorPtr error;
    bool ended = false;

    void connectionDidReceiveResponse(platform::URLConnection *, const platform::HTTPURLResponsePtr &r) override
    {
        response = r;
    }
    void connectionDidReceiveData(platform::URLConnection *, const QByteArray &piece) override
    {
        data += piece;
        largestPiece = std::max(largestPiece, piece.size());
    }
    void connectionDidFinishLoading(platform::URLConnection *) override { ended = true; }
    void connectionDidFailWithError(platform::URLConnection *, const platform::ErrorPtr &failure) override
    {
        error = failure;
        ended = true;
    }
};

// Answers each request, once its head has arrived, with these bytes, then closes its side cleanly.
void answerEachRequestAndClose(QTcpServer &server, const QByteArray &answer)
{
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server, answer] {
        QTcpSocket *socket = server.nextPendingConnection();
        auto head = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, head, answer] {
            *head += socket->readAll();
            if (!head->contains("\r\n\r\n"))
                return;
            socket->write(answer);
            socket->disconnectFromHost();
        });
    });
}

} // namespace

// A server that closes its side cleanly before the announced length has arrived cut the body short:
// that is a lost connection, never a finished load.
TEST(URLConnection, ABodyShorterThanItsAnnouncedLengthFails)
{
    struct Case
    {
        const char *name;
        int sent;
        bool finishes;
    };
    const Case cases[] = { { "whole", 100, true }, { "cut short", 40, false }, { "headers only", 0, false } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        answerEachRequestAndClose(server,
            "HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\nContent-Length: 100\r\nConnection: close\r\n\r\n"
                + QByteArray(c.sent, 'x'));
        AnswerRecorder recorder;
        platform::URLConnection connection(
            platform::URLRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/report.pdf").arg(server.serverPort()))),
            &recorder);
        connection.start();
        ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.ended; }));
        EXPECT_EQ(recorder.error == nullptr, c.finishes);
        if (!c.finishes) {
            ASSERT_TRUE(recorder.error);
            EXPECT_EQ(recorder.error->code(), platform::URLError::NetworkConnectionLost);
        }
    }
}

namespace {

// Takes the first piece of the body and then keeps its thread busy, as a slow interface thread would.
struct BusyOnFirstData : platform::URLConnectionDelegate
{
    qint64 received = 0;
    void connectionDidReceiveData(platform::URLConnection *, const QByteArray &data) override
    {
        if (received == 0)
            QThread::msleep(1000);
        received += data.size();
    }
};

} // namespace

// While the connection's thread is busy, the transport reads no more than a bounded amount ahead:
// a peer that sends without end cannot grow this process's memory meanwhile, whether the request
// has a body or not.
TEST(URLConnection, ABusyThreadHoldsTheReadingOfABodyBack)
{
    const struct
    {
        const char *method;
        QByteArray body;
    } cases[] = { { "GET", {} }, { "PUT", "settings" } };
    for (const auto &c : cases) {
        testsupport::EndlessHttpBody peer("application/octet-stream");
        ASSERT_NE(peer.port(), 0);
        BusyOnFirstData delegate;
        platform::URLRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/stream").arg(peer.port())));
        request.setHTTPMethod(QString::fromLatin1(c.method));
        request.setHTTPBody(c.body);
        platform::URLConnection connection(request, &delegate);
        connection.start();
        ASSERT_TRUE(testsupport::waitUntil([&] { return delegate.received > 0; })) << c.method;
        // The request went as the case says, with its body announced.
        const QByteArray head = peer.requestHead();
        EXPECT_TRUE(head.startsWith(QByteArray(c.method) + " /stream HTTP/1.1\r\n")) << head.constData();
        EXPECT_EQ(head.toLower().contains("\r\ncontent-length: " + QByteArray::number(c.body.size()) + "\r\n"),
            !c.body.isEmpty())
            << head.constData();
        const qint64 taken = delegate.received;
        connection.cancel();
        ASSERT_TRUE(testsupport::waitUntil([&] { return peer.clientClosed(); })) << c.method;
        // Beyond what was taken, only the kernels' buffers of the connection hold any of it.
        EXPECT_LT(peer.sent(), taken + 2 * 1024 * 1024 + testsupport::EndlessHttpBody::socketBufferAllowance())
            << c.method;
    }
}

// A request that names no content coding asks for gzip or deflate and gets the body unpacked, in
// pieces of a bounded size however far it unpacks, and without the packed length; one that names
// a coding, or a POST, gets the bytes as sent. A body that does not unpack fails the request.
TEST(URLConnection, ACompressedAnswerIsUnpackedWhenTheConnectionAskedForIt)
{
    const QByteArray plain = QByteArray(4 * 1024 * 1024, '\0') + "end";
    const QByteArray gzipped = testsupport::gzipped(plain);
    ASSERT_FALSE(gzipped.isEmpty());
    const QByteArray zlibStream = qCompress(plain).mid(4);
    const QByteArray twoMembers = gzipped + testsupport::gzipped("more");
    const QByteArray broken = gzipped.left(10) + QByteArray(64, 'x');
    // A bare deflate stream: the zlib wrapper's two bytes of head and four of sum left out.
    const QByteArray bare = zlibStream.mid(2).chopped(4);
    // Past the unpacking limit at a ratio no real document has.
    const QByteArray bomb = testsupport::gzipped(QByteArray(12 * 1024 * 1024, '\0'));
    const struct
    {
        const char *name;
        const char *method;
        QByteArray acceptEncoding;
        QByteArray coding;
        QByteArray sent;
        QByteArray askedFor;
        QByteArray delivered;
        bool fails;
        // The request's own agent, if any.
        const char *userAgent = nullptr;
    } cases[] = {
        { "gzip", "GET", {}, "gzip", gzipped, "gzip, deflate", plain, false },
        { "deflate", "GET", {}, "deflate", zlibStream, "gzip, deflate", plain, false },
        { "gzip members", "GET", {}, "x-gzip", twoMembers, "gzip, deflate", plain + "more", false },
        { "named", "GET", "gzip", "gzip", gzipped, "gzip", gzipped, false, "Orvio/1.0" },
        { "post", "POST", {}, "gzip", gzipped, {}, gzipped, false },
        { "broken", "GET", {}, "gzip", broken, "gzip, deflate", {}, true },
        { "bare deflate", "GET", {}, "deflate", bare, "gzip, deflate", plain, false },
        { "too far", "GET", {}, "gzip", bomb, "gzip, deflate", {}, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LocalHttpServer server;
        server.setFallback([&c](const testsupport::HttpRequest &) {
            auto response = testsupport::LocalHttpServer::text(200, c.sent, "application/octet-stream");
            response.headers.append(qMakePair(QByteArray("Content-Encoding"), c.coding));
            return response;
        });
        platform::URLRequest request(server.url(QStringLiteral("/packed")));
        request.setHTTPMethod(QString::fromLatin1(c.method));
        if (!c.acceptEncoding.isEmpty())
            request.setValue(QString::fromLatin1(c.acceptEncoding), QStringLiteral("Accept-Encoding"));
        if (c.userAgent)
            request.setValue(QString::fromLatin1(c.userAgent), QStringLiteral("User-Agent"));
        AnswerRecorder recorder;
        platform::URLConnection connection(request, &recorder);
        connection.start();
        ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.ended; }));
        ASSERT_EQ(server.requestCount(), 1);
        EXPECT_EQ(server.requests().first().header("Accept-Encoding"), c.askedFor);
        // A POST goes with its own fields only; other requests name an agent and languages.
        const bool post = QByteArray(c.method) == "POST";
        EXPECT_EQ(server.requests().first().header("User-Agent"),
            post ? QByteArray() : QByteArray(c.userAgent ? c.userAgent : "Mozilla/5.0"));
        EXPECT_EQ(server.requests().first().header("Accept-Language").isEmpty(), post);
        if (c.fails) {
            ASSERT_TRUE(recorder.error);
            EXPECT_EQ(recorder.error->code(), platform::URLError::BadServerResponse);
            continue;
        }
        ASSERT_FALSE(recorder.error) << qPrintable(recorder.error->localizedDescription());
        EXPECT_TRUE(recorder.data == c.delivered) << recorder.data.size() << " bytes";
        ASSERT_TRUE(recorder.response);
        const bool unpacked = c.delivered != c.sent;
        EXPECT_EQ(recorder.response->expectedContentLength(), unpacked ? -1 : c.sent.size());
        if (unpacked) {
            EXPECT_LE(recorder.largestPiece, 64 * 1024);
        }
    }
}

namespace {

struct OutcomeRecorder : platform::URLConnectionDelegate
{
    platform::ErrorPtr error;
    int status = 0;
    bool ended = false;
    void connectionDidReceiveResponse(platform::URLConnection *, const platform::HTTPURLResponsePtr &response) override
    {
        status = int(response->statusCode());
    }
    void connectionDidFinishLoading(platform::URLConnection *) override { ended = true; }
    void connectionDidFailWithError(platform::URLConnection *, const platform::ErrorPtr &failure) override
    {
        error = failure;
        ended = true;
    }
};

} // namespace

// A POST that creates or starts something is sent once: a service that read it whole, acted on it
// and lost the connection before answering must not get it again (it would hold two jobs).
TEST(URLConnection, ADroppedPOSTIsSentOnceAndFails)
{
    testsupport::LocalHttpServer server;
    server.setFallback([](const testsupport::HttpRequest &) {
        testsupport::HttpResponse dropped;
        dropped.dropWithoutAnswer = true;
        return dropped;
    });
    OutcomeRecorder recorder;
    platform::URLRequest request(server.url(QStringLiteral("/jobs/printjobs/")));
    request.setHTTPMethod(QStringLiteral("POST"));
    request.setValue(QStringLiteral("application/xml"), QStringLiteral("Content-Type"));
    request.setValue(QStringLiteral("OAuth realm=\"x\",oauth_token=\"a/b+c=\""), QStringLiteral("Authorization"));
    request.setHTTPBody("<job/>");
    platform::URLConnection connection(request, &recorder);
    connection.start();
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.ended; }));
    ASSERT_TRUE(recorder.error);
    EXPECT_EQ(recorder.error->code(), platform::URLError::NetworkConnectionLost);
    ASSERT_EQ(server.requestCount(), 1);
    const testsupport::HttpRequest sent = server.requests().first();
    EXPECT_EQ(sent.body, "<job/>");
    EXPECT_EQ(sent.header("Content-Length"), "6");
    EXPECT_EQ(sent.header("Authorization"), "OAuth realm=\"x\",oauth_token=\"a/b+c=\"");

    // Answered, the same request is read as any other.
    server.setFallback(
        [](const testsupport::HttpRequest &) { return testsupport::LocalHttpServer::text(201, "made"); });
    OutcomeRecorder answered;
    platform::URLConnection again(request, &answered);
    again.start();
    ASSERT_TRUE(testsupport::waitUntil([&] { return answered.ended; }));
    EXPECT_FALSE(answered.error);
    EXPECT_EQ(answered.status, 201);
    EXPECT_EQ(server.requestCount(), 2);
}

// Every cookie of an answer is kept, also when the answer sets several (its fields named in either
// case) and one holds a comma in its expiry date; the next request to the same service carries them all.
TEST(URLConnection, EveryCookieOfAPOSTsAnswerIsKept)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QList<QByteArray> received;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server, &received] {
        QTcpSocket *socket = server.nextPendingConnection();
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, buffer, &received] {
            *buffer += socket->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0 || buffer->size() < end + 4 + 2)
                return;
            received << *buffer;
            socket->write("HTTP/1.1 200 OK\r\n"
                          "Set-Cookie: session=s1; Expires=Wed, 09 Jun 2100 10:18:14 GMT; Path=/\r\n"
                          "set-cookie: affinity=n2; Path=/\r\n"
                          "Content-Length: 2\r\nConnection: close\r\n\r\nok");
            socket->disconnectFromHost();
        });
    });
    platform::URLRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(server.serverPort())));
    request.setHTTPMethod(QStringLiteral("POST"));
    request.setHTTPBody("{}");
    for (int i = 0; i < 2; ++i) {
        OutcomeRecorder recorder;
        platform::URLConnection connection(request, &recorder);
        connection.start();
        ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.ended; }));
        EXPECT_FALSE(recorder.error);
    }
    ASSERT_EQ(received.size(), 2);
    EXPECT_TRUE(received.at(1).contains("session=s1")) << received.at(1).constData();
    EXPECT_TRUE(received.at(1).contains("affinity=n2")) << received.at(1).constData();
}

// A compressed answer that ends with its connection before the stream's end is a lost connection,
// not a finished download; the whole stream sent the same way finishes.
TEST(URLConnection, ACompressedAnswerCutShortByItsConnectionFails)
{
    const QByteArray plain = QByteArray(256 * 1024, 'a') + "end";
    const QByteArray gzipped = testsupport::gzipped(plain);
    for (const bool whole : { true, false }) {
        SCOPED_TRACE(whole ? "whole" : "cut short");
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        // No length and no chunks: the answer ends where the connection does.
        answerEachRequestAndClose(server,
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Encoding: gzip\r\nConnection: close\r\n\r\n"
                + (whole ? gzipped : gzipped.left(gzipped.size() - 12)));
        AnswerRecorder recorder;
        platform::URLConnection connection(
            platform::URLRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/notes.txt").arg(server.serverPort()))),
            &recorder);
        connection.start();
        ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.ended; }));
        if (whole) {
            EXPECT_FALSE(recorder.error);
            EXPECT_TRUE(recorder.data == plain) << recorder.data.size() << " bytes";
        } else {
            ASSERT_TRUE(recorder.error);
            EXPECT_EQ(recorder.error->code(), platform::URLError::NetworkConnectionLost);
        }
    }
}

// A POST goes over a connection of its own and follows redirects as HTTP says: 303, and 301 or
// 302 for a POST, go on as a GET without the body; 307 and 308 send the method and the body again
// (a streamed body too). The Authorization field goes to the request's own origin only, on either
// path.
TEST(URLConnection, ARedirectedPOSTGoesOnAsHTTPSays)
{
    testsupport::LocalHttpServer here;
    testsupport::LocalHttpServer elsewhere;
    const auto answered
        = [](const testsupport::HttpRequest &) { return testsupport::LocalHttpServer::text(201, "made"); };
    here.route("/target", answered);
    elsewhere.route("/target", answered);
    struct Case
    {
        int code;
        QByteArray method;
        bool streamed;
        bool otherOrigin;
        bool follows;
        QByteArray methodThere; // empty: the redirect is the answer
    };
    const Case cases[] = {
        { 301, "POST", false, false, true, "GET" },
        { 302, "POST", false, true, true, "GET" },
        { 303, "POST", false, false, true, "GET" },
        { 303, "PATCH", false, true, true, "GET" },
        { 307, "POST", false, false, true, "POST" },
        { 307, "PATCH", false, true, true, "PATCH" },
        { 308, "POST", true, false, true, "POST" },
        { 308, "POST", false, true, true, "POST" },
        { 302, "PATCH", false, false, true, "PATCH" },
        { 302, "POST", false, false, false, {} },
        // The access manager's requests keep to the same rules.
        { 302, "GET", false, true, true, "GET" },
        { 307, "PUT", false, true, true, "PUT" },
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2%3%4")
                         .arg(row.code)
                         .arg(QString::fromLatin1(row.method))
                         .arg(row.streamed ? QStringLiteral(" streamed") : QString())
                         .arg(row.otherOrigin ? QStringLiteral(" to another origin") : QString())
                         .toStdString());
        const QUrl target = (row.otherOrigin ? elsewhere : here).url(QStringLiteral("/target"));
        here.route("/moved", [code = row.code, target](const testsupport::HttpRequest &) {
            testsupport::HttpResponse moved = testsupport::LocalHttpServer::text(code, "moved");
            moved.headers.append({ "Location", target.toEncoded() });
            return moved;
        });
        const int hereBefore = here.requestCount();
        const int elsewhereBefore = elsewhere.requestCount();

        const QByteArray body = row.method == "GET" ? QByteArray() : QByteArray("<job>print</job>");
        platform::URLRequest request(here.url(QStringLiteral("/moved")));
        request.setHTTPMethod(QString::fromLatin1(row.method));
        request.setFollowsRedirects(row.follows);
        request.setValue(QStringLiteral("application/xml"), QStringLiteral("Content-Type"));
        request.setValue(QStringLiteral("OAuth oauth_token=\"t/1+=\""), QStringLiteral("Authorization"));
        if (row.streamed)
            request.setHTTPBodyStream(
                [body] {
                    auto buffer = std::make_unique<QBuffer>();
                    buffer->setData(body);
                    return buffer;
                },
                body.size());
        else
            request.setHTTPBody(body);
        OutcomeRecorder recorder;
        platform::URLConnection connection(request, &recorder);
        connection.start();
        ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.ended; }));
        ASSERT_FALSE(recorder.error) << recorder.error->localizedDescription().toStdString();

        const QList<testsupport::HttpRequest> first = here.requests().mid(hereBefore);
        ASSERT_FALSE(first.isEmpty());
        EXPECT_EQ(first.first().method, row.method);
        EXPECT_EQ(first.first().body, body);
        if (row.methodThere.isEmpty()) {
            EXPECT_EQ(recorder.status, row.code);
            EXPECT_EQ(first.size(), 1);
            EXPECT_EQ(elsewhere.requestCount(), elsewhereBefore);
            continue;
        }
        EXPECT_EQ(recorder.status, 201);
        const QList<testsupport::HttpRequest> there
            = row.otherOrigin ? elsewhere.requests().mid(elsewhereBefore) : first.mid(1);
        ASSERT_EQ(there.size(), 1);
        EXPECT_EQ(here.requestCount() - hereBefore, row.otherOrigin ? 1 : 2);
        const testsupport::HttpRequest &sent = there.first();
        EXPECT_EQ(sent.method, row.methodThere);
        EXPECT_EQ(sent.path(), "/target");
        const bool keepsBody = row.methodThere != "GET";
        EXPECT_EQ(sent.body, keepsBody ? body : QByteArray());
        if (row.method != "GET") {
            EXPECT_EQ(sent.header("Content-Type"), keepsBody ? QByteArray("application/xml") : QByteArray());
        }
        EXPECT_EQ(
            sent.header("Authorization"), row.otherOrigin ? QByteArray() : QByteArray("OAuth oauth_token=\"t/1+=\""));
    }
}

// A redirect that leads back to itself ends the request after 50 redirects followed.
TEST(URLConnection, RedirectsOfAPOSTAreLimited)
{
    testsupport::LocalHttpServer server;
    const QUrl self = server.url(QStringLiteral("/loop"));
    server.route("/loop", [self](const testsupport::HttpRequest &) {
        testsupport::HttpResponse moved = testsupport::LocalHttpServer::text(307, "again");
        moved.headers.append({ "Location", self.toEncoded() });
        return moved;
    });
    platform::URLRequest request(self);
    request.setHTTPMethod(QStringLiteral("POST"));
    request.setHTTPBody("x");
    OutcomeRecorder recorder;
    platform::URLConnection connection(request, &recorder);
    connection.start();
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.ended; }));
    ASSERT_TRUE(recorder.error);
    EXPECT_EQ(recorder.error->code(), platform::URLError::HTTPTooManyRedirects);
    EXPECT_EQ(server.requestCount(), 51);
    EXPECT_EQ(recorder.status, 0);
}

namespace {

// Sets the process's proxy for one test and puts the previous configuration back.
class ApplicationProxyScope
{
public:
    explicit ApplicationProxyScope(const QNetworkProxy &proxy) { QNetworkProxy::setApplicationProxy(proxy); }
    ~ApplicationProxyScope()
    {
        QNetworkProxy::setApplicationProxy(m_saved);
        if (m_system)
            QNetworkProxyFactory::setUseSystemConfiguration(true);
    }
    ApplicationProxyScope(const ApplicationProxyScope &) = delete;
    ApplicationProxyScope &operator=(const ApplicationProxyScope &) = delete;

private:
    QNetworkProxy m_saved = QNetworkProxy::applicationProxy();
    bool m_system = QNetworkProxyFactory::usesSystemConfiguration();
};

// A forwarding proxy as such proxies are commonly set up: it tunnels (CONNECT) to port 443 only and
// refuses any other port; a plain request must name its target in absolute form, with a Host field
// that names the target's authority. It answers for the origins itself with origin(target).
testsupport::LocalHttpServer::Handler forwardingProxy(
    const QByteArray &authorization, std::function<testsupport::HttpResponse(const QByteArray &)> origin)
{
    return [authorization, origin](const testsupport::HttpRequest &request) {
        // A proxy that asks for a log-in asks each request without it, and names its scheme.
        if (request.header("Proxy-Authorization") != authorization) {
            testsupport::HttpResponse refused = testsupport::LocalHttpServer::text(407, "log in first");
            refused.headers.append(qMakePair(QByteArray("Proxy-Authenticate"), QByteArray("Basic realm=\"proxy\"")));
            return refused;
        }
        if (request.method == "CONNECT") {
            if (!request.target.endsWith(":443"))
                return testsupport::LocalHttpServer::text(403, "tunnels go to port 443 only");
            return testsupport::LocalHttpServer::text(502, "no way out of here");
        }
        if (!request.target.startsWith("http://"))
            return testsupport::LocalHttpServer::text(400, "absolute form expected");
        const QByteArray rest = request.target.mid(7);
        qsizetype end = rest.size();
        for (const char stop : { '/', '?' }) {
            if (const qsizetype at = rest.indexOf(stop); at >= 0)
                end = std::min(end, at);
        }
        if (request.header("Host").toLower() != rest.left(end).toLower())
            return testsupport::LocalHttpServer::text(400, "Host differs from the target");
        return origin(request.target);
    };
}

} // namespace

// A plain-http request goes to a forwarding proxy in absolute form, with the proxy's credential once
// it asks for one;
// a host the proxy configuration leaves out (a loopback one) is reached directly, also when a
// redirect from the proxy leads there; https goes through the proxy's tunnel.
TEST(URLConnection, APlainRequestGoesToAForwardingProxyAsItIs)
{
    testsupport::LocalHttpServer origin;
    origin.setFallback([](const testsupport::HttpRequest &request) {
        return testsupport::LocalHttpServer::text(200, "direct " + request.target);
    });
    const QByteArray landing = origin.url(QStringLiteral("/landed")).toEncoded();
    testsupport::LocalHttpServer proxy;
    const QByteArray authorization = "Basic " + QByteArray("ann:pa:ss").toBase64();
    proxy.setFallback(forwardingProxy(authorization, [landing](const QByteArray &target) {
        if (target == "http://printer.test/moved") {
            testsupport::HttpResponse moved = testsupport::LocalHttpServer::text(302, "elsewhere");
            moved.headers.append({ "Location", landing });
            return moved;
        }
        return testsupport::LocalHttpServer::text(200, "proxied " + target);
    }));
    ApplicationProxyScope scope(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port(),
        QStringLiteral("ann"), QStringLiteral("pa:ss")));

    struct Case
    {
        QString url;
        QByteArray method;
        int status; // 0: fails
        QByteArray body;
        QList<QByteArray> atProxy; // request lines
        int atOrigin;
    };
    const QString direct = origin.url(QStringLiteral("/direct")).toString();
    const QList<Case> cases = {
        { QStringLiteral("http://printer.test:8631/icon.png?size=2#top"), "GET", 200,
            "proxied http://printer.test:8631/icon.png?size=2", { "GET http://printer.test:8631/icon.png?size=2" }, 0 },
        { QStringLiteral("http://Printer.test"), "DELETE", 200, "proxied http://printer.test/",
            { "DELETE http://printer.test/" }, 0 },
        { QStringLiteral("http://printer.test/moved"), "GET", 200, "direct /landed",
            { "GET http://printer.test/moved" }, 1 },
        { direct, "GET", 200, "direct /direct", {}, 1 },
        { QStringLiteral("https://printer.test/secure"), "GET", 0, {}, { "CONNECT printer.test:443" }, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        const int proxyBefore = proxy.requestCount();
        const int originBefore = origin.requestCount();
        AnswerRecorder recorder;
        platform::URLRequest request { QUrl(c.url) };
        request.setHTTPMethod(QString::fromLatin1(c.method));
        platform::URLConnection connection(request, &recorder);
        connection.start();
        ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.ended; }));
        if (c.status) {
            EXPECT_FALSE(recorder.error) << recorder.error->localizedDescription().toStdString();
            ASSERT_TRUE(recorder.response);
            EXPECT_EQ(recorder.response->statusCode(), c.status);
            EXPECT_EQ(recorder.data, c.body);
        } else {
            EXPECT_TRUE(recorder.error);
        }
        // The log-in goes only in the scheme the proxy asked for, and only once it asked.
        const QList<testsupport::HttpRequest> seen = proxy.requests().mid(proxyBefore);
        QList<QByteArray> lines;
        for (const testsupport::HttpRequest &r : seen) {
            const QByteArray given = r.header("Proxy-Authorization");
            if (given.isEmpty())
                continue;
            EXPECT_EQ(given, authorization);
            lines << r.method + ' ' + r.target;
        }
        EXPECT_EQ(lines, c.atProxy);
        EXPECT_EQ(origin.requestCount() - originBefore, c.atOrigin);
    }
}

// Built-in web servers end lines with a bare LF, in the head, the chunks or both, and some fold a
// long field over several lines: each answer reads as the same one sent with CRLF.
TEST(URLConnection, AnAnswerWithBareLineFeedsOrFoldedFieldsIsRead)
{
    struct Case
    {
        const char *name;
        QByteArray answer;
        int status;
        QByteArray type;
        QByteArray body;
        QString info = {}; // X-Info
    };
    const Case cases[] = {
        { "bare LF head", "HTTP/1.1 200 OK\nContent-Type: image/png\nContent-Length: 8\n\nab\r\n\r\ncd", 200,
            "image/png", "ab\r\n\r\ncd" },
        { "head ends in CRLF LF", "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\nContent-Length: 4\r\n\nnone", 404,
            "text/html", "none" },
        { "head ends in LF CRLF", "HTTP/1.1 200 OK\nContent-Type: text/xml\r\nContent-Length: 3\n\r\n<a>", 200,
            "text/xml", "<a>" },
        { "bare LF head, body to the close", "HTTP/1.0 200 OK\nContent-Type: image/gif\n\nGIF89a", 200, "image/gif",
            "GIF89a" },
        { "bare LF chunks",
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n"
            "5\nhello\n7;note=1\r\n, world\r\n1\n!\n0\nX-Trailer: t\n\n",
            200, "text/plain", "hello, world!" },
        { "folded field",
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain;\r\n  charset=utf-8\r\nX-Info: one \r\n\ttwo\n three\r\n"
            "Content-Length: 2\r\n\r\nok",
            200, "text/plain; charset=utf-8", "ok", QStringLiteral("one two three") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        answerEachRequestAndClose(server, c.answer);
        AnswerRecorder recorder;
        platform::URLConnection connection(
            platform::URLRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/icon").arg(server.serverPort()))), &recorder);
        connection.start();
        ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.ended; }));
        EXPECT_FALSE(recorder.error) << recorder.error->localizedDescription().toStdString();
        EXPECT_TRUE(recorder.response);
        if (!recorder.response)
            continue;
        EXPECT_EQ(recorder.response->statusCode(), c.status);
        EXPECT_EQ(recorder.response->valueForHTTPHeaderField(QStringLiteral("Content-Type")).toLatin1(), c.type);
        EXPECT_EQ(recorder.data, c.body);
        EXPECT_EQ(recorder.response->valueForHTTPHeaderField(QStringLiteral("X-Info")), c.info);
    }
}

// Requests to one origin share a kept connection; a request that is not idempotent goes over a
// fresh one, which is kept for the requests after it.
TEST(URLConnection, RequestsToOneOriginKeepTheirConnection)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int connections = 0;
    QList<QByteArray> requestLines;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        QTcpSocket *socket = server.nextPendingConnection();
        ++connections;
        auto input = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [&requestLines, socket, input] {
            *input += socket->readAll();
            // Each whole request (head and announced body) gets its answer; the connection stays.
            for (qsizetype end; (end = input->indexOf("\r\n\r\n")) >= 0;) {
                const QByteArray head = input->left(end);
                qsizetype length = 0;
                for (const QByteArray &line : head.split('\n')) {
                    if (line.toLower().startsWith("content-length:"))
                        length = line.mid(15).trimmed().toLongLong();
                }
                if (input->size() < end + 4 + length)
                    return;
                requestLines << head.left(head.indexOf("\r\n"));
                input->remove(0, end + 4 + length);
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
            }
        });
    });
    const auto fetch = [&](const char *method, const QByteArray &body) {
        platform::URLRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/status").arg(server.serverPort())));
        request.setHTTPMethod(QString::fromLatin1(method));
        request.setHTTPBody(body);
        AnswerRecorder recorder;
        platform::URLConnection connection(request, &recorder);
        connection.start();
        EXPECT_TRUE(testsupport::waitUntil([&] { return recorder.ended; })) << method;
        EXPECT_FALSE(recorder.error) << method;
        EXPECT_EQ(recorder.data, "ok") << method;
    };
    for (int i = 0; i < 3; ++i)
        fetch("GET", {});
    EXPECT_EQ(connections, 1);
    fetch("POST", "job");
    EXPECT_EQ(connections, 2);
    fetch("GET", {});
    EXPECT_EQ(connections, 2);
    EXPECT_EQ(requestLines.size(), 5);
}

// A proxy in the environment that curl cannot use (an unknown scheme) fails the request at once,
// naming the proxy without the password its address holds; nothing reaches the server.
TEST(URLConnection, AnUnusableProxyIsNamedWithoutItsPassword)
{
    testsupport::LocalHttpServer server;
    std::vector<std::unique_ptr<testsupport::ScopedEnvironment>> scope;
    for (const char *name : { "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY" })
        scope.push_back(std::make_unique<testsupport::ScopedEnvironment>(name, QByteArray()));
    scope.push_back(std::make_unique<testsupport::ScopedEnvironment>("http_proxy", "htp://ann:TopSecret99@127.0.0.1:9"));
    AnswerRecorder recorder;
    platform::URLConnection connection(platform::URLRequest(server.url(QStringLiteral("/page"))), &recorder);
    connection.start();
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.ended; }));
    ASSERT_TRUE(recorder.error);
    EXPECT_EQ(recorder.error->code(), platform::URLError::CannotConnectToHost);
    EXPECT_EQ(recorder.error->userInfo().value(platform::ErrorFailingProxyKey).toString(), QStringLiteral("127.0.0.1:9"));
    EXPECT_FALSE(recorder.error->localizedDescription().contains(QLatin1String("TopSecret99")))
        << recorder.error->localizedDescription().toStdString();
    EXPECT_EQ(server.requestCount(), 0);
}
