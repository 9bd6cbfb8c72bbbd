/*
 * Drives the IPP connection handler, mostly through real requests sent to a small HTTP server on
 * the loopback interface, and checks which response, error and HTTP traffic result. A test
 * registers routes, sends an IPPRequest, pumps the event loop until the recording delegate has
 * been called, then inspects both the recorded answer and what the server received. Canned IPP
 * bodies come from IPPBytes, so the expected messages do not depend on the encoder under test.
 * Connection failures are instead handed straight to the handler's callback, with no network
 * involved. Requests are cancelled once answered, because an answer alone does not end them.
 */
#include "IPPCodecBytes.h"

#include "Spoolcraft/PrintService/protocols/IPPConnectionHandler.h"
#include "Spoolcraft/PrintService/protocols/IPPRequest.h"
#include "Spoolcraft/PrintService/protocols/IPPURISupport.h"

#include "EndlessHttpBody.h"
#include "LocalHttpServer.h"
#include "LoopThread.h"
#include "MainQueue.h"
#include "TestSupport.h"

#include "platform/Scheduler.h"
#include "platform/StandardPaths.h"

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <atomic>
#include <cerrno>
#include <optional>

using testsupport::HttpRequest;
using testsupport::HttpResponse;
using testsupport::LocalHttpServer;

namespace {

// What a delegate was told. The response and the error are not exclusive: an IPP message with a
// failing status delivers both, while an HTTP or connection failure delivers the error alone.
struct IPPAnswer
{
    // Counted rather than flagged, so that a second delivery for the same request shows up as 2.
    int calls = 0;
    std::shared_ptr<IPPResponse> response;
    platform::ErrorPtr error;
};

// Keeps the latest answer and the number of answers. The request is given this object's address,
// so tests cancel the request before the delegate leaves scope.
class IPPConnectionHandlerRecordingDelegate : public IPPRequestDelegate
{
public:
    IPPAnswer answer;
    void requestDidReceiveResponse(
        IPPRequest *, const std::shared_ptr<IPPResponse> &response, const platform::ErrorPtr &error) override
    {
        ++answer.calls;
        answer.response = response;
        answer.error = error;
    }
};

// Builds a small but complete IPP 1.1 answer: header, operation group, a printer group (tag 4)
// with one keyword attribute, and the end tag. The status goes into bytes 2 and 3, so 0x0406
// yields a well-formed message that reports a failure.
QByteArray okResponse(int status = 0)
{
    IPPBytes b;
    b.header(1, 1, status).operationStart().byte(4).attr(0x44, "printer-state-reasons", "none").end();
    return b.bytes;
}

// Wraps a body as an HTTP answer of type application/ipp. The status here is the HTTP one; the IPP
// status travels inside the body, so a printer's refusal still arrives with HTTP 200.
HttpResponse ipp(const QByteArray &body, int status = 200)
{
    HttpResponse response;
    response.status = status;
    response.headers = { { "Content-Type", "application/ipp" } };
    response.body = body;
    return response;
}

// Sends a Get-Printer-Attributes request to the path of the local server and waits for its answer.
IPPAnswer exchange(LocalHttpServer &server, const QByteArray &path)
{
    IPPConnectionHandlerRecordingDelegate delegate;
    auto request = IPPRequest::printerAttributesRequest(
        QUrl(QStringLiteral("ipp://127.0.0.1:%1%2").arg(server.port()).arg(QString::fromLatin1(path))));
    request->setDelegate(&delegate);
    request->sendTo(request->printerURI().toUrl());
    // A non-fatal check, since the fatal gtest assertions cannot be used in a function that
    // returns a value. After a time-out the caller gets an answer with 0 calls and two null
    // pointers.
    EXPECT_TRUE(testsupport::waitUntil([&] { return delegate.answer.calls > 0; }));
    // Lets callbacks that are still queued run before the answer is copied, so a duplicate
    // delivery would be counted.
    testsupport::flushMainQueue();
    request->cancel();
    return delegate.answer;
}

// Gives the error stored beneath another one, or null when the outer error is null or carries
// none: a missing key yields an invalid QVariant, which converts to a null pointer.
platform::ErrorPtr underlying(const platform::ErrorPtr &error)
{
    return error ? error->userInfo().value(platform::Error::UnderlyingErrorKey).value<platform::ErrorPtr>() : nullptr;
}

} // namespace

