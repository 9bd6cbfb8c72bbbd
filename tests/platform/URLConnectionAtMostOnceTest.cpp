/*
 * Runs URLConnection and FormDataRequest against a scripted HTTP server to pin how often a request
 * goes out, when its response is told and which fields belong to that response. Each test hands
 * the server a handler that writes the answer and decides whether the socket stays open, while the
 * client's side is read from a Recorder or from the FormDataRequest itself. Handlers capture local
 * variables by reference, so those are declared before the server and outlive it. The checks then
 * compare what the server saw with what the caller was told.
 */
#include "platform/FormDataRequest.h"
#include "platform/URLConnection.h"

#include "ScriptedHttpServer.h"
#include "TestSupport.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

// Named: the test sources are compiled in batches, where names of other files' anonymous
// namespaces would meet these.
namespace atmostonce {

using scripted::After;
using scripted::ScriptedHttpServer;
using scripted::WireRequest;

const QString User = QStringLiteral("ann");
const QString Password = QStringLiteral("s3cret");
const QString Domain = QStringLiteral("OFFICE");
constexpr int EndLimitMs = 20000;

// Everything a connection told, and the credential it answers every challenge with.
struct Recorder : platform::URLConnectionDelegate
{
    // Left unset, a challenge is passed over without a credential.
    std::optional<platform::URLCredential> credential;
    // One entry for each challenge, so a list holding a single 0 means the delegate was asked
    // once, with no failed attempt before.
    QList<qint64> challengeFailureCounts;
    QList<int> statuses;
    platform::HTTPURLResponsePtr response;
    // Runs inside the response callback, after statuses and response are set, so a test can act at
    // the moment the response is told.
    std::function<void()> onResponse;
    QByteArray data;
    bool dataBeforeResponse = false;
    platform::ErrorPtr error;
    bool finished = false;
    // Set on success and on failure alike, whereas finished is set on success only; run() waits
    // for this one.
    bool ended = false;

    void connectionDidReceiveAuthenticationChallenge(
        platform::URLConnection *, platform::URLAuthenticationChallenge &challenge) override
    {
        challengeFailureCounts << challenge.previousFailureCount();
        if (credential)
            challenge.useCredential(*credential);
    }
    void connectionDidReceiveResponse(platform::URLConnection *, const platform::HTTPURLResponsePtr &r) override
    {
        statuses << int(r->statusCode());
        response = r;
        if (onResponse)
            onResponse();
    }
    void connectionDidReceiveData(platform::URLConnection *, const QByteArray &piece) override
    {
        // Once true the flag stays true, so a response that arrives later does not hide a piece
        // that came too early.
        dataBeforeResponse = dataBeforeResponse || statuses.isEmpty();
        data += piece;
    }
    void connectionDidFinishLoading(platform::URLConnection *) override { finished = ended = true; }
    void connectionDidFailWithError(platform::URLConnection *, const platform::ErrorPtr &failure) override
    {
        error = failure;
        ended = true;
    }

