#include "platform/web/WebView.h"

#include "platform/Dispatch.h"
#include "platform/StandardPaths.h"
#include "platform/URLConnection.h"

#include "LocalHttpServer.h"
#include "MainQueue.h"
#include "TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QUuid>

#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace platform;

using testsupport::writeFile;

namespace {

struct LoadRecorder : WebViewDelegate
{
    int finished = 0;
    int failed = 0;
    QList<QUrl> asked;
    std::optional<bool> webViewShouldStartLoadWithRequestNavigationType(
        WebView *, const QUrl &URL, WebViewNavigationType) override
    {
        asked.append(URL);
        return std::nullopt;
    }
    void webViewDidFinishLoad(WebView *) override { ++finished; }
    void webViewDidFailLoadWithError(WebView *, const ErrorPtr &) override { ++failed; }
    bool ended() const { return finished + failed > 0; }
};

QByteArray printToPDF(WebView &view, const QSizeF &paper, const QRectF &printable)
{
    QByteArray result;
    bool done = false;
    view.viewPrintFormatter()->printToPDF(paper, printable, 0, 0, [&](const QByteArray &pdf) {
        result = pdf;
        done = true;
    });
    EXPECT_TRUE(testsupport::waitUntil([&] { return done; }, 300000));
    return result;
}

// The page size and the text's words with their boxes, as the PDF reader sees them.
struct PDFFacts
{
    QSizeF pageSize;
    int pages = 0;
    QString text;
    QRectF firstWord;
};

PDFFacts readPDF(const QByteArray &pdf)
{
    PDFFacts facts;
    const QString path = testsupport::freshFolder() + QStringLiteral("/out.pdf");
    EXPECT_TRUE(writeFile(path, pdf));
    const auto info = testsupport::runProcess(QStringLiteral("pdfinfo"), { path });
    const auto size
        = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)")).match(QString::fromUtf8(info.out));
    if (size.hasMatch())
        facts.pageSize = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    facts.pages
        = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(info.out)).captured(1).toInt();
    facts.text
        = QString::fromUtf8(testsupport::runProcess(QStringLiteral("pdftotext"), { path, QStringLiteral("-") }).out);
    const QString boxes = QString::fromUtf8(
        testsupport::runProcess(QStringLiteral("pdftotext"), { QStringLiteral("-bbox"), path, QStringLiteral("-") })
            .out);
    const auto word = QRegularExpression(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">"))
                          .match(boxes);
    if (word.hasMatch())
        facts.firstWord = QRectF(QPointF(word.captured(1).toDouble(), word.captured(2).toDouble()),
            QPointF(word.captured(3).toDouble(), word.captured(4).toDouble()));
    return facts;
}

} // namespace

TEST(WebViewTest, PrintsAtThePaperSizeWithTheContentInsideThePrintableRect)
{
    struct Case
    {
        QSizeF paper;
        QRectF printable;
    };
    const Case cases[] = {
        { QSizeF(595, 842), QRectF(36, 36, 523, 779) }, // A4 portrait
        { QSizeF(842, 595), QRectF(27, 72, 788, 451) }, // A4 landscape
        { QSizeF(288, 432), QRectF(100, 150, 150, 200) }, // a small card with wide margins
    };
    WebView view;
    LoadRecorder recorder;
    view.setDelegate(&recorder);
    view.loadHTMLString(
        QStringLiteral("<html><body style='margin:0'><p style='margin:0'>Orvio</p></body></html>"), QUrl());
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.ended(); }, 300000));
    ASSERT_EQ(recorder.finished, 1);

    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.paper.width()).arg(c.paper.height()).toStdString());
        const PDFFacts facts = readPDF(printToPDF(view, c.paper, c.printable));
        EXPECT_EQ(facts.pages, 1);
        EXPECT_NEAR(facts.pageSize.width(), c.paper.width(), 0.5);
        EXPECT_NEAR(facts.pageSize.height(), c.paper.height(), 0.5);
        EXPECT_TRUE(facts.text.contains(QStringLiteral("Orvio")));
        // The word starts at the printable rect's top left corner.
        EXPECT_NEAR(facts.firstWord.left(), c.printable.left(), 2.0);
        EXPECT_GE(facts.firstWord.top(), c.printable.top() - 1.0);
        EXPECT_LT(facts.firstWord.top(), c.printable.top() + 12.0);
    }
}

