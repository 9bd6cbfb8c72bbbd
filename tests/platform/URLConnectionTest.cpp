#include "platform/URLConnection.h"

#include "LocalHttpServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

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

} // namespace