    // Text for failed checks. The test of ended comes first because error is null both while the
    // exchange still runs and after a success.
    QString outcome() const
    {
        if (!ended)
            return QStringLiteral("no end told");
        if (error)
            return QStringLiteral("failed with %1 (%2)").arg(error->code()).arg(error->localizedDescription());
        return QStringLiteral("finished, statuses %1").arg(statusList());
    }
    QString statusList() const
    {
        QStringList list;
        for (const int status : statuses)
            list << QString::number(status);
        return list.join(QLatin1Char(','));
    }
};

// Runs one exchange on this thread to its end.
void run(const platform::URLRequest &request, Recorder &recorder)
{
    // The object lives for this one exchange only, so a connection that a later run() reuses has
    // to be kept beneath it. The recorder belongs to the caller and stays readable afterwards.
    platform::URLConnection connection(request, &recorder);
    connection.start();
    // This does not stop the caller on a timeout: its own checks still run, and outcome() then
    // reports that no end was told.
    EXPECT_TRUE(testsupport::waitUntil([&] { return recorder.ended; }, EndLimitMs)) << "no end";
}

// Gives one clause for each request, such as "POST on connection 2 (request 3 there, 42-byte body,
// Digest)". Of the Authorization field only the scheme before the first space is shown.
QString describe(const QList<WireRequest> &copies)
{
    QStringList list;
    for (const WireRequest &copy : copies) {
        const QByteArray authorization = copy.field("Authorization");
        list << QStringLiteral("%1 on connection %2 (request %3 there, %4-byte body, %5)")
                    .arg(QString::fromLatin1(copy.method))
                    .arg(copy.connection)
                    .arg(copy.onConnection)
                    .arg(copy.body.size())
                    .arg(authorization.isEmpty() ? QStringLiteral("no authorization")
                                                 : QString::fromLatin1(authorization.split(' ').first()));
    }
    return list.isEmpty() ? QStringLiteral("none") : list.join(QStringLiteral("; "));
}

// A request other than GET, HEAD or OPTIONS reaches the server at most once over all the
// connections of its exchange, its authentication rounds included: the server here acts on the
// first copy it may act on, then drops that connection without a word; a client that sends it
// again makes a second job, which the server answers.
TEST(URLConnectionAtMostOnce, ARequestIsNotSentAgainWhenItsConnectionIsLost)
{
    enum class Client { Connection, FormData };
    enum class Guard { None, Digest, NTLM };
    struct Row
    {
        const char *name;
        Client client;
        QByteArray method;
        Guard guard;
    };
    const Row rows[] = {
        { "POST answered with Digest", Client::Connection, "POST", Guard::Digest },
        { "POST answered with NTLM", Client::Connection, "POST", Guard::NTLM },
        { "PUT", Client::Connection, "PUT", Guard::None },
        { "DELETE", Client::Connection, "DELETE", Guard::None },
        { "form-data PUT", Client::FormData, "PUT", Guard::None },
    };
    const QByteArray payload = "printer=lobby&copies=2&document=report.pdf";
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        scripted::DigestSpace digest(User.toLatin1(), Password.toLatin1(), "Print jobs");
        scripted::NTLMSpace ntlm(User, Domain, Password);
        // Counts the 401 answers to requests without an acceptable authorization. The answer to an
        // NTLM type 1 message is a regular step of the handshake and is not counted.
        int refused = 0;
        // Holds the requests that got past the guard, which are the ones a real server would have
        // carried out.
        QList<WireRequest> acted;
        ScriptedHttpServer server([&](const WireRequest &request, QTcpSocket *socket) {
            // GET serves only to open a connection in advance, so it passes no guard and is not
            // counted as acted on.
            if (request.method == "GET") {
                socket->write(scripted::answer(200, "OK", "ready"));
                return After::KeepOpen;
            }
            // A Digest client needs the server's challenge before it can compute an answer, so a
            // first POST without one ends here and a later copy goes through. Those refused copies
            // do not break the rule, since the server did nothing with them.
            if (row.guard == Guard::Digest && !digest.accepts(request)) {
                ++refused;
                socket->write(scripted::answer(401, "Unauthorized", "denied", { digest.challengeField() }));
                return After::KeepOpen;
            }
            // NTLM takes several rounds: a request without a usable message gets the bare offer, a
            // type 1 message gets a challenge, and the reply to that is what accepts() checks. The
            // challenge is made for request.connection because NTLM authenticates a connection,
            // not a single request, so the rounds must stay on one socket.
            if (row.guard == Guard::NTLM) {
                const scripted::NTLMMessage message = scripted::ntlmMessage(request.field("Authorization"));
                if (message.type == 1) {
                    socket->write(
                        scripted::answer(401, "Unauthorized", "denied", { ntlm.challengeField(request.connection) }));
                    return After::KeepOpen;
                }
                if (!ntlm.accepts(request)) {
                    ++refused;
                    socket->write(scripted::answer(401, "Unauthorized", "denied", { "WWW-Authenticate: NTLM" }));
                    return After::KeepOpen;
                }
            }
            acted << request;
            // The first accepted copy makes the size 1 and loses its connection. A second copy
            // would make it 2 and be answered 201 with "job 2", so the caller would see a success
            // and both the count and the error code below would be wrong.
            if (acted.size() == 1)
                return After::Close; // read in full, acted on, and the connection is gone
            socket->write(scripted::answer(201, "Created", "job " + QByteArray::number(acted.size())));
            return After::KeepOpen;
        });
        ASSERT_TRUE(server.isListening());
        const QUrl jobs = server.url(QStringLiteral("/jobs"));
        const bool hasBody = row.method != "DELETE";

        QString outcome;
        qint64 code = 0;
        if (row.client == Client::Connection) {
            // Only unguarded rows need this: without an earlier exchange the request would open a
            // fresh connection, and the loss of a reused one, where HTTP clients tend to send
            // again, would go untested. Guarded rows have their 401 rounds on connections the
            // server leaves open.
            if (row.guard == Guard::None) {
                // A connection to keep.
                Recorder first;
                run(platform::URLRequest(jobs), first);
                ASSERT_EQ(first.data, "ready") << first.outcome().toStdString();
            }
            platform::URLRequest request(jobs);
            request.setHTTPMethod(QString::fromLatin1(row.method));
            if (hasBody) {
                request.setHTTPBody(payload);
                request.setValue(QStringLiteral("application/x-www-form-urlencoded"), QStringLiteral("Content-Type"));
            }
            Recorder recorder;
            // An NTLM user names its domain before a backslash.
            const QString user = row.guard == Guard::NTLM ? Domain + QLatin1Char('\\') + User : User;
            recorder.credential = platform::URLCredential { user, Password };
            run(request, recorder);
            outcome = recorder.outcome();
            // Zero stands for no error, so a request that wrongly succeeds fails the comparison
            // with NetworkConnectionLost.
            code = recorder.error ? recorder.error->code() : 0;
            if (row.guard != Guard::None) {
                // The delegate supplies the credential once; the rounds that follow have to be
                // answered from it without asking again.
                EXPECT_EQ(recorder.challengeFailureCounts, QList<qint64> { 0 }) << "one challenge for the delegate";
                // Only a lower bound, as the number of refused rounds is the client's affair. With
                // none at all the row would not have tested authentication.
                EXPECT_GE(refused, 1) << "no challenge round";
            }
        } else {
            // The same preparation as for URLConnection, a GET first and then the request under
            // test. startSynchronous() returns when the exchange is over, so no recorder or wait
            // is needed.
            platform::FormDataRequest first;
            first.setURL(jobs);
            first.setTimeOut(std::chrono::milliseconds(EndLimitMs));
            first.startSynchronous();
            ASSERT_EQ(first.responseData(), "ready");
            platform::FormDataRequest request;
            request.setURL(jobs);
            request.setRequestMethod(row.method);
            request.setTimeOut(std::chrono::milliseconds(EndLimitMs));
            request.addData(payload, QStringLiteral("job.txt"), QStringLiteral("text/plain"), QStringLiteral("job"));
            request.startSynchronous();
            outcome = request.error() ? QStringLiteral("failed with %1 (%2)")
                                            .arg(request.error()->code())
                                            .arg(request.error()->localizedDescription())
                                      : QStringLiteral("answered %1").arg(request.responseStatusCode());
            code = request.error() ? request.error()->code() : 0;
        }

        const std::string seen = QStringLiteral("acted on: %1; caller: %2; all requests: %3")
                                     .arg(describe(acted), outcome, describe(server.requests()))
                                     .toStdString();
        EXPECT_EQ(acted.size(), 1) << seen;
        // The caller must hear of the loss, because from its side it cannot know whether the
        // server carried the request out.
        EXPECT_EQ(code, platform::URLError::NetworkConnectionLost) << seen;
        for (const WireRequest &copy : std::as_const(acted)) {
            EXPECT_EQ(copy.method, row.method);
            if (hasBody) {
                // Looks for the payload within the body, not for equality, since the form-data
                // client puts its own framing around it.
                EXPECT_TRUE(copy.body.contains(payload)) << "a copy without its body: " << copy.body.toStdString();
            }
        }
    }
}