TEST(WebViewTest, PrintingAPrintableRectOutsideThePaperGivesNoPDF)
{
    WebView view;
    EXPECT_TRUE(printToPDF(view, QSizeF(595, 842), QRectF(36, 36, 600, 700)).isEmpty());
    EXPECT_TRUE(printToPDF(view, QSizeF(595, 842), QRectF()).isEmpty());
}

TEST(WebViewTest, FailedLoadsAreReported)
{
    const QString folder = testsupport::freshFolder();
    WebView view;
    LoadRecorder recorder;
    view.setDelegate(&recorder);
    view.loadRequest(QUrl::fromLocalFile(folder + QStringLiteral("/missing.html")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.ended(); }, 300000));
    EXPECT_EQ(recorder.failed, 1);

    recorder = LoadRecorder();
    view.loadHTMLString(QString(WebView::maximumInlineContentSize() + 1, QLatin1Char('x')), QUrl());
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.ended(); }, 300000));
    EXPECT_EQ(recorder.failed, 1);
    EXPECT_EQ(recorder.finished, 0);
}

// The engine's reasons as the URL-loading codes the browser tells apart; a server's error page is
// no failure, and the failing address and the engine's text travel with the rest.
TEST(WebViewTest, EngineFailuresBecomeURLLoadingCodes)
{
    const int network = WebView::ConnectionErrorDomain;
    struct Case
    {
        int domain;
        int code;
        qint64 expected;
    };
    const Case cases[] = {
        { network, -3, -999 }, // aborted
        { network, -301, -1002 }, // scheme not allowed
        { network, -302, -1002 }, // unknown scheme
        { network, -106, -1009 }, // offline
        { network, -105, -1003 }, // name not resolved
        { WebView::DnsErrorDomain, -137, -1003 },
        { network, -7, -1001 }, // timed out
        { network, -118, -1001 }, // connection timed out
        { network, -102, -1004 }, // refused
        { network, -104, -1004 }, // failed
        { network, -109, -1004 }, // address unreachable
        { WebView::CertificateErrorDomain, -202, -1200 },
        { network, -201, -1200 }, // certificate date
        { network, -2, -1 }, // anything else
        { WebView::InternalErrorDomain, -300, -1 },
    };
    const QUrl address(QStringLiteral("http://127.0.0.1:1/page.html"));
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "domain " << c.domain << " code " << c.code);
        const ErrorPtr error = WebView::errorForEngineFailure(c.domain, c.code, QStringLiteral("engine text"), address);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), Error::URLDomain);
        EXPECT_EQ(error->code(), c.expected);
        EXPECT_EQ(error->userInfo().value(ErrorFailingURLKey).toUrl(), address);
        EXPECT_EQ(error->localizedDescription(), QStringLiteral("engine text"));
    }
    EXPECT_FALSE(WebView::errorForEngineFailure(WebView::HttpStatusCodeDomain, 404, {}, address));
    EXPECT_FALSE(WebView::errorForEngineFailure(WebView::HttpStatusCodeDomain, 500, {}, address));
}

// A server's error page shows its body: the load finishes, it does not fail; a refused connection
// fails once, after the load's end, with the connection code.
TEST(WebViewTest, AServerErrorPageLoadsAndARefusedConnectionFails)
{
    testsupport::LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.setFallback([](const testsupport::HttpRequest &) {
        return testsupport::LocalHttpServer::text(404, "<html><body>Nothing here</body></html>", "text/html");
    });
    struct FailureRecorder : LoadRecorder
    {
        qint64 code = 0;
        void webViewDidFailLoadWithError(WebView *view, const ErrorPtr &error) override
        {
            LoadRecorder::webViewDidFailLoadWithError(view, error);
            code = error ? error->code() : 0;
        }
    };
    WebView view;
    FailureRecorder recorder;
    view.setDelegate(&recorder);
    view.loadRequest(server.url(QStringLiteral("/missing.html")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.ended(); }, 300000));
    EXPECT_EQ(recorder.finished, 1);
    EXPECT_EQ(recorder.failed, 0);

    // A port nobody listens on: the server's own, once it is gone.
    const QUrl closed = [] {
        testsupport::LocalHttpServer gone;
        return gone.url(QStringLiteral("/page.html"));
    }();
    recorder.finished = 0;
    view.loadRequest(closed);
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.failed > 0; }, 300000));
    EXPECT_EQ(recorder.finished, 0);
    EXPECT_EQ(recorder.failed, 1);
    EXPECT_EQ(recorder.code, -1004);
}