// The target's scheme and the secure flag together choose http or https: ipps gives https by
// itself, ipp only when the flag is set. Port 631 is filled in only where the target names none,
// so an explicit 443 stays. An empty path becomes "/", and other paths keep their trailing slash.
TEST(IPPConnectionHandlerTest, HTTPAddressForTargets)
{
    // Compares fully encoded text, so that an escape such as %20 must come through unchanged
    // instead of being shown decoded.
    const auto http = [](const char *target, bool secure = false) {
        return IPPConnectionHandler::HTTPURLForIPPTargetURL(QUrl(QString::fromLatin1(target)), secure)
            .toString(QUrl::FullyEncoded);
    };
    EXPECT_EQ(http("ipp://printer.local/ipp/print"), QStringLiteral("http://printer.local:631/ipp/print"));
    EXPECT_EQ(http("ipp://printer.local/ipp/print", true), QStringLiteral("https://printer.local:631/ipp/print"));
    EXPECT_EQ(http("ipps://printer.local:443/ipp/print"), QStringLiteral("https://printer.local:443/ipp/print"));
    EXPECT_EQ(http("ipp://printer.local"), QStringLiteral("http://printer.local:631/"));
    EXPECT_EQ(http("ipp://printer.local/printers/"), QStringLiteral("http://printer.local:631/printers/"));
    EXPECT_EQ(http("ipp://[fe80::1]/ipp/print"), QStringLiteral("http://[fe80::1]:631/ipp/print"));
    EXPECT_EQ(http("ipp://h/a%20b"), QStringLiteral("http://h:631/a%20b"));
}

// Covers the helpers that build and take apart print server addresses. An empty second argument
// gives no named server, a bare IPv6 address is accepted as a host, and job numbers and queue
// names are read from ipp addresses but not from the same paths under ipps.
TEST(IPPConnectionHandlerTest, PrintServerAddresses)
{
    EXPECT_FALSE(IPPURI_Support::namedServer(QStringLiteral("server"), QString()));
    EXPECT_EQ(IPPURI_Support::namedServerURI(QStringLiteral("server"))->path(), QStringLiteral("/"));
    EXPECT_EQ(IPPURI_Support::namedServerURI(QStringLiteral("fe80::1"))->host(), QStringLiteral("fe80::1"));
    EXPECT_EQ(IPPURI_Support::localServerJobURI(5)->toString(), QStringLiteral("ipp://localhost:631/5"));
    EXPECT_EQ(IPPURI_Support::jobId(QUrl(QStringLiteral("ipp://h/jobs/42"))), 42);
    EXPECT_EQ(
        IPPURI_Support::printQueueName(QUrl(QStringLiteral("ipp://h/printers/office"))), QStringLiteral("office"));
    EXPECT_FALSE(IPPURI_Support::jobId(QUrl(QStringLiteral("ipps://h/jobs/42"))));
    EXPECT_FALSE(IPPURI_Support::printQueueName(QUrl(QStringLiteral("ipps://h/printers/office"))));
    // The path is cut back to "/", while the explicit port and the brackets around the IPv6 host
    // remain.
    EXPECT_EQ(IPPURI_Support::hostURL(QUrl(QStringLiteral("ipp://[::1]:8631/x"))).toString(),
        QStringLiteral("ipp://[::1]:8631/"));
}

// The encoded message and the document are two separate stretches of one stream. A read stops at
// the border even when more was asked for: the first read of 4096 returns just the 100 header
// bytes, the second the 500 document bytes. Without an encoded message no stream is created.
TEST(IPPConnectionHandlerTest, MessageStreamGivesHeaderThenDocument)
{
    QByteArray document(500, 'd');
    QBuffer documentStream(&document);
    auto stream = IPPMessageStream::create(QByteArray(100, 'h'), &documentStream);
    ASSERT_TRUE(stream);
    stream->open(QIODevice::ReadOnly);
    EXPECT_TRUE(stream->shouldReadEncodedMessage());
    EXPECT_EQ(stream->read(4096), QByteArray(100, 'h'));
    EXPECT_EQ(stream->read(4096), document);
    EXPECT_FALSE(IPPMessageStream::create(QByteArray(), &documentStream));
}

