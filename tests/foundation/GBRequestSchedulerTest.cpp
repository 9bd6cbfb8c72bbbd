/*
 * Drives the request scheduler against local servers and checks what its delegate hears. Requests
 * enter through scheduleRequest(), wait in a queue while the connection cap is reached, and report
 * sending, response, data and finish to RequestSchedulerRecorder, which turns most calls into a
 * list of short event strings. A final "done" follows once no work is left. Since delivery depends
 * on a running event loop, the tests wait with waitUntil() before looking at results. Credential
 * storage and certificate exceptions are shared state, so tests that change them undo the change
 * afterwards.
 */
#include "foundation/GBRequestScheduler.h"

#include "platform/RunLoop.h"
#include "platform/Scheduler.h"
#include "platform/StandardPaths.h"

#include "LocalHttpServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

using namespace testsupport;

namespace {

// Drops the leading slash of the path, so "/r1" appears as "r1" in the event strings.
QString nameOf(const GBHTTPRequestPtr &request)
{
    return request->URL().path().mid(1);
}

// Keeps a log of delegate calls and offers optional hooks through which a test can act inside a
// call. The event is logged before its hook runs, so a hook that destroys the scheduler still
// leaves its trace. The recorder must outlive the scheduler's use of it, which is why most tests
// share one scope for both.
struct RequestSchedulerRecorder : GBRequestSchedulerDelegate
{
    QStringList events;
    int finishes = 0;
    // Samples isLoading() inside the finish call, where it tells whether the reported request
    // still counted as active; afterwards the answer would be different.
    bool loadingInLastFinish = false;
    platform::ErrorPtr lastError;
    GBHTTPResponsePtr lastResponse;
    quint64 bodyBytesSent = 0;
    QList<QThread *> threads;
    std::function<void(GBRequestScheduler *, const GBHTTPRequestPtr &)> onWillSend;
    // Returns true when the hook has taken the data. With no hook the recorder answers false, and
    // the scheduler gathers the bytes into the response body.
    std::function<bool(const QByteArray &)> onData;
    std::function<void(GBRequestScheduler *)> onResponse;

    void requestSchedulerWillSendRequest(GBRequestScheduler *s, const GBHTTPRequestPtr &request) override
    {
        threads << QThread::currentThread();
        events << "will " + nameOf(request);
        if (onWillSend)
            onWillSend(s, request);
    }
    void requestSchedulerDidSendBodyBytes(GBRequestScheduler *, quint64 count, const GBHTTPRequestPtr &) override
    {
        // The count is a running total for the body rather than the size of the latest piece, so
        // it may repeat but not fall.
        EXPECT_GE(count, bodyBytesSent);
        bodyBytesSent = count;
    }
    void requestSchedulerDidReceiveResponse(
        GBRequestScheduler *s, const GBHTTPResponsePtr &response, const GBHTTPRequestPtr &request) override
    {
        threads << QThread::currentThread();
        events << QStringLiteral("response %1 %2").arg(nameOf(request)).arg(response->statusCode());
        if (onResponse)
            onResponse(s);
    }
    bool requestSchedulerDidReceiveData(
        GBRequestScheduler *, const QByteArray &data, const GBHTTPRequestPtr &, const GBHTTPResponsePtr &) override
    {
        threads << QThread::currentThread();
        return onData ? onData(data) : false;
    }
    void requestSchedulerDidFinishLoadingRequest(GBRequestScheduler *s, const GBHTTPRequestPtr &request,
        const GBHTTPResponsePtr &response, const platform::ErrorPtr &error) override
    {
        threads << QThread::currentThread();
        // A failure adds its code, as in "finish nobody error -1004"; a success is just "finish
        // r1".
        events << "finish " + nameOf(request) + (error ? QStringLiteral(" error %1").arg(error->code()) : QString());
        loadingInLastFinish = s->isLoading();
        lastError = error;
        lastResponse = response;
    }
    void requestSchedulerDidFinish(GBRequestScheduler *) override
    {
        events << "done";
        ++finishes;
    }
    QStringList started() const { return events.filter(QRegularExpression("^will ")); }
};

void scheduleGet(GBRequestScheduler &scheduler, const LocalHttpServer &server, const QString &name)
{
    scheduler.scheduleRequest(GBHTTPRequest::requestWithURL(server.url("/" + name)));
}

} // namespace