// A GET whose connection is lost before any answer goes out once more, and no more: with three
// kept connections to the server, each of which it drops once it has read the GET, two copies
// arrive and the caller hears of the lost connection.
TEST(URLConnectionAtMostOnce, AGetGoesOutOnceMoreAtMost)
{
    // A QPointer turns null when its socket is deleted, so a client that hangs up before the third
    // request arrives leaves no dangling pointer to write to.
    QList<QPointer<QTcpSocket>> waiting;
    int fetches = 0;
    ScriptedHttpServer server([&](const WireRequest &request, QTcpSocket *socket) {
        if (request.target == "/warm") {
            // Three at once, each on a connection of its own, answered together.
            waiting << socket;
            // No request is answered until the third is in, so the client cannot reuse one
            // connection for the next and has to open three. If it queued them instead, the wait
            // below would run out and the test would stop there.
            if (waiting.size() == 3) {
                for (const QPointer<QTcpSocket> &held : std::as_const(waiting)) {
                    if (held)
                        held->write(scripted::answer(200, "OK", "warm"));
                }
            }
            return After::KeepOpen;
        }
        // Any target other than /warm counts as a copy of the GET under test and is dropped
        // unanswered.
        ++fetches;
        return After::Close;
    });
    ASSERT_TRUE(server.isListening());
    {
        Recorder warm[3];
        // Declared after the recorders and so destroyed before them, which keeps each delegate
        // alive as long as its connection. The block ends before the GET starts, leaving it just
        // the kept connections to reuse.
        std::vector<std::unique_ptr<platform::URLConnection>> connections;
        for (Recorder &recorder : warm) {
            connections.push_back(
                std::make_unique<platform::URLConnection>(platform::URLRequest(server.url(QStringLiteral("/warm"))), &recorder));
            connections.back()->start();
        }
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return std::all_of(std::begin(warm), std::end(warm), [](const Recorder &r) { return r.ended; }); },
            EndLimitMs));
        for (const Recorder &recorder : warm)
            ASSERT_EQ(recorder.data, "warm") << recorder.outcome().toStdString();
    }
    Recorder recorder;
    run(platform::URLRequest(server.url(QStringLiteral("/jobs/J1"))), recorder);
    // The first copy is lost and makes the count 1, the one repeat makes it 2. Three connections
    // were kept, so a client that tried each of them in turn would reach at least 3.
    EXPECT_EQ(fetches, 2) << recorder.outcome().toStdString();
    ASSERT_TRUE(recorder.error) << recorder.outcome().toStdString();
    EXPECT_EQ(recorder.error->code(), platform::URLError::NetworkConnectionLost);
}

