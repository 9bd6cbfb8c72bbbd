/*
 * Checks a Drive service's file fetches and its paging of queries against a loopback server that
 * plays the API. The fixture stores the server's address in the user defaults before it creates
 * the service, then hands it an authorisation with a fixed access token that can be looked for in
 * request headers. One test follows that token to several addresses, the other feeds the query
 * chains of page tokens. Both turn the service's callbacks into a wait on a local flag.
 */
#include "LocalHttpServer.h"
#include "MailTestPeers.h"
#include "TestSupport.h"

#include "Sources/Controllers/ContentSources/Cloud/GoogleDoc/GoogleDriveService.h"
#include "Sources/Controllers/ContentSources/Cloud/GoogleDoc/GoogleDriveSignInViewController.h"
#include "platform/UserDefaults.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QUrlQuery>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// A Drive service whose API is a loopback server, with an authorisation holding an access token.
class GoogleDriveServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(api.isListening());
        // Set before the service is created, so the service never exists with another API address
        // in the defaults.
        platform::UserDefaults::standard().setObject(
            api.url(QStringLiteral("/drive/v2/")).toString(), GoogleDriveService::APIBaseURLKey);
        service = std::make_unique<GoogleDriveService>();
        auto authorization
            = std::make_shared<GoogleDriveAuthorization>(GoogleDriveSignInViewController::flowSettings({}, {}, {}));
        authorization->flow().setAccessToken(QStringLiteral("drive-access-token"));
        service->setAuthorizer(authorization);
    }
    void TearDown() override
    {
        // The service goes first, then the address, so a later test does not inherit the address
        // of a server that is gone.
        service.reset();
        platform::UserDefaults::standard().removeObjectForKey(GoogleDriveService::APIBaseURLKey);
    }

    // Fetches the address into a fresh file; answers the error (null when it was written).
    platform::ErrorPtr fetch(const QUrl &url, QString *path)
    {
        *path = testsupport::freshFolder(QStringLiteral("drive-fetch")) + QStringLiteral("/file");
        bool ended = false;
        platform::ErrorPtr failure;
        // The callback writes to locals of this call, so the function waits for it before it hands
        // back the error.
        const auto ticket = service->fetchFile(url, *path, [&](const platform::ErrorPtr &error) {
            failure = error;
            ended = true;
        });
        EXPECT_TRUE(testsupport::waitUntil([&] { return ended; }));
        return failure;
    }

    testsupport::LocalHttpServer api;
    std::unique_ptr<GoogleDriveService> service;
};

} // namespace

// The download and export addresses come from the service's records; the token must not follow
// them to another origin in the clear, nor to a peer whose certificate is not trusted.
TEST_F(GoogleDriveServiceTest, TheAccessTokenGoesOnlyToTheAPIsOriginOrOverVerifiedTLS)
{
    testsupport::LocalHttpServer elsewhere;
    ASSERT_TRUE(elsewhere.isListening());
    // Both servers answer every path alike, so the cases differ only in the header they receive.
    for (testsupport::LocalHttpServer *server : { &api, &elsewhere })
        server->setFallback(
            [](const testsupport::HttpRequest &) { return testsupport::LocalHttpServer::text(200, "body"); });
    QUrl byName = api.url(QStringLiteral("/drive/v2/files/d1?alt=media"));
    // The same server and port under another name: it is still reached, yet by its address it is a
    // different origin.
    byName.setHost(QStringLiteral("localhost"));

    struct Case
    {
        const char *what;
        QUrl url;
        testsupport::LocalHttpServer *server;
        bool withToken;
    };
    const QList<Case> cases {
        { "the API's origin", api.url(QStringLiteral("/drive/v2/files/d1?alt=media")), &api, true },
        { "another port over http", elsewhere.url(QStringLiteral("/download/d1")), &elsewhere, false },
        { "another host name over http", byName, &api, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The API's server takes both the first and the third case, so its count is compared with
        // the one before the fetch, not with a fixed number.
        const int before = c.server->requestCount();
        QString path;
        ASSERT_EQ(fetch(c.url, &path), nullptr);
        ASSERT_EQ(c.server->requestCount(), before + 1);
        // An empty value stands for a request without the header. The fetch itself must still
        // succeed, so the token is withheld without refusing the download.
        EXPECT_EQ(c.server->requests().last().header("Authorization"),
            c.withToken ? QByteArray("Bearer drive-access-token") : QByteArray());
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), "body");
    }

    // An https peer the system does not trust: the fetch fails and nothing is written.
    testsupport::SelfSignedTlsServer untrusted;
    ASSERT_TRUE(untrusted.isRunning());
    QString path;
    const platform::ErrorPtr error
        = fetch(QUrl(QStringLiteral("https://127.0.0.1:%1/download/d1").arg(untrusted.port())), &path);
    // Here no request is let through without the token instead: the failed certificate check ends
    // the fetch.
    ASSERT_NE(error, nullptr);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(GoogleDriveServiceTest, APageTokenAnsweredBeforeEndsTheQueryWithAnError)
{
    struct Case
    {
        const char *what;
        QStringList nextTokens; // answered by the pages in turn; empty: the last page
        bool repeats;
    };
    // In the loop of two, the pages answer a, b, a. The third token differs from the one just
    // before it, so a comparison with the previous page alone would miss the repeat.
    const QList<Case> cases {
        { "three distinct pages", { "a", "b", "" }, false },
        { "the same token again", { "a", "a" }, true },
        { "a loop of two", { "a", "b", "a" }, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<int> page = 0;
        // The handler holds the counter by reference, so it is good for this pass only; the next
        // pass routes the path again with its own.
        api.route("/drive/v2/files", [&page, tokens = c.nextTokens](const testsupport::HttpRequest &) {
            const int at = page++;
            QJsonObject answer { { "items", QJsonArray { QJsonObject { { "id", QStringLiteral("f%1").arg(at) } } } } };
            // A page without nextPageToken is the last one. Requests past the end of the list also
            // get such a page, so a service that failed to notice a repeat would still stop, and
            // the page count below would give it away.
            if (at < tokens.size() && !tokens[at].isEmpty())
                answer.insert("nextPageToken", tokens[at]);
            return testsupport::LocalHttpServer::text(200, QJsonDocument(answer).toJson(), "application/json");
        });
        service->setShouldFetchNextPages(true);
        bool ended = false;
        QJsonObject result;
        platform::ErrorPtr failure;
        const auto ticket
            = service->executeQuery(GoogleDriveQuery::queryForFilesList(QStringLiteral("'root' in parents")),
                [&](const QJsonObject &answer, const platform::ErrorPtr &error) {
                    result = answer;
                    failure = error;
                    ended = true;
                });
        ASSERT_TRUE(testsupport::waitUntil([&] { return ended; }));
        // For a, a this is 2: the query ends on the answer that brings the repeated token and does
        // not request that page again.
        EXPECT_EQ(page, c.nextTokens.size());
        if (c.repeats) {
            ASSERT_NE(failure, nullptr);
            EXPECT_EQ(failure->domain(), GoogleDriveService::ErrorDomain);
            EXPECT_EQ(failure->code(), GoogleDriveService::RepeatedPageToken);
        } else {
            EXPECT_EQ(failure, nullptr);
            // One item per page, so three joined pages give three items.
            EXPECT_EQ(result.value("items").toArray().size(), c.nextTokens.size());
        }
    }
}
