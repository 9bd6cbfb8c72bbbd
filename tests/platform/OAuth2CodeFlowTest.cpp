#include "BoxServiceStandIn.h"
#include "TestSupport.h"

#include "platform/Application.h"
#include "platform/OAuth2CodeFlow.h"
#include "platform/Reachability.h"
#include "platform/Scheduler.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QTcpSocket>

#include <gtest/gtest.h>

namespace {

class OAuth2CodeFlowTest : public ::testing::Test
{
protected:
    OAuth2CodeFlowTest()
        : flow(platform::OAuth2CodeFlow::Settings { standIn.authorizeURL(), standIn.tokenURL(),
              testsupport::BoxServiceStandIn::ClientId, testsupport::BoxServiceStandIn::ClientSecret,
              { QStringLiteral("read"), QStringLiteral("write") } })
    {
        // The handler captures this and writes to outcomes and lastError, which are declared after
        // flow; that works because it is first called once a test body runs, when all members
        // exist.
        flow.setAuthenticationHandler([this](const platform::ErrorPtr &error) {
            ++outcomes;
            lastError = error;
        });
    }
    // The browser's visit of the loopback address; the HTTP status it got (0: none).
    static int visit(const QUrl &url)
    {
        QNetworkAccessManager manager;
        QNetworkReply *reply = manager.get(QNetworkRequest(url));
        // The reply finishes through the event loop, so this has to be a wait that keeps events
        // running, not a blocking one.
        testsupport::waitUntil([&] { return reply->isFinished(); });
        // Without an HTTP answer, as when the connection is refused, the attribute is an invalid
        // QVariant and toInt() gives 0.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        delete reply;
        return status;
    }

    // Must stay declared before flow: members are built in declaration order, and flow's settings
    // take their URLs from standIn.
    testsupport::BoxServiceStandIn standIn;
    platform::OAuth2CodeFlow flow;
    int outcomes = 0;
    platform::ErrorPtr lastError;
};

} // namespace

TEST_F(OAuth2CodeFlowTest, ACodeWithItsStateIsExchangedWithTheVerifier)
{
    const QUrl page = flow.startSignIn();
    ASSERT_FALSE(page.isEmpty());
    const QUrlQuery asked(page);
    EXPECT_EQ(asked.queryItemValue("response_type"), "code");
    EXPECT_EQ(asked.queryItemValue("client_id"), testsupport::BoxServiceStandIn::ClientId);
    EXPECT_EQ(asked.queryItemValue("scope", QUrl::FullyDecoded), "read write");
    EXPECT_EQ(asked.queryItemValue("code_challenge_method"), "S256");
    EXPECT_FALSE(asked.queryItemValue("state").isEmpty());
    const QUrl redirect(asked.queryItemValue("redirect_uri", QUrl::FullyDecoded));
    EXPECT_EQ(redirect.host(), "127.0.0.1");
    EXPECT_EQ(redirect.path(), "/callback");

    const QUrl back = standIn.browserRedirectFor(page);
    ASSERT_FALSE(back.isEmpty()) << standIn.lastRefusal().toStdString();
    EXPECT_EQ(visit(back), 200);
    // The browser's page may be answered before the token exchange is through, so the 200 alone
    // does not mean that the tokens are there.
    ASSERT_TRUE(testsupport::waitUntil([&] { return outcomes == 1; }));
    // The streamed part is evaluated only when the check fails, that is when lastError is set, so
    // a null error is not dereferenced here.
    EXPECT_FALSE(lastError) << lastError->localizedDescription().toStdString();
    EXPECT_EQ(flow.accessToken(), standIn.issuedAccessTokens().last());
    EXPECT_FALSE(flow.refreshToken().isEmpty());
    const QUrlQuery form = standIn.tokenRequests().last();
    EXPECT_EQ(form.queryItemValue("grant_type"), "authorization_code");
    // Ties the two halves of PKCE together: the verifier sent with the code must hash to the
    // challenge that the authorize page carried earlier.
    EXPECT_EQ(platform::OAuth2CodeFlow::codeChallenge(form.queryItemValue("code_verifier", QUrl::FullyDecoded)),
        asked.queryItemValue("code_challenge"));
    // The token request has to repeat the redirect address of the authorize page exactly,
    // including the port chosen for this sign-in.
    EXPECT_EQ(form.queryItemValue("redirect_uri", QUrl::FullyDecoded), redirect.toString());
    // The listener is gone with the sign-in: the same answer again finds nobody.
    EXPECT_EQ(visit(back), 0);
    EXPECT_EQ(outcomes, 1);

    // The refresh grant renews both tokens.
    const QString firstRefresh = flow.refreshToken();
    // Success is a null error, so a null start value could not be told from a callback that has
    // not run yet. The "pending" error marks that state, and the wait ends on null or on another
    // domain.
    platform::ErrorPtr refreshError = platform::makeError("pending", 1);
    flow.refreshTokens([&](const platform::ErrorPtr &error) { refreshError = error; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return !refreshError || refreshError->domain() != "pending"; }));
    EXPECT_FALSE(refreshError);
    EXPECT_NE(flow.refreshToken(), firstRefresh);
}

