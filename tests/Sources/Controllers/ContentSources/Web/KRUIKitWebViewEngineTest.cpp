#include "ScriptedWebViewEngine.h"

#include "Sources/Controllers/ContentSources/Web/KRWebURLProtocolManager.h"
#include "Sources/Controllers/ContentSources/Web/KRWebViewController.h"

#include "platform/web/WebView.h"

#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestSupport.h"

#include <QtWebEngineCore/QWebEnginePage>

#include <gtest/gtest.h>

using testsupport::HttpRequest;
using testsupport::HttpResponse;
using testsupport::LocalHttpServer;

namespace {

HttpResponse engineTestFile(const QByteArray &type, const QByteArray &body)
{
    HttpResponse response;
    response.headers = { { "Content-Type", type }, { "X-Served-By", "loopback" } };
    response.body = body;
    return response;
}

void serveEngineTestSite(LocalHttpServer &server)
{
    server.route("/page.html", [](const HttpRequest &) {
        return engineTestFile("text/html",
            "<html><head><title> A page </title></head><body>"
            "<img src='/inline.jpg'>"
            "<a id='pdf' href='/doc.pdf'>PDF</a>"
            "</body></html>");
    });
    server.route("/inline.jpg", [](const HttpRequest &) { return engineTestFile("image/jpeg", "jpeg"); });
    server.route("/doc.pdf", [](const HttpRequest &) { return engineTestFile("application/pdf", "%PDF-1.4\n"); });
    server.route("/file.docx", [](const HttpRequest &) { return engineTestFile("application/octet-stream", "PK"); });
    server.route("/photo.jpg", [](const HttpRequest &) { return engineTestFile("image/jpeg", "jpeg"); });
    server.route("/notes.txt", [](const HttpRequest &) { return engineTestFile("text/plain", "notes"); });
}

// What the view told, but for cancelled loads: a navigation held back for its probe, or replaced
// by the next, ends as cancelled, which the browser passes over.
QStringList toldButCancellations(const QStringList &calls)
{
    QStringList told;
    for (const QString &call : calls)
        if (call != QLatin1String("fail NSURLErrorDomain -999"))
            told << call;
    return told;
}

// Requests for the path the engine sent itself, without the probe's mark.
int engineFetches(const LocalHttpServer &server, const QByteArray &path)
{
    int count = 0;
    for (const HttpRequest &request : server.requests())
        if (request.path() == path && request.header("KR-Recursive-Request").isEmpty())
            ++count;
    return count;
}

class KRUIKitWebViewEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        serveEngineTestSite(server);
        view.setDelegate(&recorder);
        view.setAllowCatchSupportedDocumentTypes(true);
    }
    void TearDown() override
    {
        view.setAllowCatchSupportedDocumentTypes(false);
        view.setDelegate(nullptr);
    }
    bool loadPage()
    {
        view.loadRequest(server.url(QStringLiteral("/page.html")));
        return testsupport::waitUntil([&] { return recorder.calls.contains("finish"); }, 120000);
    }

    LocalHttpServer server;
    WebViewCallRecorder recorder;
    KRUIKitWebView view { QRectF(0, 0, 400, 300) };
};

} // namespace

TEST_F(KRUIKitWebViewEngineTest, APageLoadsWithItsImagesAndKeepsItsAddressAndTitle)
{
    ASSERT_TRUE(loadPage()) << recorder.calls.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(toldButCancellations(recorder.calls), QStringList({ "start", "finish" }));
    EXPECT_EQ(view.URL(), server.url(QStringLiteral("/page.html")));
    EXPECT_TRUE(testsupport::waitUntil([&] { return view.title() == QLatin1String("A page"); }));
    // An image inside the page is the page's, not a document.
    EXPECT_EQ(engineFetches(server, "/inline.jpg"), 1);
    EXPECT_FALSE(recorder.document);
}

TEST_F(KRUIKitWebViewEngineTest, DocumentsAPageLeadsToAreCaughtAndNeverShown)
{
    ASSERT_TRUE(loadPage());
    recorder.calls.clear();
    view.internalWebView()->platformWebView()->page()->runJavaScript(
        QStringLiteral("document.getElementById('pdf').click()"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.document != nullptr; }, 120000))
        << recorder.calls.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(recorder.document->URL(), server.url(QStringLiteral("/doc.pdf")));
    EXPECT_EQ(recorder.document->statusCode(), 200);
    EXPECT_EQ(recorder.document->allHeaderFields().value(QStringLiteral("X-Served-By")).toString(), "loopback");
    EXPECT_FALSE(view.isLoading());
    EXPECT_EQ(engineFetches(server, "/doc.pdf"), 0);
    EXPECT_FALSE(recorder.calls.contains("finish"));

    // Opened directly: an office file sent as bytes, a photo, a text.
    for (const char *path : { "/file.docx", "/photo.jpg", "/notes.txt" }) {
        recorder.document.reset();
        view.loadRequest(server.url(QString::fromLatin1(path)));
        ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.document != nullptr; }, 120000)) << path;
        EXPECT_EQ(recorder.document->URL(), server.url(QString::fromLatin1(path))) << path;
        EXPECT_EQ(engineFetches(server, path), 0) << path;
    }
    EXPECT_EQ(view.URL(), server.url(QStringLiteral("/page.html")));
}

TEST_F(KRUIKitWebViewEngineTest, AnUnreachableHostFailsWithTheConnectionCode)
{
    // A port nobody listens on: the loopback server's, after it is gone.
    QUrl closed;
    {
        LocalHttpServer gone;
        closed = gone.url(QStringLiteral("/nothing.html"));
    }
    view.loadRequest(closed);
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return !toldButCancellations(recorder.calls).filter("fail").isEmpty(); }, 120000))
        << recorder.calls.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(toldButCancellations(recorder.calls).filter("fail").join(QLatin1Char(',')).toStdString(),
        "fail NSURLErrorDomain -1004");
}

// The browser's first use gives every page of the process the engine's agent with the suffix.
TEST_F(KRUIKitWebViewEngineTest, PagesIdentifyWithTheBrowsersUserAgent)
{
    {
        KRWebViewController browser;
    }
    const QString agent = platform::WebView::defaultUserAgent();
    ASSERT_TRUE(agent.endsWith(QLatin1String(" Safari/8536.25"))) << agent.toStdString();
    EXPECT_FALSE(agent.startsWith(QLatin1String("Safari/")));
    ASSERT_TRUE(loadPage());
    int engineRequests = 0;
    for (const HttpRequest &request : server.requests()) {
        if (!request.header("KR-Recursive-Request").isEmpty())
            continue;
        ++engineRequests;
        EXPECT_EQ(QString::fromUtf8(request.header("User-Agent")), agent) << request.target.toStdString();
    }
    EXPECT_GT(engineRequests, 0);
}