// A mail body or a downloaded page rendered off-screen: it may show its own folder's files, and
// nothing else; it runs no scripts and reaches no server. The same pages in an ordinary view do.
TEST(WebViewTest, AConfinedLocalDocumentLoadsOnlyFromItsOwnFolderAndRunsNoScripts)
{
    testsupport::LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.setFallback(
        [](const testsupport::HttpRequest &) { return testsupport::LocalHttpServer::text(200, "REMOTE"); });

    const QString outside = testsupport::freshFolder();
    ASSERT_TRUE(writeFile(outside + QStringLiteral("/secret.txt"), "SECRETWORD"));
    const QString folder = testsupport::freshFolder();
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/sibling.txt"), "SIBLINGWORD"));
    const QByteArray script = "<script>document.title = 'scripted';</script>";
    // A downloaded file next to one of its own and far from another.
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/doc.html"),
        "<html><head><title>Doc</title></head><body><p>Inside</p><iframe src='sibling.txt'></iframe><iframe src='"
            + QUrl::fromLocalFile(outside + QStringLiteral("/secret.txt")).toEncoded() + "'></iframe>" + script
            + "</body></html>"));
    // A mail body with a tracking image and a remote frame.
    const QString mail = QStringLiteral("<html><head><title>Doc</title></head><body><p>Inside</p><img src='%1'><iframe "
                                        "src='%2'></iframe>%3</body></html>")
                             .arg(server.url(QStringLiteral("/pixel.png")).toString(),
                                 server.url(QStringLiteral("/frame")).toString(), QString::fromUtf8(script));

    for (const bool confined : { true, false }) {
        for (const bool fromFile : { true, false }) {
            SCOPED_TRACE(std::string(confined ? "confined " : "ordinary ") + (fromFile ? "file" : "mail"));
            const int requestsBefore = server.requestCount();
            WebView view;
            LoadRecorder recorder;
            view.setDelegate(&recorder);
            view.setConfinedToDocument(confined);
            if (fromFile)
                view.loadRequest(QUrl::fromLocalFile(folder + QStringLiteral("/doc.html")));
            else
                view.loadHTMLString(mail, QUrl(QStringLiteral("about:blank")));
            ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.ended(); }, 300000));
            ASSERT_EQ(recorder.finished, 1);
            const PDFFacts facts = readPDF(printToPDF(view, QSizeF(595, 842), QRectF(36, 36, 523, 770)));
            EXPECT_TRUE(facts.text.contains(QStringLiteral("Inside")));
            EXPECT_EQ(view.title(), confined ? QStringLiteral("Doc") : QStringLiteral("scripted"));
            if (fromFile) {
                EXPECT_TRUE(facts.text.contains(QStringLiteral("SIBLINGWORD")));
                EXPECT_EQ(facts.text.contains(QStringLiteral("SECRETWORD")), !confined);
            } else if (confined) {
                EXPECT_FALSE(facts.text.contains(QStringLiteral("REMOTE")));
                EXPECT_EQ(server.requestCount(), requestsBefore);
            } else {
                EXPECT_TRUE(testsupport::waitUntil([&] { return server.requestCount() >= requestsBefore + 2; }));
            }
        }
    }
}