// A document that is a sequential device with nothing to read yet (a pipe) has not ended.
TEST(IPPConnectionHandlerTest, MessageStreamWaitsForASequentialDocument)
{
    // A connected socket pair stands in for the pipe: the test writes at one end and the message
    // stream reads its document from the other.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QTcpSocket document;
    document.connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.hasPendingConnections(); }));
    QTcpSocket *writer = server.nextPendingConnection();
    ASSERT_TRUE(testsupport::waitUntil([&] { return document.state() == QAbstractSocket::ConnectedState; }));
    auto stream = IPPMessageStream::create(QByteArray("head"), &document);
    ASSERT_TRUE(stream);
    stream->open(QIODevice::ReadOnly);
    EXPECT_EQ(stream->read(4096), QByteArray("head"));
    // Reads into a buffer here because that form returns a count: 0 for nothing yet, -1 for the
    // end. The form returning a QByteArray gives an empty array for both.
    char byte = 0;
    EXPECT_EQ(stream->read(&byte, 1), 0) << "nothing yet";
    writer->write("pages");
    // Waits for all five bytes, since a socket may deliver them in parts and the next read would
    // then return only some of them.
    ASSERT_TRUE(testsupport::waitUntil([&] { return document.bytesAvailable() == 5; }));
    EXPECT_EQ(stream->read(4096), QByteArray("pages"));
    writer->disconnectFromHost();
    // The end is seen only once the reading socket has noticed the close; before that, a read
    // would still report 0.
    ASSERT_TRUE(testsupport::waitUntil([&] { return document.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(stream->read(&byte, 1), -1) << "the document ended";
}

// A round trip: the body the server received is decoded again as an IPP request, which shows that
// the POST carried a valid message and the expected operation, not merely some bytes.
TEST(IPPConnectionHandlerTest, PostsTheEncodedRequestAndDeliversTheResponse)
{
    LocalHttpServer server;
    server.route("/ipp/print", [](const HttpRequest &) { return ipp(okResponse()); });
    const IPPAnswer answer = exchange(server, "/ipp/print");
    ASSERT_TRUE(answer.response);
    EXPECT_FALSE(answer.error);
    EXPECT_EQ(answer.response->printerStateReasons().toList(), QVariantList { QStringLiteral("none") });

    const HttpRequest sent = server.requests().first();
    EXPECT_EQ(sent.method, QByteArray("POST"));
    EXPECT_EQ(sent.header("Content-Type"), QByteArray("application/ipp"));
    const auto request = IPPRequest::initWithDataRepresentation(sent.body);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->operationId(), 0x000B);
}

// Each route produces one kind of failure. HTTP failures become an IPP error with the HTTP status
// in an error beneath it: 401 turns into 0x0403 over 401. A body that cannot be accepted becomes
// 0x0500, and a failing IPP status is passed on as the error's code.
TEST(IPPConnectionHandlerTest, HTTPAndIPPFailuresBecomeIPPErrors)
{
    LocalHttpServer server;
    server.route("/401", [](const HttpRequest &) { return LocalHttpServer::text(401, "no"); });
    server.route("/500", [](const HttpRequest &) { return LocalHttpServer::text(500, "broken"); });
    // The redirect points at a route that would answer successfully, so following it would produce
    // a response and no error. The 302 expected below therefore shows that the handler does not
    // follow it.
    server.route("/302", [](const HttpRequest &) {
        HttpResponse r = LocalHttpServer::text(302, "moved");
        r.headers.append(qMakePair(QByteArray("Location"), QByteArray("/ipp/print")));
        return r;
    });
    server.route("/ipp/print", [](const HttpRequest &) { return ipp(okResponse()); });
    server.route("/garbage", [](const HttpRequest &) { return ipp("this is not an IPP message"); });
    server.route("/v10", [](const HttpRequest &) {
        QByteArray body = okResponse();
        // Byte 1 is the minor version, so this turns the 1.1 message into 1.0 and leaves the rest
        // valid. The 0x0500 expected for it is thus due to the version alone.
        body[1] = 0;
        return ipp(body);
    });
    server.route("/notfound", [](const HttpRequest &) { return ipp(okResponse(0x0406)); });

    const IPPAnswer unauthorized = exchange(server, "/401");
    EXPECT_FALSE(unauthorized.response);
    ASSERT_TRUE(unauthorized.error);
    EXPECT_EQ(unauthorized.error->domain(), QStringLiteral("IPPErrorDomain"));
    EXPECT_EQ(unauthorized.error->code(), 0x0403);
    ASSERT_TRUE(underlying(unauthorized.error));
    EXPECT_EQ(underlying(unauthorized.error)->domain(), QStringLiteral("IPPHTTPErrorDomain"));
    EXPECT_EQ(underlying(unauthorized.error)->code(), 401);

    EXPECT_EQ(exchange(server, "/500").error->code(), 0x0502);

    const IPPAnswer redirect = exchange(server, "/302");
    ASSERT_TRUE(redirect.error);
    EXPECT_EQ(underlying(redirect.error)->code(), 302);

    const QString dump = QDir(platform::StandardPaths::applicationSupportDirectory())
                             .filePath(QStringLiteral("ResponseOn-Get-Printer-Attributes.ippdata"));
    // Removes a file left by an earlier run, which could otherwise satisfy the check without this
    // exchange writing anything.
    QFile::remove(dump);
    const IPPAnswer garbage = exchange(server, "/garbage");
    ASSERT_TRUE(garbage.error);
    EXPECT_EQ(garbage.error->code(), 0x0500);
    // No error lies beneath this one, unlike the 0x0500 for an oversized answer, which has its
    // cause attached.
    EXPECT_TRUE(garbage.error->userInfo().isEmpty());
    QFile kept(dump);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // An undecodable answer is kept on disk byte for byte, in a file named after the operation.
    EXPECT_EQ(kept.readAll(), QByteArray("this is not an IPP message"));

    EXPECT_EQ(exchange(server, "/v10").error->code(), 0x0500);

    // The message itself was decoded, so the delegate gets it along with the error and can still
    // read its attributes.
    const IPPAnswer notFound = exchange(server, "/notfound");
    ASSERT_TRUE(notFound.response);
    ASSERT_TRUE(notFound.error);
    EXPECT_EQ(notFound.error->code(), 0x0406);
}

namespace {

// Hears what the handler tells of its exchange.
class HandlerAnswerRecorder : public IIPPConnectionHandlerDelegate
{
public:
    int calls = 0;
    std::shared_ptr<IPPResponse> response;
    platform::ErrorPtr error;
    void connectionHandlerDidReceiveResponse(
        IPPConnectionHandler *, const std::shared_ptr<IPPResponse> &r, const platform::ErrorPtr &e) override
    {
        ++calls;
        response = r;
        error = e;
    }
};

// Makes a failure in the form the URL connection reports it: the failing address is always
// included, the error beneath only when there is one. The map is taken by value, so the insertions
// do not reach the caller's copy.
platform::ErrorPtr urlError(qint64 code, const QString &url, QVariantMap info, const platform::ErrorPtr &beneath = {})
{
    info.insert(platform::ErrorFailingURLKey, url);
    if (beneath)
        info.insert(platform::Error::UnderlyingErrorKey, QVariant::fromValue(beneath));
    return std::make_shared<platform::Error>(platform::Error::URLDomain, code, info);
}

} // namespace

// Connection failures as the URL connection reports them, through the handler's failure callback:
// a proxy asking for a log-in is the same refusal as a 407 answer; the proxy a failure happened at
// stays named in the IPP error itself.
TEST(IPPConnectionHandlerTest, ConnectionFailuresAndProxyRefusalsBecomeIPPErrors)
{
    const QString plain = QStringLiteral("http://192.0.2.10:631/ipp/print");
    const QString secure = QStringLiteral("https://192.0.2.10:631/ipp/print");
    const QString proxy = QStringLiteral("127.0.0.1:3128");
    const auto posix
        = [](int number) { return std::make_shared<platform::Error>(platform::Error::POSIXDomain, number); };
    // Describes a failure that happened at the proxy. The status is entered only if the proxy gave
    // an answer; without it, as in the refused connection row, the proxy was never heard from.
    const auto atProxy = [&](std::optional<int> status = std::nullopt) {
        QVariantMap info { { platform::ErrorFailingProxyKey, proxy } };
        if (status)
            info.insert(platform::ErrorFailingProxyStatusKey, *status);
        return info;
    };
    // One failure and the IPP error it must become. For example, a proxy's 407 gives code 0x0403
    // over an HTTP error 407, whereas its 403 gives 0x0502 with the original failure beneath, so
    // HTTPStatus is 0 there.
    struct Row
    {
        const char *what;
        platform::ErrorPtr failure;
        qint32 code;
        int HTTPStatus; // of an "IPPHTTPErrorDomain" error beneath; 0: the failure itself is beneath
        // Whether the outer error must carry the proxy's name; when false, the key must be absent
        // altogether.
        bool namesProxy;
    };
    // Among the proxy's answers only 407 and 401 count as a refused log-in. Time-outs give 0x0405
    // whether they occur at the proxy or at the printer, and the remaining failures give 0x0502.
    const Row rows[] = {
        { "a proxy asks for a log-in", urlError(platform::URLError::CannotConnectToHost, plain, atProxy(407)), 0x0403,
            407, true },
        { "a proxy asks for a log-in before a tunnel",
            urlError(platform::URLError::CannotConnectToHost, secure, atProxy(407)), 0x0403, 407, true },
        { "a proxy refuses a tunnel's log-in with 401",
            urlError(platform::URLError::CannotConnectToHost, secure, atProxy(401)), 0x0403, 401, true },
        { "a proxy refuses the tunnel", urlError(platform::URLError::CannotConnectToHost, secure, atProxy(403)), 0x0502,
            0, true },
        { "nothing listens at the proxy",
            urlError(platform::URLError::CannotConnectToHost, plain, atProxy(), posix(ECONNREFUSED)), 0x0502, 0, true },
        { "the proxy's name is not found",
            urlError(platform::URLError::CannotFindHost, plain,
                { { platform::ErrorFailingProxyKey, QStringLiteral("proxy.invalid:3128") } }),
            0x0502, 0, true },
        { "no route to the proxy",
            urlError(platform::URLError::CannotConnectToHost, plain, atProxy(), posix(EHOSTUNREACH)), 0x0502, 0, true },
        { "the proxy's connection times out",
            urlError(platform::URLError::TimedOut, plain, atProxy(), posix(ETIMEDOUT)), 0x0405, 0, true },
        { "nothing listens at the printer",
            urlError(platform::URLError::CannotConnectToHost, plain, {}, posix(ECONNREFUSED)), 0x0502, 0, false },
        { "the printer's connection times out", urlError(platform::URLError::TimedOut, plain, {}), 0x0405, 0, false },
        { "the printer's name is not found", urlError(platform::URLError::CannotFindHost, plain, {}), 0x0502, 0,
            false },
        { "a system error alone", posix(ECONNRESET), 0x0502, 0, false },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        HandlerAnswerRecorder delegate;
        // A fresh handler for each row, so that the call count of 1 belongs to that row alone. It
        // has no request and opens no connection; the failure callback is invoked directly.
        auto handler
            = std::make_shared<IPPConnectionHandler>(nullptr, QUrl(QStringLiteral("ipp://192.0.2.10/ipp/print")));
        handler->setDelegate(&delegate);
        handler->connectionDidFailWithError(nullptr, row.failure);
        ASSERT_EQ(delegate.calls, 1);
        EXPECT_FALSE(delegate.response);
        const platform::ErrorPtr error = delegate.error;
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), QStringLiteral("IPPErrorDomain"));
        EXPECT_EQ(error->code(), row.code);
        // The text must be the standard one for the code: proxy details belong in the user info
        // and do not alter the description.
        EXPECT_EQ(error->localizedDescription(), IPPResponse::errorForStatusCode(row.code, {})->localizedDescription());
        const platform::ErrorPtr cause = underlying(error);
        ASSERT_TRUE(cause);
        if (row.HTTPStatus) {
            // Exactly what the same answer over HTTP gives, with the proxy beside it.
            const platform::ErrorPtr answered = IPPConnectionHandler::IPPErrorForHTTPErrorCode(row.HTTPStatus);
            EXPECT_EQ(cause->domain(), QStringLiteral("IPPHTTPErrorDomain"));
            EXPECT_EQ(cause->code(), row.HTTPStatus);
            EXPECT_TRUE(cause->userInfo().isEmpty());
            // The expected map is the one for a direct HTTP answer plus the proxy's name. The
            // underlying error is taken out of both maps because it is held by pointer and two
            // separately made errors would not compare equal; its domain, code and info are
            // checked above instead.
            QVariantMap expected = answered->userInfo();
            expected.remove(platform::Error::UnderlyingErrorKey);
            expected.insert(platform::ErrorFailingProxyKey, proxy);
            QVariantMap info = error->userInfo();
            info.remove(platform::Error::UnderlyingErrorKey);
            EXPECT_EQ(info, expected);
        } else {
            // Compares pointers: the very failure that was passed in must lie beneath, not a
            // rebuilt one.
            EXPECT_EQ(cause, row.failure);
        }
        const QVariant named = error->userInfo().value(platform::ErrorFailingProxyKey);
        if (row.namesProxy)
            EXPECT_EQ(named, row.failure->userInfo().value(platform::ErrorFailingProxyKey));
        else
            EXPECT_FALSE(named.isValid()) << named.toString().toStdString();
    }
}