TEST(GBRequestScheduler, SevenRequestsRunFiveAtATimeInOrderAndFinishOnce)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.setFallback([](const HttpRequest &r) { return LocalHttpServer::text(200, r.path()); });
    // Held responses keep their connections occupied, so the cap and the queue can be examined in
    // a steady state.
    server.setHoldResponses(true);

    GBRequestScheduler scheduler;
    RequestSchedulerRecorder recorder;
    scheduler.setDelegate(&recorder);
    for (int i = 1; i <= 7; ++i)
        scheduleGet(scheduler, server, QStringLiteral("r%1").arg(i));

    // No event loop has run yet, so this shows that scheduleRequest() itself starts requests while
    // slots are free: five start and two of the seven wait.
    EXPECT_EQ(recorder.started(), QStringList({ "will r1", "will r2", "will r3", "will r4", "will r5" }));
    EXPECT_EQ(scheduler.activeEntries().size(), 5);
    EXPECT_EQ(scheduler.queue().size(), 2);
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 5; }));
    EXPECT_EQ(server.requestCount(), 5);

    // Answering one request frees one slot. The held count returns to five only once r6 has taken
    // that slot and reached the server, leaving r7 in the queue.
    server.releaseOne();
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 5; }));
    EXPECT_EQ(recorder.started().last(), "will r6");
    EXPECT_EQ(scheduler.queue().size(), 1);

    server.releaseOne();
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 5; }));
    EXPECT_EQ(recorder.started().last(), "will r7");
    EXPECT_TRUE(scheduler.queue().isEmpty());
    // The queue is empty here but five requests are still running, so an empty queue alone must
    // not trigger the final call.
    EXPECT_EQ(recorder.finishes, 0);

    server.releaseAll();
    ASSERT_TRUE(waitUntil([&] { return recorder.finishes > 0; }));
    EXPECT_EQ(recorder.events.filter(QRegularExpression("^finish r\\d$")).size(), 7);
    EXPECT_EQ(recorder.events.last(), "done");
    EXPECT_EQ(recorder.finishes, 1);
    EXPECT_FALSE(scheduler.isLoading());
    EXPECT_EQ(server.requestCount(), 7);
    // The fallback echoes each path, so the body must equal the path of the response's own URL;
    // bytes mixed up between parallel requests would show here.
    EXPECT_EQ(recorder.lastResponse->body(), recorder.lastResponse->URL().path().toLatin1());
}

TEST(GBRequestScheduler, CapOfOneRunsStrictlyInOrderAndZeroMeansFive)
{
    // Zero is replaced by the default cap of five rather than allowing no connections at all.
    EXPECT_EQ(GBRequestScheduler(0).maxAllowedConnectionCount(), 5u);

    LocalHttpServer server;
    server.setFallback([](const HttpRequest &) { return LocalHttpServer::text(200, "ok"); });
    GBRequestScheduler scheduler(1);
    RequestSchedulerRecorder recorder;
    scheduler.setDelegate(&recorder);
    for (const char *name : { "a", "b", "c" })
        scheduleGet(scheduler, server, name);
    ASSERT_TRUE(waitUntil([&] { return recorder.finishes == 1; }));
    // With a cap of one, each request finishes before the next is announced, so the complete event
    // order is fixed and can be compared as a whole.
    EXPECT_EQ(recorder.events,
        QStringList({ "will a", "response a 200", "finish a", "will b", "response b 200", "finish b", "will c",
            "response c 200", "finish c", "done" }));
}