// The page itself never takes the confined view elsewhere; a remote document keeps its scripts
// and its own server's resources.
TEST(WebViewTest, AConfinedDocumentNeverNavigatesAway)
{
    testsupport::LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.route("/doc", [](const testsupport::HttpRequest &) {
        return testsupport::LocalHttpServer::text(200,
            "<html><head><title>Doc</title><meta http-equiv='refresh' content='0;url=/away'></head>"
            "<body><img src='/pixel.png'><script>document.title = 'scripted';</script></body></html>",
            "text/html");
    });
    server.setFallback([](const testsupport::HttpRequest &) { return testsupport::LocalHttpServer::text(200, "x"); });

    WebView view;
    LoadRecorder recorder;
    view.setDelegate(&recorder);
    view.setConfinedToDocument(true);
    view.loadRequest(server.url(QStringLiteral("/doc")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.ended(); }, 300000));
    EXPECT_EQ(recorder.finished, 1);
    EXPECT_TRUE(testsupport::waitUntil([&] { return server.requestCount() >= 2; })); // the document and its image
    EXPECT_EQ(view.title(), QStringLiteral("scripted"));

    // The refresh is asked about and refused: the server never hears of it. A request the page
    // makes afterwards marks the point by which an allowed refresh would have reached the server.
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.asked.size() >= 2; }, 300000));
    EXPECT_EQ(recorder.asked.last().path(), QStringLiteral("/away"));
    view.evaluateJavaScript(QStringLiteral("fetch('/probe'); 'sent'"), [](const QString &) {});
    auto seen = [&](const QByteArray &path) {
        const auto requests = server.requests();
        return std::any_of(requests.begin(), requests.end(), [&](const auto &r) { return r.path() == path; });
    };
    ASSERT_TRUE(testsupport::waitUntil([&] { return seen("/probe"); }, 300000));
    EXPECT_FALSE(seen("/away"));
    EXPECT_EQ(view.url().path(), QStringLiteral("/doc"));
}

// Mail and notes: a confined local document that shows pictures from the network; its scripts
// stay off and other local files stay out. The page may go to a file of its own folder, never
// to another local file or to a server.
TEST(WebViewTest, AConfinedViewWithRemoteResourcesLoadsThemButNoOtherLocalFile)
{
    testsupport::LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.setFallback(
        [](const testsupport::HttpRequest &) { return testsupport::LocalHttpServer::text(200, "REMOTE"); });
    const QString outside = testsupport::freshFolder();
    ASSERT_TRUE(writeFile(outside + QStringLiteral("/secret.txt"), "SECRETWORD"));
    const QString folder = testsupport::freshFolder();
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/sibling.txt"), "SIBLINGWORD"));
    ASSERT_TRUE(writeFile(
        folder + QStringLiteral("/next.html"), "<html><head><title>Next</title></head><body>next</body></html>"));
    const QString mail = QStringLiteral("<html><head><title>Doc</title></head><body><p>Inside</p><img src='%1'>"
                                        "<iframe src='sibling.txt'></iframe><iframe src='%2'></iframe>"
                                        "<script>document.title = 'scripted';</script></body></html>")
                             .arg(server.url(QStringLiteral("/pixel.png")).toString(),
                                 QUrl::fromLocalFile(outside + QStringLiteral("/secret.txt")).toString());

    WebView view;
    LoadRecorder recorder;
    view.setDelegate(&recorder);
    view.setConfinedToDocument(true);
    view.setAllowsRemoteResources(true);
    view.loadHTMLString(mail, QUrl::fromLocalFile(folder + QStringLiteral("/index.html")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.ended(); }, 300000));
    ASSERT_EQ(recorder.finished, 1);
    const PDFFacts facts = readPDF(printToPDF(view, QSizeF(595, 842), QRectF(36, 36, 523, 770)));
    EXPECT_TRUE(facts.text.contains(QStringLiteral("Inside")));
    EXPECT_TRUE(facts.text.contains(QStringLiteral("SIBLINGWORD")));
    EXPECT_FALSE(facts.text.contains(QStringLiteral("SECRETWORD")));
    EXPECT_EQ(view.title(), QStringLiteral("Doc"));
    auto seen = [&](const QByteArray &path) {
        const auto requests = server.requests();
        return std::any_of(requests.begin(), requests.end(), [&](const auto &r) { return r.path() == path; });
    };
    EXPECT_TRUE(testsupport::waitUntil([&] { return seen("/pixel.png"); }));

    // Refused: another local file and a server; allowed: a file of the folder. The application's
    // script takes the page there one after the other; the last one marks the end.
    for (const QUrl &target : { QUrl::fromLocalFile(outside + QStringLiteral("/secret.txt")),
             server.url(QStringLiteral("/away")), QUrl::fromLocalFile(folder + QStringLiteral("/next.html")) }) {
        const qsizetype askedBefore = recorder.asked.size();
        view.evaluateJavaScript(QStringLiteral("location.href = '%1'; 'sent'").arg(target.toString()), {});
        ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.asked.size() > askedBefore; }, 300000))
            << target.toString().toStdString();
    }
    EXPECT_TRUE(testsupport::waitUntil([&] { return view.title() == QLatin1String("Next"); }, 300000))
        << view.title().toStdString();
    EXPECT_FALSE(seen("/away"));
}