// A 426 answer makes the handler switch to encryption and send again to the same host, port and
// path. The manual scheduler is set up first, so the time-out of the second attempt can be reached
// without really waiting.
TEST(IPPConnectionHandlerTest, UpgradeRequiredRetriesOverHTTPSOnce)
{
    platform::ScopedManualScheduler scheduler;
    LocalHttpServer server;
    server.route("/ipp/print", [](const HttpRequest &) { return LocalHttpServer::text(426, "upgrade"); });
    IPPConnectionHandlerRecordingDelegate delegate;
    auto request
        = IPPRequest::printerAttributesRequest(QUrl(QStringLiteral("ipp://127.0.0.1:%1/ipp/print").arg(server.port())));
    request->setDelegate(&delegate);
    request->sendTo(request->printerURI().toUrl());
    // The flag turns true once the 426 has been handled, which marks the start of the second
    // attempt.
    ASSERT_TRUE(testsupport::waitUntil([&] { return request->requestHandler()->shouldUseEncryption(); }));
    // The second exchange speaks TLS to this plain server, which never answers it: it ends with
    // the time-out, not with another 426.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        // Advances on each poll, since a single jump could come before the second attempt has set
        // its timer.
        scheduler.advance(std::chrono::seconds(61));
        return delegate.answer.calls > 0;
    }));
    EXPECT_EQ(delegate.answer.calls, 1);
    ASSERT_TRUE(delegate.answer.error);
    EXPECT_EQ(delegate.answer.error->code(), 0x0405);
    const platform::ErrorPtr cause = underlying(delegate.answer.error);
    ASSERT_TRUE(cause);
    EXPECT_EQ(cause->code(), platform::URLError::TimedOut);
    const QUrl failing(cause->userInfo().value(platform::ErrorFailingURLKey).toString());
    EXPECT_EQ(failing.scheme(), QStringLiteral("https"));
    EXPECT_EQ(failing.port(), int(server.port()));
    EXPECT_EQ(failing.path(), QStringLiteral("/ipp/print"));
    // Only the plain request counts: the TLS bytes of the second attempt never form an HTTP
    // request for this server.
    EXPECT_EQ(server.requestCount(), 1);
    request->cancel();
}

