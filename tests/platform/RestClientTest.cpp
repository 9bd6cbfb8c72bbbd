/*
 * Drives the REST client against HTTP servers inside the test process and checks what reaches the
 * callback and what reaches the servers. Answers arrive through callbacks, so the tests wait on a
 * condition after sending, mostly through one helper that makes a call look synchronous. The first
 * test covers how failures are reported: by the service, by the transport, by a cancel and by a
 * timeout. The second follows redirects within one origin and to another, and looks at the headers
 * each server received.
 */
#include "LocalHttpServer.h"
#include "TestSupport.h"

#include "platform/RestClient.h"

#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

namespace {

// Sends a GET and waits until the callback has stored its response. The request pointer is held
// for the whole wait. If no answer comes in time, the check fails without ending the test, and the
// caller gets a default response.
platform::RestResponse restCall(platform::RestClient &client, const QString &path)
{
    std::optional<platform::RestResponse> answer;
    const platform::RestRequestPtr request = client.get(path, {}, [&](const platform::RestResponse &response) { answer = response; });
    EXPECT_TRUE(testsupport::waitUntil([&] { return answer.has_value(); }));
    return answer.value_or(platform::RestResponse {});
}

} // namespace

TEST(RestClientTest, StatusesOutsideTwoHundredAreErrorsWithTheServicesReason)
{
    testsupport::LocalHttpServer server;
    struct Case
    {
        QByteArray path;
        int status;
        QByteArray body;
        QString error; // "error" of the user info
        QString code; // "code" of the user info
    };
    // The reason can sit in several places. A string "error" goes under ErrorKey, as with
    // invalid_grant. If "error" is an object, ErrorKey stays empty and the inner code,
    // request_token_missing, goes under CodeKey. A top-level "code" such as not_found goes there
    // too. A body that is no JSON, or is empty, leaves both empty but is still an error.
    const QList<Case> cases {
        { "/ok", 200, R"({"id":"1"})", {}, {} },
        { "/token", 400, R"({"error":"invalid_grant","error_description":"Expired."})", "invalid_grant", {} },
        { "/object", 401, R"({"error":{"code":"request_token_missing","message":"No token."}})", {}, "request_token_missing" },
        { "/box", 404, R"({"type":"error","status":404,"code":"not_found"})", {}, "not_found" },
        { "/text", 500, "oops", {}, {} },
        { "/moved", 304, "", {}, {} },
    };
    // The case is captured by value, since the handler runs after this loop has ended.
    for (const Case &c : cases)
        server.route(c.path, [c](const testsupport::HttpRequest &) { return testsupport::LocalHttpServer::text(c.status, c.body, "application/json"); });
    platform::RestClient client(server.url("/"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.constData());
        const platform::RestResponse response = restCall(client, QString::fromLatin1(c.path));
        EXPECT_EQ(response.status, c.status);
        if (c.status == 200) {
            EXPECT_FALSE(response.error);
            EXPECT_EQ(response.json.object().value("id").toString(), "1");
            continue;
        }
        ASSERT_TRUE(response.error);
        EXPECT_EQ(response.error->domain(), platform::RestClient::ErrorDomain);
        // The HTTP status doubles as the error code, so 404 is found both in the response and in
        // its error.
        EXPECT_EQ(response.error->code(), c.status);
        EXPECT_EQ(response.error->userInfo().value(platform::RestClient::ErrorKey).toString(), c.error);
        EXPECT_EQ(response.error->userInfo().value(platform::RestClient::CodeKey).toString(), c.code);
    }

    // Nobody listening: a transport error, and a cancel reports once, later.
    platform::RestClient nowhere(QUrl(QStringLiteral("http://127.0.0.1:1/")));
    const platform::RestResponse refused = restCall(nowhere, "x");
    ASSERT_TRUE(refused.error);
    // A different domain from the one above: callers can tell a service that refused from one that
    // was never reached.
    EXPECT_EQ(refused.error->domain(), platform::Error::URLDomain);
    // Held answers keep the next call open for as long as the test needs, so the cancel meets a
    // request under way.
    server.setHoldResponses(true);
    int reports = 0;
    platform::ErrorPtr cancelled;
    const platform::RestRequestPtr request = client.get("ok", {}, [&](const platform::RestResponse &response) {
        ++reports;
        cancelled = response.error;
    });
    // Wait until the server has the request; cancelling sooner could stop it before it was ever
    // sent.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 1; }));
    request->cancel();
    // The callback must not run inside cancel(), so a caller may cancel without being re-entered.
    // The report comes once events are handled.
    EXPECT_EQ(reports, 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return reports == 1; }));
    EXPECT_EQ(cancelled->code(), -999);
    EXPECT_EQ(cancelled->userInfo().value(platform::RestClient::ErrorKey).toString(), platform::RestClient::CanceledText);
    server.setHoldResponses(false);
    server.releaseAll();
    // A cancelled call must also leave the client's count of running requests.
    EXPECT_EQ(client.runningRequestCount(), 0);

    // A service that takes the call and never answers: the call ends as timed out, not never.
    server.setHoldResponses(true);
    // Short enough for the held answer to run into it, and set only now so that the calls above
    // are not cut off by it.
    client.setTransferTimeout(std::chrono::milliseconds(200));
    const platform::RestResponse silent = restCall(client, "ok");
    ASSERT_TRUE(silent.error);
    EXPECT_EQ(silent.error->domain(), platform::Error::URLDomain);
    EXPECT_EQ(silent.error->code(), -1001);
    // A timeout must not carry the text of a cancel, or callers could not tell a silent service
    // from a call they ended themselves.
    EXPECT_NE(silent.error->userInfo().value(platform::RestClient::ErrorKey).toString(), platform::RestClient::CanceledText);
    server.setHoldResponses(false);
    server.releaseAll();
}