// Inline content travels as a data address inside the engine; the delegate is asked about its
// base address, so that a data address it hears of is always one a page went to.
TEST(WebViewTest, InlineContentIsAskedAboutByItsBaseAddress)
{
    WebView view;
    LoadRecorder recorder;
    view.setDelegate(&recorder);
    view.loadHTMLString(QStringLiteral("<html><body>inline</body></html>"), QUrl(QStringLiteral("about:blank")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.ended(); }, 300000));
    EXPECT_EQ(recorder.finished, 1);
    ASSERT_FALSE(recorder.asked.isEmpty());
    EXPECT_EQ(recorder.asked.first(), QUrl(QStringLiteral("about:blank")));
    for (const QUrl &asked : recorder.asked)
        EXPECT_NE(asked.scheme(), QStringLiteral("data")) << asked.toString().left(40).toStdString();
}

// A page shown and then saved for the delegate: refused, the page stays shown and the folder made
// for its copy goes; kept, the copy is the page's text, and no second request was made for it.
TEST(WebViewTest, ASavedPageTheDelegateDoesNotKeepLeavesNoFolder)
{
    testsupport::LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.route("/notes.txt", [](const testsupport::HttpRequest &) {
        return testsupport::LocalHttpServer::text(200, "plain notes", "text/plain");
    });
    struct SaveRecorder : LoadRecorder
    {
        bool keep = false;
        int offered = 0;
        int requested = 0;
        std::optional<WebViewDownload> done;
        bool webViewShouldKeepDownload(WebView *, const WebViewDownload &) override
        {
            ++offered;
            return keep;
        }
        void webViewDidRequestDownload(WebView *, const QUrl &, const QString &) override { ++requested; }
        void webViewDidFinishDownload(WebView *, const WebViewDownload &download, const ErrorPtr &) override
        {
            done = download;
        }
    };
    const QDir downloads(QDir(StandardPaths::temporaryDirectory()).filePath(QStringLiteral("Downloads")));
    const auto folders = [&] { return downloads.entryList(QDir::Dirs | QDir::NoDotAndDotDot); };
    const QStringList before = folders();

    WebView view;
    SaveRecorder recorder;
    view.setDelegate(&recorder);
    view.loadRequest(server.url(QStringLiteral("/notes.txt")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.ended(); }, 300000));
    view.downloadShownDocument();
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.offered == 1; }, 300000));
    EXPECT_TRUE(testsupport::waitUntil([&] { return folders() == before; }, 30000));
    // Not a download the page asked for: nothing is reported as content it cannot show.
    EXPECT_EQ(recorder.requested, 0);
    EXPECT_FALSE(recorder.done);

    recorder.keep = true;
    view.downloadShownDocument();
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.done.has_value(); }, 300000));
    QFile saved(recorder.done->path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << recorder.done->path.toStdString();
    EXPECT_TRUE(saved.readAll().contains("plain notes"));
    int pageRequests = 0;
    for (const testsupport::HttpRequest &request : server.requests())
        pageRequests += request.path() == "/notes.txt" ? 1 : 0;
    EXPECT_EQ(pageRequests, 1);
    QDir(QFileInfo(recorder.done->path).absolutePath()).removeRecursively();
}

