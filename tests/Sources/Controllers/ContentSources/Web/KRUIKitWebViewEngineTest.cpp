#include "ScriptedWebViewEngine.h"

#include "Sources/Controllers/ContentSources/Web/KRWebURLProtocolManager.h"
#include "Sources/Controllers/ContentSources/Web/KRWebViewController.h"

#include "platform/web/WebView.h"

#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

using testsupport::HttpRequest;
using testsupport::HttpResponse;
using testsupport::LocalHttpServer;

namespace {

const QByteArray PrivatePDF = "%PDF-1.4\n% private statement\n%%EOF\n";
const QByteArray OnePixelPNG = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");

HttpResponse engineTestFile(const QByteArray &type, const QByteArray &body)
{
    HttpResponse response;
    response.headers = { { "Content-Type", type }, { "X-Served-By", "loopback" } };
    response.body = body;
    return response;
}

// A site with a login: the login page sets the session cookie; the statement is a PDF only with
// it (else the login page again); the report is a PDF made from the fields of a form sent by POST.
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
    server.route("/photo.png", [](const HttpRequest &) { return engineTestFile("image/png", OnePixelPNG); });
    server.route("/notes.txt", [](const HttpRequest &) { return engineTestFile("text/plain", "shopping list\n"); });
    server.route("/file.docx", [](const HttpRequest &) { return engineTestFile("application/octet-stream", "PK"); });
    server.route("/login", [](const HttpRequest &) {
        HttpResponse response = engineTestFile("text/html",
            "<html><head><title>Account</title></head><body>"
            "<a id='statement' href='/statement.pdf'>Statement</a>"
            "<form id='report' method='post' action='/report'>"
            "<input name='month' value='march'><input name='copies' value='2'></form>"
            "</body></html>");
        response.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("session=granted; Path=/")));
        return response;
    });
    server.route("/statement.pdf", [](const HttpRequest &request) {
        if (!request.header("Cookie").contains("session=granted"))
            return engineTestFile("text/html", "<html><body>Please sign in</body></html>");
        return engineTestFile("application/pdf", PrivatePDF);
    });
    server.route("/report", [](const HttpRequest &request) {
        if (request.method != "POST" || !request.header("Cookie").contains("session=granted"))
            return LocalHttpServer::text(405, "POST with the session only");
        return engineTestFile("application/pdf", "%PDF-1.4\n% report " + request.body + "\n%%EOF\n");
    });
}

// What the view told, but for cancelled loads: a navigation that turns into a download, or one
// replaced by the next, ends as cancelled, which the browser passes over.
QStringList toldButCancellations(const QStringList &calls)
{
    QStringList told;
    for (const QString &call : calls)
        if (call != QLatin1String("fail NSURLErrorDomain -999"))
            told << call;
    return told;
}

QList<HttpRequest> requestsFor(const LocalHttpServer &server, const QByteArray &path)
{
    QList<HttpRequest> found;
    for (const HttpRequest &request : server.requests())
        if (request.path() == path)
            found << request;
    return found;
}

