#include "Sources/Controllers/ContentSources/Web/KRWebURLProtocol.h"
#include "Sources/Controllers/ContentSources/Web/KRWebURLProtocolManager.h"

#include "tests/support/LocalHttpServer.h"
#include "tests/support/LoopThread.h"
#include "tests/support/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <gtest/gtest.h>

using testsupport::HttpRequest;
using testsupport::HttpResponse;
using testsupport::LocalHttpServer;

namespace {

const QString WebEngineAgent = QStringLiteral("Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko)");

platform::URLRequest engineRequest(const QUrl &url, const QString &method = QStringLiteral("GET"))
{
    platform::URLRequest request(url);
    request.setHTTPMethod(method);
    request.setValue(WebEngineAgent, QStringLiteral("User-Agent"));
    return request;
}

struct ProtocolClientRecorder : KRWebURLProtocolClient
{
    QStringList calls;
    platform::ErrorPtr error;
    QByteArray data;
    bool ended = false;

    void URLProtocolWasRedirectedToRequest(
        KRWebURLProtocol *, const platform::URLRequest &request, const platform::HTTPURLResponsePtr &response) override
    {
        calls << QStringLiteral("redirect %1 -> %2").arg(response->URL().path(), request.URL().path());
    }
    void URLProtocolDidReceiveResponse(
        KRWebURLProtocol *, const platform::HTTPURLResponsePtr &response, KRURLCacheStoragePolicy) override
    {
        calls << "response " + response->URL().path();
        ended = true;
    }
    void URLProtocolDidLoadData(KRWebURLProtocol *, const QByteArray &bytes) override { data += bytes; }
    void URLProtocolDidFinishLoading(KRWebURLProtocol *) override
    {
        calls << "finish";
        ended = true;
    }
    void URLProtocolDidFailWithError(KRWebURLProtocol *, const platform::ErrorPtr &failure) override
    {
        error = failure;
        calls << QStringLiteral("fail %1 %2").arg(failure->domain()).arg(failure->code());
        ended = true;
    }
};

struct ProtocolManagerRecorder : KRWebURLProtocolManagerDelegate
{
    QStringList calls;
    bool onMainThread = true;
    void webURLProtocolManagerWillLoadRequest(KRWebURLProtocolManager *, const platform::URLRequest &request) override
    {
        onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        calls << "will " + request.URL().path();
    }
    void webURLProtocolManagerDidReceiveResponse(KRWebURLProtocolManager *,
        const platform::HTTPURLResponsePtr &response, const platform::URLRequest &request) override
    {
        onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        calls << QStringLiteral("response %1 for %2").arg(response->URL().path(), request.URL().path());
    }
};

// Catching switched on for one test, with a listener; off again afterwards.
struct CatchingSession
{
    KRWebURLProtocolManager &manager = KRWebURLProtocolManager::webURLProtocolManager();
    ProtocolManagerRecorder listener;
    CatchingSession()
    {
        manager.start();
        manager.addDelegate(&listener);
    }
    ~CatchingSession()
    {
        manager.removeDelegate(&listener);
        manager.stop();
        QCoreApplication::processEvents();
    }
};

void serveCatchingSite(LocalHttpServer &server)
{
    server.route(
        "/page.html", [](const HttpRequest &) { return LocalHttpServer::text(200, "<html>page</html>", "text/html"); });
    server.route(
        "/doc.pdf", [](const HttpRequest &) { return LocalHttpServer::text(200, "%PDF-1.4 body", "application/pdf"); });
    server.route(
        "/photo.jpg", [](const HttpRequest &) { return LocalHttpServer::text(200, "jpeg bytes", "image/jpeg"); });
    server.route("/go", [&server](const HttpRequest &) {
        HttpResponse moved = LocalHttpServer::text(302, "moved", "text/plain");
        moved.headers.append(qMakePair(QByteArray("Location"), server.url("/page.html").toEncoded()));
        return moved;
    });
}

} // namespace