namespace {

bool libraryLoaded(const char *name)
{
    return testsupport::isLibraryLoaded(name);
}

const char *const WithoutEngineVariable = "ORVIO_TEST_WITHOUT_WEB_ENGINE";

// The view loads a small page of this title to its end, once.
void expectPageLoads(WebView &view, const QString &title)
{
    LoadRecorder recorder;
    view.setDelegate(&recorder);
    view.loadHTMLString(QStringLiteral("<title>%1</title><p>text</p>").arg(title), QUrl());
    const bool ended = testsupport::waitUntil([&] { return recorder.ended(); }, 300000);
    view.setDelegate(nullptr);
    ASSERT_TRUE(ended);
    EXPECT_EQ(recorder.finished, 1);
    EXPECT_EQ(view.title(), title);
}

} // namespace

// Programs start without the engine: the first view loads it, with the engine's module; the
// view's static answers do not.
TEST(WebViewTest, TheEngineLoadsWithTheFirstView)
{
    EXPECT_FALSE(libraryLoaded("libQt6WebEngineCore.so.6"));
    EXPECT_FALSE(libraryLoaded("libplatform_web_engine.so"));
    EXPECT_TRUE(WebView::isAvailable());
    EXPECT_GT(WebView::maximumInlineContentSize(), 0);
    EXPECT_TRUE(WebView::errorForEngineFailure(WebView::ConnectionErrorDomain, -3, {}, {}));
    EXPECT_FALSE(libraryLoaded("libQt6WebEngineCore.so.6"));

    WebView view;
    EXPECT_TRUE(libraryLoaded("libQt6WebEngineCore.so.6"));
    EXPECT_TRUE(libraryLoaded("libplatform_web_engine.so"));
    expectPageLoads(view, QStringLiteral("Loaded"));
}

// The engine's libraries can be mapped ahead on a background thread; a view made afterwards
// starts the engine over them and loads pages as before.
TEST(WebViewTest, TheEngineMappedAheadServesTheFirstView)
{
    WebView::loadEngineInBackground();
    ASSERT_TRUE(testsupport::waitUntil([] { return libraryLoaded("libplatform_web_engine.so"); }, 300000));
    EXPECT_TRUE(libraryLoaded("libQt6WebEngineCore.so.6"));
    WebView view;
    expectPageLoads(view, QStringLiteral("Ahead"));
}

// Started ahead, the engine runs before any view exists, and the first view is served by it.
// Until the application allows it, asking changes nothing: no library is mapped, no engine starts.
TEST(WebViewTest, TheEngineStartsAheadOnceTheApplicationAllowsIt)
{
    WebView::startEngineAhead();
    platform::Dispatch::waitForGlobalQueue();
    ASSERT_TRUE(testsupport::flushMainQueue());
    EXPECT_FALSE(WebView::isEngineStarted());
    EXPECT_FALSE(libraryLoaded("libplatform_web_engine.so"));

    WebView::setStartsEngineAhead(true);
    WebView::startEngineAhead();
    // Never within the call: the start is a turn of the event loop of its own.
    EXPECT_FALSE(WebView::isEngineStarted());
    ASSERT_TRUE(testsupport::waitUntil([] { return WebView::isEngineStarted(); }, 300000));
    WebView view;
    expectPageLoads(view, QStringLiteral("Warm"));
    WebView::setStartsEngineAhead(false);
}

// A view made before the start ahead has run (the user was quicker) starts the engine itself; the
// start ahead then finds it running and leaves the view's page and the user agent as they are.
TEST(WebViewTest, AViewMadeBeforeTheStartAheadRanKeepsTheOneEngine)
{
    WebView::setStartsEngineAhead(true);
    WebView::startEngineAhead();
    WebView view;
    EXPECT_TRUE(WebView::isEngineStarted());
    WebView::setUserAgent(QStringLiteral("AheadTest/1.0"));
    platform::Dispatch::waitForGlobalQueue();
    ASSERT_TRUE(testsupport::flushMainQueue());
    // Asked again: still the one engine.
    WebView::startEngineAhead();
    ASSERT_TRUE(testsupport::flushMainQueue());
    EXPECT_EQ(WebView::defaultUserAgent(), QStringLiteral("AheadTest/1.0"));
    expectPageLoads(view, QStringLiteral("First"));
    WebView::setStartsEngineAhead(false);
}