TEST_F(OAuth2CodeFlowTest, AnAnswerWithoutItsStateOrWithoutASignInIsRefused)
{
    struct Case
    {
        const char *what;
        bool started;
        // Null and empty differ here: {} keeps the state that came back, while "" replaces it with
        // an empty one.
        QString state; // null: the state the sign-in made
        bool dropState;
        int code;
    };
    const QList<Case> cases {
        { "another state", true, "forged", false, platform::OAuth2CodeFlow::StateMismatch },
        { "no state", true, {}, true, platform::OAuth2CodeFlow::StateMismatch },
        { "an empty state", true, "", false, platform::OAuth2CodeFlow::StateMismatch },
        { "no sign-in started", false, {}, false, platform::OAuth2CodeFlow::NotStarted },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QUrl back;
        if (c.started) {
            back = standIn.browserRedirectFor(flow.startSignIn());
        } else {
            // The sign-in is started to get a well-formed redirect with a genuine state and then
            // cancelled, so the missing sign-in is the only reason left to refuse it. Cancelling
            // does not count as an outcome, as the check for 0 below shows.
            back = standIn.browserRedirectFor(flow.startSignIn());
            flow.cancelSignIn();
        }
        QUrlQuery query(back);
        // "forged" and "" are removed here and added again below, "no state" is only removed, and
        // the cancelled case passes through unchanged.
        if (c.dropState || !c.state.isNull())
            query.removeAllQueryItems("state");
        if (!c.state.isNull())
            query.addQueryItem("state", c.state);
        back.setQuery(query);
        const qsizetype tokenRequests = standIn.tokenRequests().size();
        platform::ErrorPtr why;
        EXPECT_FALSE(flow.handleRedirect(back, &why));
        ASSERT_TRUE(why);
        EXPECT_EQ(why->domain(), platform::OAuth2CodeFlow::ErrorDomain);
        EXPECT_EQ(why->code(), c.code);
        // A refused redirect must stop before the code is spent: no token request goes out, and
        // the handler is not called, because the caller already has the reason in why.
        EXPECT_EQ(standIn.tokenRequests().size(), tokenRequests);
        EXPECT_EQ(outcomes, 0);
        EXPECT_TRUE(flow.accessToken().isEmpty());
    }
    // Through the loopback listener the refusal is a 400 page, and the sign-in still waits.
    const QUrl page = flow.startSignIn();
    QUrl forged = standIn.browserRedirectFor(page);
    QUrlQuery query(forged);
    query.removeAllQueryItems("state");
    query.addQueryItem("state", "forged");
    forged.setQuery(query);
    EXPECT_EQ(visit(forged), 400);
    EXPECT_TRUE(flow.isSignInStarted());
    EXPECT_EQ(outcomes, 0);
}