TEST(RestClientTest, TheBearerTokenStaysWithTheServicesOriginAcrossRedirects)
{
    // Two servers running side by side are two origins, and each records the requests it received.
    testsupport::LocalHttpServer service;
    testsupport::LocalHttpServer elsewhere;
    elsewhere.route("/blob", [](const testsupport::HttpRequest &) { return testsupport::LocalHttpServer::text(200, "bytes"); });
    service.route("/api/here", [](const testsupport::HttpRequest &) { return testsupport::LocalHttpServer::text(200, "here"); });
    const QByteArray away = elsewhere.url("/blob").toEncoded();
    service.route("/api/away", [away](const testsupport::HttpRequest &) {
        testsupport::HttpResponse moved;
        moved.status = 302;
        moved.headers.append({ "Location", away });
        return moved;
    });
    service.route("/api/same", [](const testsupport::HttpRequest &) {
        testsupport::HttpResponse moved;
        moved.status = 302;
        // A Location without a host stays on the same origin, unlike the absolute address used for
        // /api/away.
        moved.headers.append({ QByteArray("Location"), QByteArray("/api/here") });
        return moved;
    });
    // Redirects to itself, so the call can only end if the client gives up.
    service.route("/api/loop", [](const testsupport::HttpRequest &) {
        testsupport::HttpResponse moved;
        moved.status = 302;
        moved.headers.append({ QByteArray("Location"), QByteArray("/api/loop") });
        return moved;
    });
    platform::RestClient client(service.url("/api/"));
    client.setAccessToken("secret-token");

    const platform::RestResponse same = restCall(client, "same");
    EXPECT_FALSE(same.error);
    EXPECT_EQ(same.body, "here");
    // The last request is the one made after the redirect, to /api/here, so the token was sent
    // again there.
    EXPECT_EQ(service.requests().last().header("Authorization"), "Bearer secret-token");

    const platform::RestResponse moved = restCall(client, "/away");
    EXPECT_FALSE(moved.error);
    EXPECT_EQ(moved.body, "bytes");
    // Exactly one request must have arrived; otherwise reading the first one below would prove
    // nothing about the redirect.
    ASSERT_EQ(elsewhere.requests().size(), 1);
    EXPECT_TRUE(elsewhere.requests().first().header("Authorization").isEmpty());
    // A leading "/" stays below the base path.
    EXPECT_EQ(service.requests().at(service.requests().size() - 1).path(), "/api/away");

    // A hand-set credential follows a 307 on its own origin only.
    service.route("/api/keep", [away](const testsupport::HttpRequest &) {
        testsupport::HttpResponse moved;
        moved.status = 307;
        moved.headers.append({ "Location", away });
        return moved;
    });
    std::optional<platform::RestResponse> kept;
    // Here the credential is an ordinary header passed by the caller, not the client's access
    // token, so it has to be dropped by name when the origin changes.
    const platform::RestRequestPtr keep = client.send("POST", service.url("/api/keep"),
        { { "Authorization", "Bearer by-hand" }, { "X-Trace", "1" } }, "body", false,
        [&](const platform::RestResponse &response) { kept = response; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return kept.has_value(); }));
    EXPECT_FALSE(kept->error);
    // One request from /away earlier and one from this redirect.
    ASSERT_EQ(elsewhere.requests().size(), 2);
    EXPECT_TRUE(elsewhere.requests().last().header("Authorization").isEmpty());
    // Only the credential is dropped: other headers still travel to the new origin.
    EXPECT_EQ(elsewhere.requests().last().header("X-Trace"), "1");

    const platform::RestResponse loop = restCall(client, "loop");
    ASSERT_TRUE(loop.error);
    // An endless redirect ends with an error of its own rather than running until the transfer
    // timeout.
    EXPECT_EQ(loop.error->code(), -1007);
}