// Holding back the server's answer keeps the first exchange open, so the repeated send and the
// cancellation both meet a request in progress. The same request is then sent again with a
// completion handler, which shows that cancelling does not use it up.
TEST(IPPConnectionHandlerTest, CancelAndRepeatedSends)
{
    LocalHttpServer server;
    server.route("/ipp/print", [](const HttpRequest &) { return ipp(okResponse()); });
    server.setHoldResponses(true);
    IPPConnectionHandlerRecordingDelegate delegate;
    auto request
        = IPPRequest::printerAttributesRequest(QUrl(QStringLiteral("ipp://127.0.0.1:%1/ipp/print").arg(server.port())));
    request->setDelegate(&delegate);
    const QUrl target = request->printerURI().toUrl();
    request->sendTo(target);
    request->sendTo(target);
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 1; }));
    EXPECT_TRUE(request->isInProgress());
    request->cancel();
    EXPECT_FALSE(request->isInProgress());
    server.releaseAll();
    // Gives the released answer time to arrive, since a delivery after the cancellation would
    // otherwise go unnoticed.
    testsupport::flushMainQueue(5);
    EXPECT_EQ(delegate.answer.calls, 0);

    server.setHoldResponses(false);
    int completions = 0;
    request->sendTo(
        target, [&completions](IPPRequest *, const std::shared_ptr<IPPResponse> &response, const platform::ErrorPtr &) {
            // An answer without a response adds 100, so one number tells a single success (1) from
            // a repeated one (2) or a failure (100 or more).
            completions += response ? 1 : 100;
        });
    ASSERT_TRUE(testsupport::waitUntil([&] { return completions > 0; }));
    EXPECT_EQ(completions, 1);
    // The completion handler takes the delegate's place for this send; the delegate hears nothing.
    EXPECT_EQ(delegate.answer.calls, 0);
    // A request stays in progress after its answer until it is cancelled.
    EXPECT_TRUE(request->isInProgress());
    // One request before the cancellation and one after it: the repeated send during the first
    // exchange never reached the server.
    EXPECT_EQ(server.requestCount(), 2);
}