TEST(GBRequestScheduler, StatusDecidesTheErrorAndTheServerDocumentIsKept)
{
    LocalHttpServer server;
    server.route(
        "/missing", [](const HttpRequest &) { return LocalHttpServer::text(404, "<h1>gone</h1>", "text/html"); });
    // Status 399 lies just below the 4xx range and must still count as success.
    server.route("/odd", [](const HttpRequest &) { return LocalHttpServer::text(399, "fine"); });

    GBRequestScheduler scheduler;
    RequestSchedulerRecorder recorder;
    scheduler.setDelegate(&recorder);

    scheduleGet(scheduler, server, "missing");
    ASSERT_TRUE(waitUntil([&] { return recorder.finishes == 1; }));
    ASSERT_TRUE(recorder.lastError);
    EXPECT_EQ(recorder.lastError->domain(), platform::Error::URLDomain);
    EXPECT_EQ(recorder.lastError->code(), 404);
    // The error carries only domain and code; what the server said is found in the response
    // instead.
    EXPECT_TRUE(recorder.lastError->userInfo().isEmpty());
    ASSERT_TRUE(recorder.lastResponse);
    EXPECT_EQ(recorder.lastResponse->body(), QByteArray("<h1>gone</h1>"));
    EXPECT_EQ(recorder.lastResponse->MIMEType(), "text/html");
    // The document is 13 bytes long: 4 for the opening tag, 4 for "gone" and 5 for the closing
    // tag.
    EXPECT_EQ(recorder.lastResponse->expectedContentLength(), 13);
    // An answered request has already left the active list when it is reported.
    EXPECT_FALSE(recorder.loadingInLastFinish);

    // The same scheduler is used again after it has reported being done, so the final call comes
    // once per batch and the counter reaches 2.
    scheduleGet(scheduler, server, "odd");
    ASSERT_TRUE(waitUntil([&] { return recorder.finishes == 2; }));
    EXPECT_FALSE(recorder.lastError);
    EXPECT_EQ(recorder.lastResponse->statusCode(), 399);
}

TEST(GBRequestScheduler, TransportFailureIsReportedWhileTheRequestIsStillActive)
{
    // The inner server is destroyed at the end of its block, leaving an address on which nobody
    // listens any more, so the connection is refused.
    QUrl closedPort;
    {
        LocalHttpServer gone;
        closedPort = gone.url("/nobody");
    }
    GBRequestScheduler scheduler;
    RequestSchedulerRecorder recorder;
    scheduler.setDelegate(&recorder);
    scheduler.scheduleRequest(GBHTTPRequest::requestWithURL(closedPort));
    // A null request is ignored: it adds no event to the list compared below and does not hold
    // back the final call.
    scheduler.scheduleRequest(nullptr);
    ASSERT_TRUE(waitUntil([&] { return recorder.finishes == 1; }));
    ASSERT_TRUE(recorder.lastError);
    EXPECT_EQ(recorder.lastError->domain(), platform::Error::URLDomain);
    EXPECT_EQ(recorder.lastError->code(), platform::URLError::CannotConnectToHost);
    EXPECT_FALSE(recorder.lastResponse);
    // Unlike an answered request, one that fails in transport is still on the active list during
    // its finish call, so a delegate sees isLoading() as true.
    EXPECT_TRUE(recorder.loadingInLastFinish);
    EXPECT_EQ(recorder.events, QStringList({ "will nobody", "finish nobody error -1004", "done" }));

    // Only web addresses are fetched.
    scheduler.scheduleRequest(GBHTTPRequest::requestWithURL(QUrl("file:///etc/passwd")));
    // The unsupported scheme is reported through the usual finish call, not at scheduling time, so
    // callers have one place to handle errors.
    ASSERT_TRUE(waitUntil([&] { return recorder.finishes == 2; }));
    EXPECT_EQ(recorder.lastError->code(), platform::URLError::UnsupportedURL);
    // The factories return null for an empty URL or an empty method.
    EXPECT_FALSE(GBHTTPRequest::requestWithURL(QUrl()));
    EXPECT_FALSE(GBHTTPRequest::create(closedPort, QString()));
}