QByteArray fileContents(const std::shared_ptr<KRFile> &file)
{
    QFile read(file ? file->path() : QString());
    return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray("(no file)");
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
    bool load(const QString &path)
    {
        recorder.calls.clear();
        view.loadRequest(server.url(path));
        return testsupport::waitUntil([&] { return recorder.calls.contains("finish"); }, 120000);
    }
    bool loadPage() { return load(QStringLiteral("/page.html")); }
    void runInPage(const QString &script)
    {
        recorder.calls.clear();
        recorder.document.reset();
        recorder.documentFile.reset();
        view.internalWebView()->platformWebView()->evaluateJavaScript(script, {});
    }
    bool waitForDocument()
    {
        return testsupport::waitUntil([&] { return recorder.document != nullptr; }, 120000);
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
    // One request per navigation, and an image inside the page is the page's, not a document.
    EXPECT_EQ(requestsFor(server, "/page.html").size(), 1);
    EXPECT_EQ(requestsFor(server, "/inline.jpg").size(), 1);
    EXPECT_FALSE(recorder.document);
}

TEST_F(KRUIKitWebViewEngineTest, DocumentsAPageLeadsToAreCaughtFromTheEnginesOwnAnswer)
{
    ASSERT_TRUE(loadPage());
    runInPage(QStringLiteral("document.getElementById('pdf').click()"));
    ASSERT_TRUE(waitForDocument()) << recorder.calls.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(recorder.document->URL(), server.url(QStringLiteral("/doc.pdf")));
    EXPECT_EQ(recorder.document->statusCode(), 200);
    EXPECT_EQ(recorder.document->MIMEType(), "application/pdf");
    EXPECT_EQ(recorder.document->suggestedFilename(), "doc.pdf");
    EXPECT_EQ(fileContents(recorder.documentFile), "%PDF-1.4\n");
    EXPECT_FALSE(view.isLoading());
    EXPECT_FALSE(recorder.calls.contains("finish"));
    // The engine's one request, with the page it came from.
    const auto fetched = requestsFor(server, "/doc.pdf");
    ASSERT_EQ(fetched.size(), 1);
    EXPECT_EQ(fetched.first().header("Referer"), server.url(QStringLiteral("/page.html")).toEncoded());
    EXPECT_EQ(view.URL(), server.url(QStringLiteral("/page.html")));

    // Opened directly: an office file sent as bytes, named by its address.
    recorder.document.reset();
    view.loadRequest(server.url(QStringLiteral("/file.docx")));
    ASSERT_TRUE(waitForDocument());
    EXPECT_EQ(recorder.document->URL(), server.url(QStringLiteral("/file.docx")));
    EXPECT_EQ(fileContents(recorder.documentFile), "PK");
    EXPECT_EQ(requestsFor(server, "/file.docx").size(), 1);

    // The saved file goes with its last owner.
    const QString saved = recorder.documentFile->path();
    recorder.documentFile.reset();
    EXPECT_TRUE(testsupport::waitUntil([&] { return !QFileInfo::exists(saved); }));
}

// An image or a text opened directly is shown by the engine, then caught from that page: the
// engine's one request, the same bytes.
TEST_F(KRUIKitWebViewEngineTest, AnImageOrATextOpenedDirectlyIsCaughtWithOneRequest)
{
    const struct
    {
        const char *path;
        QByteArray type;
        QByteArray body;
    } cases[] = {
        { "/photo.png", "image/png", OnePixelPNG },
        { "/notes.txt", "text/plain", "shopping list\n" },
    };
    for (const auto &c : cases) {
        recorder.calls.clear();
        recorder.document.reset();
        recorder.documentFile.reset();
        view.loadRequest(server.url(QString::fromLatin1(c.path)));
        ASSERT_TRUE(waitForDocument()) << c.path << " " << recorder.calls.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(recorder.document->URL(), server.url(QString::fromLatin1(c.path)));
        EXPECT_TRUE(recorder.document->MIMEType().startsWith(QString::fromLatin1(c.type))) << c.path;
        EXPECT_EQ(fileContents(recorder.documentFile), c.body) << c.path;
        EXPECT_FALSE(recorder.calls.contains("finish")) << c.path;
        EXPECT_FALSE(view.isLoading());
        EXPECT_EQ(requestsFor(server, c.path).size(), 1) << c.path;
    }
}

// Documents behind a login and documents a form makes come within the engine's session: its
// cookie, the form's own POST with its fields, the engine's one answer.
TEST_F(KRUIKitWebViewEngineTest, DocumentsBehindALoginOrAFormComeWithinTheSession)
{
    ASSERT_TRUE(load(QStringLiteral("/login")));
    EXPECT_EQ(requestsFor(server, "/login").size(), 1);

    runInPage(QStringLiteral("document.getElementById('statement').click()"));
    ASSERT_TRUE(waitForDocument()) << recorder.calls.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(recorder.document->URL(), server.url(QStringLiteral("/statement.pdf")));
    EXPECT_EQ(fileContents(recorder.documentFile), PrivatePDF);
    const auto statement = requestsFor(server, "/statement.pdf");
    ASSERT_EQ(statement.size(), 1);
    EXPECT_TRUE(statement.first().header("Cookie").contains("session=granted"));

    runInPage(QStringLiteral("document.getElementById('report').submit()"));
    ASSERT_TRUE(waitForDocument()) << recorder.calls.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(recorder.document->URL(), server.url(QStringLiteral("/report")));
    EXPECT_EQ(recorder.document->MIMEType(), "application/pdf");
    EXPECT_EQ(fileContents(recorder.documentFile), "%PDF-1.4\n% report month=march&copies=2\n%%EOF\n");
    const auto report = requestsFor(server, "/report");
    ASSERT_EQ(report.size(), 1);
    EXPECT_EQ(report.first().method, "POST");
    EXPECT_EQ(report.first().body, "month=march&copies=2");
    EXPECT_EQ(report.first().header("Referer"), server.url(QStringLiteral("/login")).toEncoded());
    EXPECT_EQ(requestsFor(server, "/login").size(), 1);
    EXPECT_EQ(view.URL(), server.url(QStringLiteral("/login")));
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
    EXPECT_GT(server.requestCount(), 0);
    for (const HttpRequest &request : server.requests())
        EXPECT_EQ(QString::fromUtf8(request.header("User-Agent")), agent) << request.target.toStdString();
}

// An address typed while the browser's last page is still on its way (the browser stops the view,
// then loads): before the engine has begun that page, while its answer is held by the server, or
// once the page shows but a picture of it is held. Each ends with the typed page finished and the
// view no longer loading.
TEST_F(KRUIKitWebViewEngineTest, AnAddressAskedForWhileThePreviousPageLoadsEndsInAFinish)
{
    server.route("/album.html", [](const HttpRequest &) {
        return engineTestFile(
            "text/html", "<html><head><title>Album</title></head><body><img src='/held.jpg'></body></html>");
    });
    server.holdResponsesTo(
        [](const HttpRequest &request) { return request.path() == "/login" || request.path() == "/held.jpg"; });
    const struct
    {
        const char *label;
        const char *previous;
        bool waitForHeld;
        const char *shownTitle; // the previous page's, once shown
    } cases[] = {
        { "not yet begun", "/login", false, nullptr },
        { "answer held", "/login", true, nullptr },
        { "picture held", "/album.html", true, "Album" },
    };
    for (const auto &c : cases) {
        WebViewCallRecorder told;
        KRUIKitWebView fresh(QRectF(0, 0, 400, 300));
        fresh.setDelegate(&told);
        fresh.setAllowCatchSupportedDocumentTypes(true);
        fresh.loadRequest(server.url(QString::fromLatin1(c.previous)));
        if (c.waitForHeld) {
            ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() > 0; }, 120000)) << c.label;
        }
        if (c.shownTitle) {
            ASSERT_TRUE(testsupport::waitUntil([&] { return fresh.title() == QLatin1String(c.shownTitle); }, 120000))
                << c.label;
        }
        fresh.stopLoading();
        fresh.loadRequest(server.url(QStringLiteral("/page.html")));
        ASSERT_TRUE(testsupport::waitUntil([&] { return told.calls.contains("finish"); }, 120000))
            << c.label << " " << told.calls.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(toldButCancellations(told.calls).last(), "finish") << c.label;
        EXPECT_TRUE(told.calls.filter("fail").isEmpty()) << c.label << " " << told.calls.join(',').toStdString();
        EXPECT_FALSE(fresh.isLoading()) << c.label;
        EXPECT_EQ(fresh.URL(), server.url(QStringLiteral("/page.html"))) << c.label;
        EXPECT_TRUE(testsupport::waitUntil([&] { return fresh.title() == QLatin1String("A page"); })) << c.label;
        fresh.setDelegate(nullptr);
        fresh.setAllowCatchSupportedDocumentTypes(false);
        server.releaseAll();
    }
}