TEST_F(OAuth2CodeFlowTest, ARefusalOrARefusedCodeEndsTheSignInWithTheReason)
{
    // The user refused on the service's page.
    EXPECT_EQ(visit(standIn.browserRedirectFor(flow.startSignIn(), true)), 200);
    ASSERT_TRUE(testsupport::waitUntil([&] { return outcomes == 1; }));
    ASSERT_TRUE(lastError);
    EXPECT_EQ(lastError->code(), platform::OAuth2CodeFlow::Denied);
    EXPECT_EQ(lastError->userInfo().value("error").toString(), "access_denied");

    // A code the service does not know.
    const QUrl page = flow.startSignIn();
    QUrl back = standIn.browserRedirectFor(page);
    QUrlQuery query(back);
    // Only the code is swapped and the state stays genuine, so the redirect passes the flow's own
    // check and the failure comes from the token endpoint.
    query.removeAllQueryItems("code");
    query.addQueryItem("code", "unknown");
    back.setQuery(query);
    // True means only that the redirect was accepted; the failed exchange is reported later
    // through the handler, as the second outcome.
    EXPECT_TRUE(flow.handleRedirect(back));
    ASSERT_TRUE(testsupport::waitUntil([&] { return outcomes == 2; }));
    ASSERT_TRUE(lastError);
    EXPECT_EQ(lastError->userInfo().value("error").toString(), "invalid_grant");
    EXPECT_TRUE(flow.accessToken().isEmpty());
}