// The response is told as soon as the final head has come, not with the first byte of its body:
// the server here holds the body back until the delegate knows the response (or for 3 s, so that
// a client that waits for the body still ends, late). A challenge answered inside the exchange is
// not a response of its own.
TEST(URLConnectionResponseHead, TheResponseIsToldWhenTheFinalHeadEnds)
{
    // Head and body are held apart so that the server can send the first and keep back the second.
    struct Row
    {
        const char *name;
        QByteArray head;
        QByteArray body;
        bool guarded;
    };
    const Row rows[] = {
        { "with a length", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n\r\n", "hello", false },
        { "chunked", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n",
            "5\r\nhello\r\n0\r\n\r\n", false },
        { "after a Digest challenge", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n\r\n",
            "hello", true },
    };
    // Far above the 100 ms a head may wait, far below the 3 s the body waits.
    constexpr qint64 BoundMs = 1000;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        scripted::DigestSpace digest(User.toLatin1(), Password.toLatin1(), "Reports");
        int refused = 0;
        // Null until the final head has been written, so release() does nothing before then, not
        // even during the challenge rounds.
        QPointer<QTcpSocket> holding;
        QElapsedTimer sinceHead;
        bool released = false;
        // Tells which caller let the body go: true for the response callback, false for the
        // fallback timer.
        bool releasedForResponse = false;
        // Writes the body once, whoever asks first. If the response is told at 20 ms, its call
        // sends the body and the timer at 3000 ms finds released set; if the timer comes first,
        // the later call returns early and releasedForResponse stays false, which fails the row.
        const auto release = [&](bool forResponse) {
            if (!holding || released)
                return;
            released = true;
            releasedForResponse = forResponse;
            holding->write(row.body);
        };
        QTimer fallback;
        fallback.setSingleShot(true);
        QObject::connect(&fallback, &QTimer::timeout, [&] { release(false); });
        ScriptedHttpServer server([&](const WireRequest &request, QTcpSocket *socket) {
            if (row.guarded && !digest.accepts(request)) {
                ++refused;
                socket->write(scripted::answer(401, "Unauthorized", "denied", { digest.challengeField() }));
                return After::KeepOpen;
            }
            socket->write(row.head);
            // Pushes the head towards the client at once, so that the clock started next does not
            // include time the bytes spent in the socket's buffer.
            socket->flush();
            sinceHead.start();
            holding = socket;
            fallback.start(3000);
            return After::KeepOpen;
        });
        ASSERT_TRUE(server.isListening());

        Recorder recorder;
        if (row.guarded)
            recorder.credential = platform::URLCredential { User, Password };
        qint64 toldAfterMs = -1;
        recorder.onResponse = [&] {
            if (holding && toldAfterMs < 0)
                toldAfterMs = sinceHead.elapsed();
            // The release waits for the next turn of the event loop, so the body is not written
            // from within the client's own callback. Having fallback as context drops the call if
            // that timer is destroyed first.
            QTimer::singleShot(0, &fallback, [&] { release(true); });
        };
        run(platform::URLRequest(server.url(QStringLiteral("/report"))), recorder);

        EXPECT_TRUE(recorder.finished) << recorder.outcome().toStdString();
        // A challenge told as a response would show up here as "401,200".
        EXPECT_EQ(recorder.statusList(), QStringLiteral("200"));
        EXPECT_EQ(recorder.data, "hello");
        EXPECT_FALSE(recorder.dataBeforeResponse);
        EXPECT_TRUE(releasedForResponse) << "the response came only with its body, " << toldAfterMs
                                         << " ms after the head";
        // The starting value of -1 remains if no response was told after the head went out.
        EXPECT_GE(toldAfterMs, 0);
        EXPECT_LE(toldAfterMs, BoundMs);
        if (row.guarded) {
            EXPECT_EQ(recorder.challengeFailureCounts, QList<qint64> { 0 });
            // One refusal for the delegate's challenge, one at least that the exchange answers itself.
            EXPECT_GE(refused, 2);
        }
        fallback.stop();
    }
}