// The application may end while the engine's libraries are still being mapped for a start ahead:
// the start is dropped, and the program ends cleanly.
TEST(WebViewTest, TheProgramMayEndWhileTheEngineStartsAhead)
{
    if (qEnvironmentVariableIsSet("ORVIO_TEST_END_WHILE_STARTING")) {
        WebView::setStartsEngineAhead(true);
        WebView::startEngineAhead();
        return;
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORVIO_TEST_END_WHILE_STARTING"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_filter=WebViewTest.TheProgramMayEndWhileTheEngineStartsAhead") });
    ASSERT_TRUE(child.waitForFinished(300000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << child.readAllStandardError().toStdString();
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
}

// With the engine's module missing, views are made and every load fails through the delegate with
// the generic code; nothing crashes, and the missing module is logged once. Runs this program
// again with a copy of the view's library alone in a folder that comes first in the search path.
TEST(WebViewTest, WithoutTheEngineModuleLoadsFailAndAreLoggedOnce)
{
    if (qEnvironmentVariableIsSet(WithoutEngineVariable)) {
        EXPECT_FALSE(libraryLoaded("libQt6WebEngineCore.so.6"));
        for (int i = 0; i < 2; ++i) {
            WebView view;
            struct : LoadRecorder
            {
                qint64 code = 0;
                void webViewDidFailLoadWithError(WebView *view, const ErrorPtr &error) override
                {
                    LoadRecorder::webViewDidFailLoadWithError(view, error);
                    code = error ? error->code() : 0;
                }
            } recorder;
            view.setDelegate(&recorder);
            view.loadRequest(QUrl(QStringLiteral("http://127.0.0.1:1/")));
            ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.ended(); }));
            EXPECT_EQ(recorder.failed, 1);
            EXPECT_EQ(recorder.code, -1);
            recorder = {};
            view.loadHTMLString(QStringLiteral("<p>text</p>"), QUrl());
            ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.ended(); }));
            EXPECT_EQ(recorder.failed, 1);
            EXPECT_TRUE(printToPDF(view, QSizeF(595, 842), QRectF(36, 36, 500, 700)).isEmpty());
            bool evaluated = false;
            view.evaluateJavaScript(QStringLiteral("'x'"), [&](const QString &result) {
                EXPECT_TRUE(result.isEmpty());
                evaluated = true;
            });
            EXPECT_TRUE(testsupport::waitUntil([&] { return evaluated; }));
            EXPECT_EQ(view.createVisibleView(nullptr), nullptr);
            EXPECT_TRUE(view.title().isEmpty());
        }
        EXPECT_TRUE(WebView::defaultUserAgent().isEmpty());
        EXPECT_FALSE(libraryLoaded("libQt6WebEngineCore.so.6"));
        return;
    }
    Dl_info info {};
    ASSERT_NE(::dladdr(reinterpret_cast<void *>(&WebView::isAvailable), &info), 0);
    const QString library = QString::fromLocal8Bit(info.dli_fname);
    const QString folder = testsupport::freshFolder();
    ASSERT_TRUE(QFile::copy(library, QDir(folder).filePath(QFileInfo(library).fileName())));
    ASSERT_FALSE(QFile::exists(QDir(folder).filePath(QStringLiteral("libplatform_web_engine.so"))));

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(WithoutEngineVariable), QStringLiteral("1"));
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"), folder);
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    const QString self = QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--gtest_filter=WebViewTest.") + self });
    ASSERT_TRUE(child.waitForFinished(300000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    SCOPED_TRACE(output.toStdString());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test")));
    EXPECT_EQ(output.count(QStringLiteral("The web engine cannot be loaded")), 1);
}