TEST(KRWebURLProtocolTest, TakesOnlyWebEngineLoadsItDidNotSendItself)
{
    auto request = [](const char *url, const QString &agent, const QString &marker) {
        platform::URLRequest r { QUrl(QString::fromUtf8(url)) };
        r.setValue(agent, "User-Agent");
        r.setValue(marker, KRWebURLProtocolRecursiveRequestHeader);
        return r;
    };
    const struct
    {
        const char *url;
        QString agent;
        QString marker;
        bool taken;
    } cases[] = {
        { "http://h/a", WebEngineAgent, {}, true },
        { "https://h/a", WebEngineAgent, {}, true },
        { "ftp://h/a", WebEngineAgent, {}, false },
        { "file:///tmp/a", WebEngineAgent, {}, false },
        { "about:blank", WebEngineAgent, {}, false },
        { "http://h/a", "curl/8.0", {}, false },
        { "http://h/a", {}, {}, false },
        { "http://h/a", WebEngineAgent, "http://h/a", false },
        { "http://h/a", WebEngineAgent, "http://h/other", true },
    };
    for (const auto &c : cases)
        EXPECT_EQ(KRWebURLProtocol::canInitWithRequest(request(c.url, c.agent, c.marker)), c.taken)
            << c.url << " " << c.agent.toStdString() << " " << c.marker.toStdString();
}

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
    EXPECT_EQ(manager.requestsPool().size(), 2);

    manager.removeRequest(a);
    EXPECT_TRUE(manager.containsRequest(a));
    manager.replaceRequest(engineRequest(QUrl("http://h/none")), engineRequest(QUrl("http://h/c")));
    EXPECT_FALSE(manager.containsRequest(engineRequest(QUrl("http://h/c"))));
    manager.replaceRequest(a, engineRequest(QUrl("http://h/b")));
    EXPECT_FALSE(manager.containsRequest(a));
    EXPECT_TRUE(manager.containsRequest(engineRequest(QUrl("http://h/b"))));

    manager.start();
    EXPECT_TRUE(manager.isStarted());
    manager.stop();
    EXPECT_FALSE(manager.isStarted());
    EXPECT_TRUE(manager.requestsPool().isEmpty());
}