TEST_F(OAuth2CodeFlowTest, ABrowserConnectionThatSendsNothingIsClosedWhenTheSignInEnds)
{
    struct Case
    {
        const char *what;
        QByteArray sent; // what the silent connection sent before the end
        bool answered;   // the sign-in ends by an answer on another connection, else by a cancel
    };
    const QList<Case> cases {
        { "nothing, then cancelled", {}, false },
        { "half a request, then cancelled", "GET /callback?state=", false },
        { "nothing, then answered elsewhere", {}, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QUrl page = flow.startSignIn();
        ASSERT_FALSE(page.isEmpty());
        QTcpSocket silent;
        // The port is read anew for each case, because the listener belongs to the sign-in just
        // started.
        silent.connectToHost(QHostAddress::LocalHost, flow.redirectURI().port());
        ASSERT_TRUE(silent.waitForConnected(5000));
        if (!c.sent.isEmpty()) {
            silent.write(c.sent);
            silent.flush();
        }
        // A refused answer on a later connection: by then the silent one has been taken in, and
        // the sign-in still waits.
        QUrl forged = standIn.browserRedirectFor(page);
        QUrlQuery query(forged);
        query.removeAllQueryItems("state");
        query.addQueryItem("state", "forged");
        forged.setQuery(query);
        EXPECT_EQ(visit(forged), 400);
        // Shows that the silent connection outlived the refused answer, so the close awaited below
        // is due to the end of the sign-in.
        EXPECT_EQ(silent.state(), QAbstractSocket::ConnectedState);
        if (c.answered) {
            EXPECT_EQ(visit(standIn.browserRedirectFor(page)), 200);
            EXPECT_TRUE(testsupport::waitUntil([&] { return outcomes == 1; }));
        } else {
            flow.cancelSignIn();
        }
        EXPECT_TRUE(testsupport::waitUntil([&] { return silent.state() == QAbstractSocket::UnconnectedState; }));
        EXPECT_FALSE(flow.isSignInStarted());
        // The answered case waits for exactly 1, so the count starts again from zero for each row.
        outcomes = 0;
    }
}

TEST_F(OAuth2CodeFlowTest, ASignInPageThatCannotBeReachedEndsTheSignInWithTheReason)
{
    struct Case
    {
        const char *what;
        QUrl authorizeURL;
        quint32 flags;
    };
    // Each row breaks one condition: the first has an address but no network flags, the second is
    // reachable but has no address. Both must end in the same Unreachable code.
    const QList<Case> cases {
        { "no network", QUrl("https://account.service.example/authorize"), 0 },
        { "no sign-in address set", QUrl(), platform::ReachabilityFlag::Reachable },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        platform::ScopedReachabilitySource network(c.flags);
        // Works on a copy so that only the authorize address changes and the client and token
        // settings stay as the fixture made them.
        platform::OAuth2CodeFlow::Settings settings = flow.settings();
        settings.authorizeURL = c.authorizeURL;
        flow.setSettings(settings);
        platform::ErrorPtr why;
        // The failure is known at once, so it comes back as an empty URL and through why, and no
        // listener or redirect address is left behind.
        EXPECT_TRUE(flow.startSignIn(&why).isEmpty());
        ASSERT_TRUE(why);
        EXPECT_EQ(why->domain(), platform::OAuth2CodeFlow::ErrorDomain);
        EXPECT_EQ(why->code(), platform::OAuth2CodeFlow::Unreachable);
        EXPECT_FALSE(why->localizedDescription().isEmpty());
        EXPECT_FALSE(flow.isSignInStarted());
        EXPECT_TRUE(flow.redirectURI().isEmpty());
    }
}

// The person may take their time in the browser; a sign-in that never comes back ends after the
// browser sign-in time-out, and the late redirect is refused. One that comes back in time is not
// undone by its time-out.
TEST_F(OAuth2CodeFlowTest, ASignInWithoutARedirectEndsAfterTheTimeOut)
{
    const auto timeout = std::chrono::duration_cast<std::chrono::milliseconds>(platform::Application::BrowserSignInTimeout);
    {
        // The manual clock has to be in place before startSignIn() so that the time-out is
        // scheduled on it. The block ends its life before the second clock below is made.
        platform::ScopedManualScheduler clock;
        const QUrl page = flow.startSignIn();
        ASSERT_TRUE(page.isValid());
        // Pins the limit to the millisecond: one short of the time-out the sign-in still waits,
        // and the next one ends it.
        clock.advance(timeout - std::chrono::milliseconds(1));
        EXPECT_TRUE(flow.isSignInStarted());
        EXPECT_EQ(outcomes, 0);
        clock.advance(std::chrono::milliseconds(1));
        EXPECT_FALSE(flow.isSignInStarted());
        ASSERT_EQ(outcomes, 1);
        ASSERT_TRUE(lastError);
        EXPECT_EQ(lastError->code(), platform::OAuth2CodeFlow::TimedOut);
        EXPECT_FALSE(flow.handleRedirect(standIn.browserRedirectFor(page)));
    }
    platform::ScopedManualScheduler clock;
    EXPECT_TRUE(flow.handleRedirect(standIn.browserRedirectFor(flow.startSignIn())));
    // The timed-out sign-in above was outcome 1, so this success is number 2.
    ASSERT_TRUE(testsupport::waitUntil([&] { return outcomes == 2; }));
    EXPECT_FALSE(lastError);
    // The full time-out passes after the success; a timer still armed would raise the count to 3.
    clock.advance(timeout);
    EXPECT_EQ(outcomes, 2);
}

// The service's stand-in refuses what the service refuses: a return address other than the
// registered loopback one (any port), and a token request whose parameters are not form-encoded.
TEST_F(OAuth2CodeFlowTest, TheServiceRefusesAnotherReturnAddressAndAnotherTokenEncoding)
{
    const QUrl page = flow.startSignIn();
    ASSERT_FALSE(page.isEmpty());
    // The addresses differ from the registered one in host, path, scheme, and a host that merely
    // begins with "localhost", which a prefix comparison would let through.
    for (const char *redirect : { "http://elsewhere.example/callback", "http://127.0.0.1:8080/elsewhere",
             "https://127.0.0.1/callback", "http://localhost.example:8080/callback" }) {
        QUrlQuery query(page);
        query.removeAllQueryItems(QStringLiteral("redirect_uri"));
        // QUrlQuery expects values that are already encoded, so the colons and slashes of the
        // address are escaped first.
        query.addQueryItem(QStringLiteral("redirect_uri"), QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(redirect))));
        QUrl forged = page;
        forged.setQuery(query);
        EXPECT_TRUE(standIn.browserRedirectFor(forged).isEmpty()) << redirect;
    }
    // The untouched page is still accepted, so the refusals above come from the return address and
    // not from the rest of the query.
    EXPECT_FALSE(standIn.browserRedirectFor(page).isEmpty()) << standIn.lastRefusal().toStdString();

    QNetworkAccessManager manager;
    QNetworkRequest request(standIn.tokenURL());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    QNetworkReply *reply = manager.post(request,
        QByteArray(R"({"grant_type":"refresh_token","client_id":")") + testsupport::BoxServiceStandIn::ClientId.toUtf8()
            + "\"}");
    ASSERT_TRUE(testsupport::waitUntil([&] { return reply->isFinished(); }));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 400);
    // A 400 could have other causes, so the recorded reason is checked as well.
    EXPECT_TRUE(standIn.lastRefusal().contains(QStringLiteral("content type"))) << standIn.lastRefusal().toStdString();
    delete reply;
}