// Cancelling must drop the five running requests and forget the two queued ones without any
// delegate call, neither a finish for each request nor a final "done".
TEST(GBRequestScheduler, CancelSendsNothingFurtherAndTellsNobody)
{
    LocalHttpServer server;
    server.setHoldResponses(true);
    auto scheduler = std::make_unique<GBRequestScheduler>();
    RequestSchedulerRecorder recorder;
    scheduler->setDelegate(&recorder);
    for (int i = 1; i <= 7; ++i)
        scheduleGet(*scheduler, server, QStringLiteral("c%1").arg(i));
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 5; }));

    // This snapshot is compared again after a later request has completed, which gives any stray
    // call time to arrive.
    const QStringList before = recorder.events;
    scheduler->cancel();
    EXPECT_FALSE(scheduler->isLoading());
    // The server sees every running connection dropped.
    ASSERT_TRUE(waitUntil([&] { return server.abandonedCount() == 5; }));

    // A later request on another scheduler goes through; the two that waited never went out.
    server.setHoldResponses(false);
    GBRequestScheduler other;
    RequestSchedulerRecorder otherRecorder;
    other.setDelegate(&otherRecorder);
    scheduleGet(other, server, "after");
    ASSERT_TRUE(waitUntil([&] { return otherRecorder.finishes == 1; }));
    EXPECT_EQ(recorder.events, before);
    // Five requests from the cancelled scheduler plus "after" make six; a queued c6 or c7 that
    // slipped out would raise the count.
    EXPECT_EQ(server.requestCount(), 6);
    EXPECT_EQ(server.requests().last().path(), "/after");
}

