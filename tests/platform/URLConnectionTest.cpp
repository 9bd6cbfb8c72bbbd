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

} // namespace