namespace {

// Supplies a document after the request, counts how often it was asked for one, and answers the
// printer's challenges with a credential when it has one.
class IPPConnectionHandlerDocumentDelegate : public IPPConnectionHandlerRecordingDelegate
{
public:
    // A null array means that there is no document and no stream is offered. An empty but non-null
    // array would still count as a document.
    QByteArray document;
    std::optional<platform::URLCredential> credential;
    int documentsAsked = 0;
    QList<platform::URLProtectionSpace> challenges;
    // Owns the buffers whose raw pointers are handed out, keeping them alive while the request
    // reads from them.
    QList<std::shared_ptr<QBuffer>> streams;

    QIODevice *dataStreamForRequest(IPPRequest *) override
    {
        if (document.isNull())
            return nullptr;
        ++documentsAsked;
        // A new buffer for each call, so a document sent again starts at its first byte and not
        // where the refused attempt stopped reading.
        streams.append(std::make_shared<QBuffer>());
        streams.last()->setData(document);
        return streams.last().get();
    }
    void requestDidReceiveAuthenticationChallenge(
        IPPRequest *, platform::URLAuthenticationChallenge &challenge) override
    {
        challenges.append(challenge.protectionSpace());
        // Offers the credential only on the first challenge. Offering a rejected one again could
        // repeat the refusal without end.
        if (credential && challenge.previousFailureCount() == 0)
            challenge.useCredential(*credential);
    }
};

// A printer that takes only alice's password.
HttpResponse ippForAliceOnly(const HttpRequest &request)
{
    // Compares the whole header with the Basic form of the one accepted name and password.
    // Anything else, a missing header included, gets a 401 whose realm the challenge test looks
    // for.
    if (request.header("Authorization") != "Basic " + QByteArray("alice:secret").toBase64()) {
        HttpResponse refused = LocalHttpServer::text(401, "who are you");
        refused.headers.append(
            qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Basic realm=\"Loopback Printer\"")));
        return refused;
    }
    return ipp(okResponse());
}