// Joins the values of all fields with this name by line breaks, so two Set-Cookie fields give two
// lines and cannot pass for one. A missing field and one with an empty value both give an empty
// result.
QByteArray fieldOf(const platform::HeaderList &fields, const QByteArray &name)
{
    QByteArrayList values;
    for (const auto &[n, v] : fields) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            values << v;
    }
    return values.join('\n');
}

// Fields after a chunked body are the body's, not the response's: the response holds the final
// head's fields only, and a cookie set in the trailer is not kept (the next request to the origin
// goes without it, and with the cookie of the head).
TEST(URLConnectionResponseHead, TrailerFieldsStayOutOfTheResponseAndTheCookies)
{
    enum class Client { Connection, FormData };
    struct Row
    {
        const char *name;
        Client client;
        // Holds the data chunks only, each with its size in hexadecimal before it; the handler
        // adds the closing zero chunk and the trailer. Left empty, the body consists of that zero
        // chunk alone.
        QByteArray chunks;
        QByteArray body;
    };
    const Row rows[] = {
        { "URLConnection, empty body", Client::Connection, {}, {} },
        { "URLConnection, a body", Client::Connection, "4\r\npage\r\n", "page" },
        { "FormDataRequest, empty body", Client::FormData, {}, {} },
        { "FormDataRequest, a body", Client::FormData, "4\r\npage\r\n", "page" },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Cookies live as long as the process, for every port of the host.
        const QByteArray tag = QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        // The random tag makes both names new for each row, so a cookie left by an earlier row can
        // neither satisfy nor spoil the checks.
        const QByteArray headCookie = "head" + tag;
        const QByteArray trailerCookie = "trailer" + tag;
        QByteArray cookieSentNext;
        ScriptedHttpServer server([&](const WireRequest &request, QTcpSocket *socket) {
            if (request.target == "/next") {
                cookieSentNext = request.field("Cookie");
                // Both cookies go again, so that no later test meets them.
                const QByteArray gone = "=; Path=/; Expires=Thu, 01 Jan 1970 00:00:00 GMT";
                // An expiry date in the past makes the client delete a cookie, and the path has to
                // equal the one it was set with, or another cookie would be meant.
                socket->write(scripted::answer(
                    200, "OK", "next", { "Set-Cookie: " + headCookie + gone, "Set-Cookie: " + trailerCookie + gone }));
                return After::KeepOpen;
            }
            // The zero chunk ends the body, and what follows up to the empty line is the trailer.
            // Its three fields would each leak in a different way: X-Injected into the response's
            // fields, Set-Cookie into the cookie store and Location into the handling of
            // redirects.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nX-Head: yes\r\nSet-Cookie: " + headCookie
                + "=1; Path=/\r\nTrailer: X-Injected, Set-Cookie, Location\r\nTransfer-Encoding: chunked\r\n\r\n"
                + row.chunks + "0\r\nX-Injected: yes\r\nSet-Cookie: " + trailerCookie
                + "=1; Path=/\r\nLocation: /elsewhere\r\n\r\n");
            return After::KeepOpen;
        });
        ASSERT_TRUE(server.isListening());

        QByteArray body;
        platform::HeaderList fields;
        if (row.client == Client::Connection) {
            Recorder recorder;
            run(platform::URLRequest(server.url(QStringLiteral("/status"))), recorder);
            ASSERT_TRUE(recorder.finished) << recorder.outcome().toStdString();
            ASSERT_TRUE(recorder.response);
            body = recorder.data;
            // The map is turned into the list type that FormDataRequest returns, so the checks
            // after the branches serve both clients.
            const QVariantMap all = recorder.response->allHeaderFields();
            for (auto it = all.cbegin(); it != all.cend(); ++it)
                fields.append({ it.key().toLatin1(), it.value().toString().toUtf8() });
            // What the cookie store kept can be seen only from what the client sends next, so this
            // request must follow the first one.
            Recorder next;
            run(platform::URLRequest(server.url(QStringLiteral("/next"))), next);
            EXPECT_EQ(next.data, "next") << next.outcome().toStdString();
        } else {
            platform::FormDataRequest request;
            request.setURL(server.url(QStringLiteral("/status")));
            request.setTimeOut(std::chrono::milliseconds(EndLimitMs));
            request.startSynchronous();
            ASSERT_FALSE(request.error()) << request.error()->localizedDescription().toStdString();
            EXPECT_EQ(request.responseStatusCode(), 200);
            body = request.responseData();
            fields = request.responseHeaders();
            platform::FormDataRequest next;
            next.setURL(server.url(QStringLiteral("/next")));
            next.setTimeOut(std::chrono::milliseconds(EndLimitMs));
            next.startSynchronous();
            EXPECT_EQ(next.responseData(), "next");
        }

        EXPECT_EQ(body.toStdString(), row.body.toStdString());
        EXPECT_EQ(fieldOf(fields, "X-Head").toStdString(), "yes");
        EXPECT_EQ(fieldOf(fields, "X-Injected").toStdString(), "");
        EXPECT_EQ(fieldOf(fields, "Location").toStdString(), "");
        // Equality with the head's cookie alone also rules out a trailer value joined to it.
        EXPECT_EQ(fieldOf(fields, "Set-Cookie").toStdString(), (headCookie + "=1; Path=/").toStdString());
        EXPECT_TRUE(cookieSentNext.contains(headCookie + "=1")) << cookieSentNext.toStdString();
        // Searches for the bare name, so the trailer's cookie fails the check whatever value it is
        // sent with.
        EXPECT_FALSE(cookieSentNext.contains(trailerCookie)) << cookieSentNext.toStdString();
    }
}

} // namespace atmostonce