TEST(GBRequestScheduler, DelegateCanTakeTheDataIntoAFileAndChangeTheRequest)
{
    // The odd 17 bytes keep the size off any round block boundary, and the fixed generator seed
    // makes the same payload on each run.
    QByteArray payload(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (auto &byte : payload)
        byte = char(generator.bounded(256));
    LocalHttpServer server;
    server.route("/big.bin", [&](const HttpRequest &r) {
        HttpResponse response = LocalHttpServer::text(200, payload, "application/octet-stream");
        // Echoes the token that arrived, so the client can tell that the header set by the
        // delegate really went over the wire.
        response.headers.append({ "X-Seen-Token", r.header("X-Token") });
        return response;
    });

    QTemporaryDir dir(platform::StandardPaths::temporaryDirectory() + "/scheduler-XXXXXX");
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath("big.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));

    GBRequestScheduler scheduler;
    RequestSchedulerRecorder recorder;
    // The will-send call comes before the request goes out, so a header set here is still
    // included.
    recorder.onWillSend = [](GBRequestScheduler *, const GBHTTPRequestPtr &r) { r->setValue("signed", "X-Token"); };
    // Claims the data only if the whole piece was written to the file.
    recorder.onData = [&](const QByteArray &data) { return file.write(data) == data.size(); };
    scheduler.setDelegate(&recorder);
    scheduleGet(scheduler, server, "big.bin");
    ASSERT_TRUE(waitUntil([&] { return recorder.finishes == 1; }));
    file.close();

    EXPECT_FALSE(recorder.lastError);
    // Because the delegate took the data, the scheduler keeps no copy and the body stays null. The
    // header lookup below uses different letter case from the server's spelling.
    EXPECT_TRUE(recorder.lastResponse->body().isNull());
    EXPECT_EQ(recorder.lastResponse->valueForHTTPHeaderField("x-seen-token"), "signed");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == payload);
}

// Sends 512 * 1024 = 524288 bytes and has the server reply with the method and the size it
// received, so the progress total can be checked against what truly arrived.
TEST(GBRequestScheduler, UploadProgressCountsTheWholeBody)
{
    LocalHttpServer server;
    server.route("/upload", [](const HttpRequest &r) {
        return LocalHttpServer::text(201, r.method + " " + QByteArray::number(r.body.size()));
    });
    const QByteArray body(512 * 1024, 'x');
    auto request = GBHTTPRequest::requestWithURL(server.url("/upload"), "POST");
    request->setHTTPBody(body);
    request->setValue("application/octet-stream", "Content-Type");
    // This is the default of a new request, in seconds; the timeout test further down relies on
    // the same value.
    EXPECT_EQ(request->timeoutInterval(), 120.0);
    EXPECT_EQ(request->requestedURL(), server.url("/upload"));

    GBRequestScheduler scheduler;
    RequestSchedulerRecorder recorder;
    scheduler.setDelegate(&recorder);
    scheduler.scheduleRequest(request);
    ASSERT_TRUE(waitUntil([&] { return recorder.finishes == 1; }));
    EXPECT_EQ(recorder.bodyBytesSent, quint64(body.size()));
    EXPECT_EQ(recorder.lastResponse->body(), QByteArray("POST 524288"));
}

TEST(GBRequestScheduler, DelegateMayDestroyTheSchedulerInsideACall)
{
    LocalHttpServer server;
    server.setFallback([](const HttpRequest &) { return LocalHttpServer::text(200, "x"); });
    auto *scheduler = new GBRequestScheduler;
    RequestSchedulerRecorder recorder;
    bool destroyed = false;
    // Deletes the scheduler from within its own delegate call, while the other requests may still
    // be in flight. The scheduler must therefore not touch its members once such a call returns.
    // The flag keeps the hook from deleting twice.
    recorder.onResponse = [&](GBRequestScheduler *s) {
        if (!destroyed) {
            destroyed = true;
            delete s;
        }
    };
    scheduler->setDelegate(&recorder);
    for (const char *name : { "d1", "d2", "d3" })
        scheduleGet(*scheduler, server, name);
    ASSERT_TRUE(waitUntil([&] { return destroyed; }));
    // Nothing more arrives for the dropped requests; a fresh request proves the loop went on.
    GBRequestScheduler other;
    RequestSchedulerRecorder otherRecorder;
    other.setDelegate(&otherRecorder);
    scheduleGet(other, server, "later");
    ASSERT_TRUE(waitUntil([&] { return otherRecorder.finishes == 1; }));
    // The first response destroyed the scheduler before any request could finish, so not even the
    // answered one reports an end.
    EXPECT_EQ(recorder.events.filter("finish").size(), 0);
}

TEST(GBRequestScheduler, RunsOnTheThreadItIsBoundTo)
{
    LocalHttpServer server;
    server.setFallback([](const HttpRequest &) { return LocalHttpServer::text(200, "t"); });
    QThread worker;
    worker.start();
    // An object living on the worker thread serves as the target for invokeMethod(), which makes
    // the lambdas run there. The blocking connection holds this thread until each one returns, so
    // capturing locals by reference works.
    QObject context;
    context.moveToThread(&worker);

    RequestSchedulerRecorder recorder;
    std::unique_ptr<GBRequestScheduler> scheduler;
    platform::RunLoop *workerLoop = nullptr;
    QMetaObject::invokeMethod(
        &context,
        [&] {
            workerLoop = platform::RunLoop::current();
            scheduler = std::make_unique<GBRequestScheduler>();
            scheduler->setDelegate(&recorder);
            scheduler->scheduleInRunLoop(workerLoop, QString());
            // Unbinding from a mode the scheduler was not bound to must leave the existing binding
            // in place, as the next check shows.
            scheduler->unscheduleFromRunLoop(workerLoop, "other-mode");
            EXPECT_EQ(scheduler->runLoop(), workerLoop);
            scheduleGet(*scheduler, server, "w1");
            scheduleGet(*scheduler, server, "w2");
        },
        Qt::BlockingQueuedConnection);
    // The counter is read on the worker thread, the one that writes it, so the poll does not race
    // with the delegate calls. Both requests were scheduled in one go, so only one final call is
    // expected.
    ASSERT_TRUE(waitUntil([&] {
        int finishes = 0;
        QMetaObject::invokeMethod(
            &context, [&] { finishes = recorder.finishes; }, Qt::BlockingQueuedConnection);
        return finishes == 1;
    }));
    // The scheduler is destroyed on the thread where it was created and bound, before that
    // thread's event loop is stopped.
    QMetaObject::invokeMethod(
        &context,
        [&] {
            scheduler->unscheduleFromRunLoop(workerLoop, QString());
            EXPECT_EQ(scheduler->runLoop(), nullptr);
            scheduler.reset();
        },
        Qt::BlockingQueuedConnection);
    worker.quit();
    // Once the worker has ended, the recorded list can be read from this thread without
    // synchronization.
    worker.wait();
    ASSERT_FALSE(recorder.threads.isEmpty());
    for (QThread *thread : recorder.threads)
        EXPECT_EQ(thread, &worker);
}

// Runs a real TLS server with a certificate signed by nobody but itself, and checks that the
// request fails even though its host has been marked as allowing any certificate.
TEST(GBRequestScheduler, SelfSignedServerIsRefusedEvenForAHostMarkedAsTrusted)
{
    if (!haveProgram("openssl"))
        GTEST_SKIP() << "openssl is not installed";
    QTemporaryDir dir(platform::StandardPaths::temporaryDirectory() + "/tls-XXXXXX");
    ASSERT_TRUE(dir.isValid());
    const QString key = dir.filePath("key.pem"), certificate = dir.filePath("cert.pem");
    ASSERT_TRUE(runProcess("openssl",
        { "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", certificate, "-subj",
            "/CN=127.0.0.1", "-days", "1", "-addext", "subjectAltName=IP:127.0.0.1" })
                    .ok);
    QProcess server;
    server.setProcessChannelMode(QProcess::MergedChannels);
    // Port 0 lets the system pick a free port, which the server then prints in its ACCEPT line.
    server.start("openssl", { "s_server", "-accept", "127.0.0.1:0", "-cert", certificate, "-key", key, "-www" });
    ASSERT_TRUE(server.waitForStarted());
    QByteArray output;
    int port = 0;
    ASSERT_TRUE(waitUntil([&] {
        // Output may arrive in pieces, so it is accumulated and searched again on each round until
        // the port number can be read.
        output += server.readAll();
        const auto match = QRegularExpression("ACCEPT 127\\.0\\.0\\.1:(\\d+)").match(QString::fromLatin1(output));
        port = match.hasMatch() ? match.captured(1).toInt() : 0;
        return port != 0;
    }));

    GBHTTPRequest::setAllowsAnyHTTPSCertificates(true, "127.0.0.1");
    EXPECT_TRUE(GBHTTPRequest::allowsAnyHTTPSCertificatesForHost("127.0.0.1"));
    // An empty host name must not act as a wildcard: neither the empty name nor an unrelated host
    // counts as marked afterwards.
    GBHTTPRequest::setAllowsAnyHTTPSCertificates(true, QString());
    EXPECT_FALSE(GBHTTPRequest::allowsAnyHTTPSCertificatesForHost(QString()));
    EXPECT_FALSE(GBHTTPRequest::allowsAnyHTTPSCertificatesForHost("example.invalid"));

    GBRequestScheduler scheduler;
    RequestSchedulerRecorder recorder;
    scheduler.setDelegate(&recorder);
    scheduler.scheduleRequest(GBHTTPRequest::requestWithURL(QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(port))));
    ASSERT_TRUE(waitUntil([&] { return recorder.finishes == 1; }));
    // The mark is static state shared by the whole process, so it is removed before the
    // assertions, which could leave the test early.
    GBHTTPRequest::setAllowsAnyHTTPSCertificates(false, "127.0.0.1");
    server.kill();
    server.waitForFinished();

    ASSERT_TRUE(recorder.lastError);
    EXPECT_EQ(recorder.lastError->domain(), platform::Error::URLDomain);
    EXPECT_EQ(recorder.lastError->code(), platform::URLError::ServerCertificateUntrusted);
    // The handshake fails before any HTTP exchange, so there is neither a response object nor a
    // response event.
    EXPECT_FALSE(recorder.lastResponse);
    EXPECT_TRUE(recorder.events.filter("response").isEmpty());
}

