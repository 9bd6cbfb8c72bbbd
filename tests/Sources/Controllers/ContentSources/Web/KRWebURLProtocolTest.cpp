/*
 * Checks the shared pool of web requests and the rule that picks which responses are taken out of
 * the browser as documents. The pool manager is one object reached through
 * webURLProtocolManager(), so what one test adds is still there for the next unless something
 * empties it. The first test empties the pool before it counts, and its closing stop() empties it
 * again. The last test adds one request and relies on catchDocument() to clear the pool. The
 * decision itself is asked through a static call that takes a response and a navigation flag.
 */
#include "Sources/Controllers/ContentSources/Web/KRWebURLProtocol.h"
#include "Sources/Controllers/ContentSources/Web/KRWebURLProtocolManager.h"

#include <gtest/gtest.h>

namespace {

const QString WebEngineAgent = QStringLiteral("Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko)");

// Builds a new request at every call, so a match in the pool comes from the address and method and
// not from sharing one object.
platform::URLRequest engineRequest(const QUrl &url, const QString &method = QStringLiteral("GET"))
{
    platform::URLRequest request(url);
    request.setHTTPMethod(method);
    request.setValue(WebEngineAgent, QStringLiteral("User-Agent"));
    return request;
}

} // namespace

TEST(KRWebURLProtocolTest, PoolMatchesByAddressAndMethod)
{
    auto &manager = KRWebURLProtocolManager::webURLProtocolManager();
    manager.removeAllRequests();
    const auto a = engineRequest(QUrl("http://h/a"));
    manager.addRequest(a);
    manager.addRequest(a);
    manager.addRequest(platform::URLRequest(QUrl()));
    EXPECT_TRUE(manager.containsRequest(engineRequest(QUrl("http://h/a"))));
    EXPECT_FALSE(manager.containsRequest(engineRequest(QUrl("http://h/a"), "POST")));
    EXPECT_FALSE(manager.containsRequest(engineRequest(QUrl("http://h/b"))));
    // Three adds give two entries: the repeated request is held twice, and the one with an empty
    // address is not held.
    EXPECT_EQ(manager.requestsPool().size(), 2);

    // One removal takes out one of the two equal entries, so the request is still found.
    manager.removeRequest(a);
    EXPECT_TRUE(manager.containsRequest(a));
    // Replacing a request that is not in the pool adds nothing.
    manager.replaceRequest(engineRequest(QUrl("http://h/none")), engineRequest(QUrl("http://h/c")));
    EXPECT_FALSE(manager.containsRequest(engineRequest(QUrl("http://h/c"))));
    manager.replaceRequest(a, engineRequest(QUrl("http://h/b")));
    EXPECT_FALSE(manager.containsRequest(a));
    EXPECT_TRUE(manager.containsRequest(engineRequest(QUrl("http://h/b"))));

    manager.start();
    EXPECT_TRUE(manager.isStarted());
    manager.stop();
    EXPECT_FALSE(manager.isStarted());
    // The entry for /b was still in the pool before stop().
    EXPECT_TRUE(manager.requestsPool().isEmpty());
}

TEST(KRWebURLProtocolTest, DecisionByDocumentTypeForNavigationsAndSubResources)
{
    // Either the type or the file extension can decide: /doc has no extension and is caught by its
    // type, f.docx is caught by its extension despite the general type, and f.bin with that same
    // type is left alone.
    const struct
    {
        const char *url;
        const char *type;
        // Pictures and plain text are caught here but not as sub-resources, so a page keeps its
        // own images.
        bool navigation;
        bool resource;
    } cases[] = {
        { "http://h/a.html", "text/html", false, false },
        { "http://h/site.css", "text/css", false, false },
        { "http://h/app.js", "application/javascript", false, false },
        { "http://h/a.mht", "multipart/related", false, false },
        { "http://h/p.jpg", "image/jpeg", true, false },
        { "http://h/notes.txt", "text/plain", true, false },
        { "http://h/doc", "application/pdf", true, true },
        { "http://h/f.docx", "application/octet-stream", true, true },
        { "http://h/f", "application/msword", true, true },
        { "http://h/sheet.xls", "application/vnd.ms-excel", true, true },
        { "http://h/f.rtf", "application/octet-stream", true, true },
        { "http://h/f.bin", "application/octet-stream", false, false },
    };
    for (const auto &c : cases) {
        const platform::HTTPURLResponse response(
            QUrl(QString::fromUtf8(c.url)), 200, { { "Content-Type", QString::fromUtf8(c.type) } });
        EXPECT_EQ(KRWebURLProtocol::shouldCatchResponse(response, true), c.navigation) << c.url << " navigation";
        EXPECT_EQ(KRWebURLProtocol::shouldCatchResponse(response, false), c.resource) << c.url << " resource";
    }
}

TEST(KRWebURLProtocolTest, ACaughtDocumentEmptiesThePoolAndCarriesTheResponseAndRequest)
{
    auto &manager = KRWebURLProtocolManager::webURLProtocolManager();
    const auto request = engineRequest(QUrl("http://h/report"), "POST");
    manager.addRequest(request);
    const auto response = std::make_shared<platform::HTTPURLResponse>(
        QUrl("http://h/report"), 200, QVariantMap { { "Content-Type", "application/pdf" } });
    const platform::ErrorPtr marker = KRWebURLProtocol::catchDocument(response, request);
    EXPECT_TRUE(manager.requestsPool().isEmpty());
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->domain(), KRWebURLProtocolErrorDomain);
    EXPECT_EQ(marker->code(), KRWebURLProtocolCaughtDocumentError);
    EXPECT_EQ(marker->userInfo().value(KRWebURLProtocolURLErrorKey).toUrl(), QUrl("http://h/report"));
    EXPECT_EQ(marker->userInfo().value(KRWebURLProtocolErrorResponse).value<platform::HTTPURLResponsePtr>(), response);
    // POST is not the default method, so a request rebuilt from the address alone would fail here.
    EXPECT_EQ(
        marker->userInfo().value(KRWebURLProtocolErrorRequest).value<platform::URLRequest>().HTTPMethod(), "POST");
}