TEST(KRWebURLProtocolTest, DecisionByDocumentTypeForNavigationsAndSubResources)
{
    const struct
    {
        const char *url;
        const char *type;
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

TEST(KRWebURLProtocolTest, ProbeCatchesDocumentsAndPassesPages)
{
    LocalHttpServer server;
    serveCatchingSite(server);
    CatchingSession session;

    // A followed link to a PDF: the marker error carries the response; the pool is emptied.
    const auto pdf = engineRequest(server.url("/doc.pdf"));
    session.manager.addRequest(pdf);
    ProtocolClientRecorder pdfClient;
    auto pdfProbe = KRWebURLProtocol::probeNavigation(pdf, &pdfClient);
    ASSERT_TRUE(pdfProbe);
    ASSERT_TRUE(testsupport::waitUntil([&] { return pdfClient.ended; }));
    EXPECT_EQ(pdfClient.calls, QStringList({ "fail kKRWebURLProtocolErrorDomain 1" }));
    EXPECT_TRUE(pdfClient.data.isEmpty());
    const QVariantMap info = pdfClient.error->userInfo();
    EXPECT_EQ(info.value(KRWebURLProtocolURLErrorKey).toUrl(), server.url("/doc.pdf"));
    const auto response = info.value(KRWebURLProtocolErrorResponse).value<platform::HTTPURLResponsePtr>();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->statusCode(), 200);
    EXPECT_EQ(response->MIMEType(), "application/pdf");
    EXPECT_EQ(info.value(KRWebURLProtocolErrorRequest).value<platform::URLRequest>().URL(), server.url("/doc.pdf"));
    EXPECT_TRUE(session.manager.requestsPool().isEmpty());
    // The probe is marked as the protocol's own request.
    EXPECT_EQ(server.requests().last().header("KR-Recursive-Request"), server.url("/doc.pdf").toEncoded());
    EXPECT_EQ(server.requests().last().header("User-Agent"), WebEngineAgent.toLatin1());

    QCoreApplication::processEvents();
    session.listener.calls.clear();

    // A page passes: the client and the listeners hear its response, on the main thread.
    const auto page = engineRequest(server.url("/page.html"));
    session.manager.addRequest(page);
    ProtocolClientRecorder pageClient;
    auto pageProbe = KRWebURLProtocol::probeNavigation(page, &pageClient);
    ASSERT_TRUE(testsupport::waitUntil([&] { return pageClient.ended && session.listener.calls.size() == 2; }));
    EXPECT_EQ(pageClient.calls, QStringList({ "response /page.html" }));
    EXPECT_EQ(session.listener.calls, QStringList({ "will /page.html", "response /page.html for /page.html" }));
    EXPECT_TRUE(session.manager.containsRequest(page));

    // An image is caught as a navigation only.
    ProtocolClientRecorder resourceClient;
    KRWebURLProtocol resource(engineRequest(server.url("/photo.jpg")), &resourceClient);
    resource.startLoading();
    ASSERT_TRUE(testsupport::waitUntil([&] { return resourceClient.calls.contains("finish"); }));
    EXPECT_EQ(resourceClient.calls, QStringList({ "response /photo.jpg", "finish" }));
    EXPECT_EQ(resourceClient.data, "jpeg bytes");
    session.manager.addRequest(engineRequest(server.url("/photo.jpg")));
    ProtocolClientRecorder openedClient;
    auto opened = KRWebURLProtocol::probeNavigation(engineRequest(server.url("/photo.jpg")), &openedClient);
    ASSERT_TRUE(testsupport::waitUntil([&] { return openedClient.ended; }));
    EXPECT_EQ(openedClient.calls, QStringList({ "fail kKRWebURLProtocolErrorDomain 1" }));
}

TEST(KRWebURLProtocolTest, RedirectLeavesTheFollowUpInThePool)
{
    LocalHttpServer server;
    serveCatchingSite(server);
    CatchingSession session;

    const auto go = engineRequest(server.url("/go"));
    session.manager.addRequest(go);
    ProtocolClientRecorder client;
    auto probe = KRWebURLProtocol::probeNavigation(go, &client);
    ASSERT_TRUE(probe);
    ASSERT_TRUE(testsupport::waitUntil([&] { return client.ended; }));
    EXPECT_EQ(client.calls, QStringList({ "redirect /go -> /page.html", "response /page.html" }));
    EXPECT_FALSE(session.manager.containsRequest(go));
    EXPECT_TRUE(session.manager.containsRequest(engineRequest(server.url("/page.html"))));
    EXPECT_EQ(probe->request().URL(), server.url("/page.html"));

    // Each step is sent marked with its own address.
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests.at(0).header("KR-Recursive-Request"), server.url("/go").toEncoded());
    EXPECT_EQ(requests.at(1).header("KR-Recursive-Request"), server.url("/page.html").toEncoded());
}

TEST(KRWebURLProtocolTest, OnlyGetNavigationsAreProbedWhileCatchingIsOn)
{
    LocalHttpServer server;
    serveCatchingSite(server);
    ProtocolClientRecorder client;
    // Catching off: nothing is probed.
    EXPECT_FALSE(KRWebURLProtocol::probeNavigation(engineRequest(server.url("/doc.pdf")), &client));

    CatchingSession session;
    auto form = engineRequest(server.url("/doc.pdf"), "POST");
    form.setHTTPBody("field=value");
    session.manager.addRequest(form);
    EXPECT_FALSE(KRWebURLProtocol::probeNavigation(form, &client));
    platform::URLRequest plain(server.url("/doc.pdf"));
    EXPECT_FALSE(KRWebURLProtocol::probeNavigation(plain, &client));
    EXPECT_EQ(server.requestCount(), 0);
}

TEST(KRWebURLProtocolTest, ListenersHearLoadsOfOtherThreadsOnTheMainThread)
{
    LocalHttpServer server;
    serveCatchingSite(server);
    CatchingSession session;
    const auto page = engineRequest(server.url("/page.html"));
    session.manager.addRequest(page);

    testsupport::LoopThread worker;
    ProtocolClientRecorder client;
    std::unique_ptr<KRWebURLProtocol> probe;
    worker.loop()->performAndWait([&] { probe = KRWebURLProtocol::probeNavigation(page, &client); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return session.listener.calls.size() == 2; }));
    EXPECT_TRUE(session.listener.onMainThread);
    worker.loop()->performAndWait([&] { probe.reset(); });
}