TEST(GBRequestScheduler, ARequestThatHearsNothingTimesOutOnTheInjectedClock)
{
    LocalHttpServer server;
    server.setHoldResponses(true);
    // Installed before the scheduler exists and destroyed after it, so the timeout runs on this
    // manual clock and the test need not wait two real minutes.
    platform::ScopedManualScheduler clock;
    GBRequestScheduler scheduler;
    RequestSchedulerRecorder recorder;
    scheduler.setDelegate(&recorder);
    scheduleGet(scheduler, server, "slow");
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    // The default timeout is 120 seconds: at 119 nothing may have finished, and one more second
    // brings the total to exactly the limit.
    clock.advance(std::chrono::seconds(119));
    EXPECT_EQ(recorder.finishes, 0);
    clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(waitUntil([&] { return recorder.finishes == 1; }));
    ASSERT_TRUE(recorder.lastError);
    EXPECT_EQ(recorder.lastError->code(), platform::URLError::TimedOut);
    // Timing out also closes the connection, which the server notices as an abandoned request.
    ASSERT_TRUE(waitUntil([&] { return server.abandonedCount() == 1; }));
}

namespace {

// Lets in only Basic "ann:s3cret"; refuses anything else with a challenge for the realm.
void askForBasicAuthentication(LocalHttpServer &server, const QByteArray &realm)
{
    const QByteArray expected = "Basic " + QByteArray("ann:s3cret").toBase64();
    // The values are captured by copy because the handler is called long after this function has
    // returned.
    server.setFallback([expected, realm](const HttpRequest &request) {
        if (request.header("Authorization") == expected)
            return LocalHttpServer::text(200, "welcome");
        auto refusal = LocalHttpServer::text(401, "who are you?");
        refusal.headers.append(qMakePair(QByteArray("WWW-Authenticate"), "Basic realm=\"" + realm + "\""));
        return refusal;
    });
}

} // namespace