// Sends a print job and returns its answer. The delegate belongs to the caller, who can afterwards
// check how many documents and challenges it saw.
IPPAnswer sendWith(LocalHttpServer &server, IPPConnectionHandlerDocumentDelegate &delegate, const QByteArray &path)
{
    auto request = IPPRequest::jobPrintRequest(
        QUrl(QStringLiteral("ipp://127.0.0.1:%1%2").arg(server.port()).arg(QString::fromLatin1(path))));
    request->setDelegate(&delegate);
    request->sendTo(request->printerURI().toUrl());
    EXPECT_TRUE(testsupport::waitUntil([&] { return delegate.answer.calls > 0; }));
    request->cancel();
    return delegate.answer;
}

} // namespace

TEST(IPPConnectionHandlerTest, DocumentGoesOutChunkedBehindTheRequest)
{
    LocalHttpServer server;
    server.route("/ipp/print", [](const HttpRequest &) { return ipp(okResponse()); });
    IPPConnectionHandlerDocumentDelegate delegate;
    // 20015 bytes, which takes five reads of at most 4096: four full ones (16384) and one of 3631.
    // With at least one chunk for the encoded request, that makes the minimum of six expected
    // below.
    delegate.document = QByteArray(20000, 'D') + QByteArray("end of document");
    const IPPAnswer answer = sendWith(server, delegate, "/ipp/print");
    ASSERT_TRUE(answer.response);
    EXPECT_FALSE(answer.error);
    EXPECT_EQ(delegate.documentsAsked, 1);

    ASSERT_EQ(server.requestCount(), 1);
    const HttpRequest sent = server.requests().first();
    EXPECT_EQ(sent.header("Transfer-Encoding"), QByteArray("chunked"));
    EXPECT_TRUE(sent.header("Content-Length").isEmpty());
    EXPECT_EQ(sent.header("Content-Type"), QByteArray("application/ipp"));
    // Read a piece at a time: the encoded request, then the document in pieces of 4096 bytes.
    ASSERT_GE(sent.chunkSizes.size(), 6);
    for (const qsizetype size : sent.chunkSizes)
        EXPECT_LE(size, 4096);
    EXPECT_TRUE(sent.body.endsWith(delegate.document));
    // Cuts the document off the end; what remains must decode as a request by itself, so nothing
    // was inserted between the two.
    const auto request
        = IPPRequest::initWithDataRepresentation(sent.body.left(sent.body.size() - delegate.document.size()));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->operationId(), 0x0002);
}