TEST(GBRequestScheduler, ChallengeGetsTheStoredDefaultCredentialOnceElseGoesOnWithout)
{
    struct Case
    {
        const char *name;
        std::optional<platform::URLCredential> stored;
        int status;
        int requests; // seen by the server
    };
    // The request count shows how often a credential was offered. The first attempt goes out
    // without one and gets a 401. With nothing stored that answer is final, giving one request;
    // with a stored credential exactly one retry follows, giving two, whether or not it is
    // accepted.
    const Case cases[] = {
        { "nothing stored", std::nullopt, 401, 1 },
        { "a refused credential is not offered again", platform::URLCredential { "ann", "wrong" }, 401, 2 },
        { "the right credential", platform::URLCredential { "ann", "s3cret" }, 200, 2 },
    };
    auto &storage = platform::URLCredentialStorage::sharedCredentialStorage();
    for (const auto &c : cases) {
        // A server and realm of its own: a connection remembers an accepted credential.
        LocalHttpServer server;
        ASSERT_TRUE(server.isListening());
        const QByteArray realm = QByteArray("Scheduler ") + c.name;
        askForBasicAuthentication(server, realm);
        // The credential is stored under host, port, scheme and realm together, so the realm has
        // to be the same text that the server sends in its challenge.
        const platform::URLProtectionSpace space { "127.0.0.1", int(server.port()), "http",
            QString::fromLatin1(realm) };
        if (c.stored)
            storage.setDefaultCredential(*c.stored, space);

        GBRequestScheduler scheduler;
        RequestSchedulerRecorder recorder;
        scheduler.setDelegate(&recorder);
        scheduleGet(scheduler, server, "private");
        ASSERT_TRUE(waitUntil([&] { return recorder.finishes == 1; })) << c.name;
        // A refused login still has a response: the 401 becomes an error of its own while the
        // answer is kept beside it.
        ASSERT_TRUE(recorder.lastResponse) << c.name;
        EXPECT_EQ(recorder.lastResponse->statusCode(), c.status) << c.name;
        if (c.status == 200) {
            EXPECT_FALSE(recorder.lastError) << c.name;
            EXPECT_EQ(recorder.lastResponse->body(), QByteArray("welcome"));
        } else {
            ASSERT_TRUE(recorder.lastError) << c.name;
            EXPECT_EQ(recorder.lastError->domain(), platform::Error::URLDomain);
            EXPECT_EQ(recorder.lastError->code(), 401);
            // The server's refusal document stays readable.
            EXPECT_EQ(recorder.lastResponse->body(), QByteArray("who are you?")) << c.name;
        }
        EXPECT_EQ(server.requestCount(), c.requests) << c.name;
        // The storage is shared by the whole process, so the entry is taken out before the next
        // case or test runs.
        storage.removeDefaultCredential(space);
    }
}

// Checks that removal also reaches connections which have already been accepted with the
// credential, and that doing so leaves an unrelated running request alone.
TEST(GBRequestScheduler, ARemovedCredentialIsNotSentAgain)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    askForBasicAuthentication(server, "Removed");
    const platform::URLProtectionSpace space { "127.0.0.1", int(server.port()), "http", "Removed" };
    auto &storage = platform::URLCredentialStorage::sharedCredentialStorage();
    storage.setDefaultCredential({ "ann", "s3cret" }, space);

    GBRequestScheduler scheduler;
    RequestSchedulerRecorder recorder;
    scheduler.setDelegate(&recorder);
    // Sends one request and waits for its final call, counting from the current total so it can be
    // used repeatedly. It returns 0 if the wait fails or no response came, which matches none of
    // the expected codes.
    const auto statusOfNextRequest = [&] {
        const int finishes = recorder.finishes;
        scheduleGet(scheduler, server, "private");
        const bool ended = waitUntil([&] { return recorder.finishes == finishes + 1; });
        return ended && recorder.lastResponse ? int(recorder.lastResponse->statusCode()) : 0;
    };
    EXPECT_EQ(statusOfNextRequest(), 200);
    storage.removeDefaultCredential(space);
    // The same server and scheduler just succeeded, so a login remembered from the earlier request
    // would wrongly give 200 here.
    EXPECT_EQ(statusOfNextRequest(), 401);

    // Stored again while another request of the thread is still running: that one is not cut off.
    storage.setDefaultCredential({ "ann", "s3cret" }, space);
    EXPECT_EQ(statusOfNextRequest(), 200);
    // This route answers without asking for a login, so "slow" can succeed whatever happens to the
    // credential.
    server.route("/slow", [](const HttpRequest &) { return LocalHttpServer::text(200, "slow"); });
    server.setHoldResponses(true);
    scheduleGet(scheduler, server, "slow");
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    storage.removeDefaultCredential(space);
    // New requests are answered at once from here on, while the response to "slow", already held,
    // stays back until releaseAll().
    server.setHoldResponses(false);
    scheduleGet(scheduler, server, "private");
    const auto finished = [&recorder] { return recorder.events.filter(QRegularExpression("^finish ")); };
    // Three finishes came from the helper calls and the fourth is the refused "private"; "slow"
    // becomes the fifth after its release. Hence mid(3) below yields just these last two, in that
    // order.
    ASSERT_TRUE(waitUntil([&] { return finished().size() == 4; }));
    server.releaseAll();
    ASSERT_TRUE(waitUntil([&] { return finished().size() == 5; }));
    EXPECT_EQ(finished().mid(3), (QStringList { "finish private error 401", "finish slow" }));
}