// Runs a refused and an accepted log-in, each with and without a document. Without a credential
// the 401 ends the exchange as 0x0403; with one, the request is repeated and succeeds.
TEST(IPPConnectionHandlerTest, AuthenticationChallengesGoToTheDelegate)
{
    LocalHttpServer server;
    server.route("/ipp/print", ippForAliceOnly);
    struct Case
    {
        const char *what;
        bool withDocument;
        bool withCredential;
    } cases[] = {
        // Unanswered first: the connections of a thread remember an accepted credential.
        { "unanswered", false, false },
        { "unanswered, with a document", true, false },
        { "answered", false, true },
        { "answered, with a document sent again", true, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        IPPConnectionHandlerDocumentDelegate delegate;
        if (c.withDocument)
            delegate.document = QByteArray(6000, 'P');
        if (c.withCredential)
            delegate.credential = platform::URLCredential { QStringLiteral("alice"), QStringLiteral("secret") };
        // The server is shared by all cases and its count keeps growing, so the unanswered cases
        // check for exactly one more request than before.
        const int before = server.requestCount();
        const IPPAnswer answer = sendWith(server, delegate, "/ipp/print");
        ASSERT_FALSE(delegate.challenges.isEmpty());
        EXPECT_EQ(delegate.challenges.first().realm, QStringLiteral("Loopback Printer"));
        EXPECT_EQ(delegate.challenges.first().host, QStringLiteral("127.0.0.1"));
        EXPECT_EQ(delegate.challenges.first().port, int(server.port()));
        if (c.withCredential) {
            ASSERT_TRUE(answer.response);
            EXPECT_FALSE(answer.error);
            // The last request is the accepted one, as the refused attempt came before it.
            const HttpRequest accepted = server.requests().last();
            if (c.withDocument) {
                // The refused body is not reused: the document is asked for again and sent whole.
                EXPECT_EQ(delegate.documentsAsked, 2);
                EXPECT_TRUE(accepted.body.endsWith(delegate.document));
            }
        } else {
            EXPECT_FALSE(answer.response);
            ASSERT_TRUE(answer.error);
            EXPECT_EQ(answer.error->code(), 0x0403);
            EXPECT_EQ(underlying(answer.error)->code(), 401);
            EXPECT_EQ(server.requestCount(), before + 1);
        }
    }
}

// Checks that a delegate queue, once set, decides where the exchange runs, even when a run loop
// was set as well. The completion handler records its own thread, which must be the queue's and
// not the test's.
TEST(IPPConnectionHandlerTest, DelegateQueueRunsTheExchangeAndItsAnswers)
{
    LocalHttpServer server;
    server.route("/ipp/print", [](const HttpRequest &) { return ipp(okResponse()); });
    testsupport::LoopThread queue;
    // Atomic because the queue's thread writes it while the test's thread polls it.
    std::atomic<QThread *> answeredOn { nullptr };
    auto request
        = IPPRequest::printerAttributesRequest(QUrl(QStringLiteral("ipp://127.0.0.1:%1/ipp/print").arg(server.port())));
    // The queue wins over the run loop.
    request->setRunLoop(platform::RunLoop::current());
    request->setDelegateQueue(queue.loop());
    EXPECT_EQ(request->delegateQueue(), queue.loop());
    request->sendTo(request->printerURI().toUrl(),
        [&answeredOn](IPPRequest *, const std::shared_ptr<IPPResponse> &, const platform::ErrorPtr &) {
            answeredOn = QThread::currentThread();
        });
    EXPECT_EQ(request->requestHandler()->delegateQueue(), queue.loop());
    ASSERT_TRUE(testsupport::waitUntil([&] { return answeredOn.load() != nullptr; }));
    EXPECT_EQ(answeredOn.load(), queue.thread());
    // The exchange belongs to the queue's thread: it is ended there.
    queue.loop()->performAndWait([&] { request->cancel(); });
}

// Anything that answers like a printer with a body that never ends is given up once the body
// passes the limit, with an error that says so; nothing grows past it.
TEST(IPPConnectionHandlerTest, AnEndlessAnswerEndsAtTheSizeLimit)
{
    testsupport::EndlessHttpBody device("application/ipp");
    ASSERT_NE(device.port(), 0);
    IPPConnectionHandlerRecordingDelegate delegate;
    auto request
        = IPPRequest::printerAttributesRequest(QUrl(QStringLiteral("ipp://127.0.0.1:%1/ipp/print").arg(device.port())));
    request->setDelegate(&delegate);
    request->sendTo(request->printerURI().toUrl());
    // Allows up to a minute, since more than 8 MiB must pass through the loopback connection
    // before the limit is hit.
    ASSERT_TRUE(testsupport::waitUntil([&] { return delegate.answer.calls > 0; }, 60000));
    // The device seeing its client close shows that the connection was dropped, not just ignored,
    // and that the sent count has settled.
    ASSERT_TRUE(testsupport::waitUntil([&] { return device.clientClosed(); }, 60000));
    testsupport::flushMainQueue();
    EXPECT_EQ(delegate.answer.calls, 1);
    EXPECT_FALSE(delegate.answer.response);
    ASSERT_TRUE(delegate.answer.error);
    EXPECT_EQ(delegate.answer.error->domain(), QStringLiteral("IPPErrorDomain"));
    EXPECT_EQ(delegate.answer.error->code(), 0x0500);
    const platform::ErrorPtr cause = underlying(delegate.answer.error);
    ASSERT_TRUE(cause);
    EXPECT_EQ(cause->code(), IPPConnectionHandler::ResponseTooLargeErrorCode);
    EXPECT_TRUE(cause->localizedDescription().contains(QStringLiteral("longer than 8 MiB")))
        << qPrintable(cause->localizedDescription());
    // The body was read up to the limit and no further than the transport's read-ahead and the
    // kernels' socket buffers hold beyond it.
    EXPECT_GE(device.sent(), IPPConnectionHandler::MaximumResponseSize);
    // The upper bound leaves 2 MiB for read-ahead plus the socket buffers. Bytes in those count as
    // sent although the handler never took them, so an exact match with the limit cannot be
    // expected.
    EXPECT_LT(device.sent(),
        IPPConnectionHandler::MaximumResponseSize + 2 * 1024 * 1024 + testsupport::EndlessHttpBody::socketBufferAllowance());
    request->cancel();
}
