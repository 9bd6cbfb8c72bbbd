/*
 * Runs the resource downloader, the style scanner and the style sheet processor, and checks the
 * callbacks they make and the files they leave. Network tests start a local server, schedule
 * addresses and turn the event loop until the delegate hears the finish, then read the folder.
 * Recorders turn callbacks into strings or counters. Holding the server's responses keeps
 * downloads in flight, which is how cancelling and the limit on parallel requests become visible.
 */
#include "documents/SavedPages/KRCSSProcessor.h"
#include "documents/SavedPages/KRHTMLStringExtension.h"
#include "documents/SavedPages/KRWebResourcesDownloader.h"
#include "platform/StandardPaths.h"

#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

using testsupport::HttpRequest;
using testsupport::HttpResponse;
using testsupport::LocalHttpServer;

using testsupport::readFile;

using testsupport::writeFile;

namespace {

// Removes the folder before making it again, because files left by an earlier run would occupy
// numbers and shift the names the tests expect.
QString namedFolder(const QString &name)
{
    const QString folder = platform::StandardPaths::temporaryDirectory() + QLatin1Char('/') + name;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

// Writes each callback as one string, so a single comparison covers order and content. URLs are
// cut to their path and files to their name, which keeps the server's address and the temporary
// folder out of the expected values.
struct WebResourcesDownloaderRecorder : KRWebResourcesDownloaderDelegate
{
    QStringList calls;
    // Overwritten by each load, so it describes the latest resource.
    QVariantMap lastInfo;
    void resourcesDownloaderDidLoadResourceWithURL(
        KRWebResourcesDownloader *, const QUrl &url, const QVariantMap &info, const QString &path) override
    {
        calls << QStringLiteral("load %1 %2").arg(url.path(), QFileInfo(path).fileName());
        lastInfo = info;
    }
    void resourcesDownloaderDidFailLoadResourceWithURL(KRWebResourcesDownloader *, const QUrl &url) override
    {
        calls << QStringLiteral("fail %1").arg(url.isLocalFile() ? QStringLiteral("file") : url.path());
    }
    void resourcesDownloaderDidFinishLoading(KRWebResourcesDownloader *) override { calls << QStringLiteral("finish"); }
};

HttpResponse body(const QByteArray &bytes, const QByteArray &type = "image/png")
{
    return LocalHttpServer::text(200, bytes, type);
}

} // namespace

// Each request is awaited before the next is scheduled, so the numbers follow the list: 0 is
// occupied on disk, 1 and 2 go to the two files both called a.png, 3 to /style and 4 to /odd.
// /style is served as text/css, yet its file has no extension, so the content type does not supply
// one.
TEST(KRWebResourcesDownloaderTest, NamesFilesInArrivalOrderAndSkipsTakenNumbers)
{
    LocalHttpServer server;
    server.route("/x/a.png", [](const HttpRequest &) { return body("first"); });
    server.route("/y/a.png", [](const HttpRequest &) { return body("second"); });
    server.route("/style", [](const HttpRequest &) { return body("p{}", "text/css; charset=ISO-8859-1"); });
    server.route("/odd", [](const HttpRequest &) {
        auto response = body("odd");
        response.headers.append(qMakePair(QByteArray("Content-Disposition"), QByteArray("attachment; filename=\"../../x.p$p\"")));
        return response;
    });
    server.route("/missing.png", [](const HttpRequest &) { return LocalHttpServer::text(404, "no"); });

    const QString folder = namedFolder("downloads");
    // Occupies number 0 before the downloader exists; it has to step over the file and leave its
    // bytes alone.
    ASSERT_TRUE(writeFile(folder + "/index_resource_0.png", "taken"));
    auto downloader = KRWebResourcesDownloader::create(folder, "index", { { "user-agent", "Agent/1" } });
    ASSERT_TRUE(downloader);
    WebResourcesDownloaderRecorder recorder;
    downloader->setDelegate(&recorder);

    for (const char *path : { "/x/a.png", "/y/a.png", "/style", "/odd", "/missing.png" }) {
        // A finish left from the previous address would end the wait at once. Clearing here also
        // means that after the loop the recorder holds just the calls for /missing.png.
        recorder.calls.clear();
        downloader->scheduleRequestWithURL(server.url(path));
        ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.calls.contains("finish"); })) << path;
    }
    // A 404 counts as a failed load, and the finish still follows it.
    EXPECT_EQ(recorder.calls, QStringList({ "fail /missing.png", "finish" }));
    EXPECT_EQ(readFile(folder + "/index_resource_0.png"), "taken");
    EXPECT_EQ(readFile(folder + "/index_resource_1.png"), "first");
    EXPECT_EQ(readFile(folder + "/index_resource_2.png"), "second");
    EXPECT_EQ(readFile(folder + "/index_resource_3"), "p{}");
    // A server's odd name gives neither a folder nor an extension.
    EXPECT_EQ(readFile(folder + "/index_resource_4"), "odd");

    const auto requests = server.requests();
    // One request per address, the failed one included, so a 404 is not tried again.
    ASSERT_EQ(requests.size(), 5);
    for (const auto &request : requests)
        EXPECT_EQ(request.header("user-agent"), "Agent/1");

    // Only the lower-case key is sent.
    auto other = KRWebResourcesDownloader::create(folder, "other", { { "User-Agent", "Capital/1" } });
    WebResourcesDownloaderRecorder quiet;
    other->setDelegate(&quiet);
    other->scheduleRequestWithURL(server.url("/x/a.png"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return quiet.calls.contains("finish"); }));
    EXPECT_NE(server.requests().last().header("user-agent"), "Capital/1");
}

TEST(KRWebResourcesDownloaderTest, GzipBodiesAreDecompressedBeforeTheEnd)
{
    LocalHttpServer server;
    const QByteArray css = "body { background: url(a.png) }";
    const QByteArray compressed = testsupport::gzipped(css);
    server.route("/site.css", [compressed](const HttpRequest &) {
        auto response = body(compressed, "text/css; charset=utf-8");
        response.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
        return response;
    });
    const QString folder = namedFolder("gzip");
    auto downloader = KRWebResourcesDownloader::create(folder, "index", {});
    WebResourcesDownloaderRecorder recorder;
    downloader->setDelegate(&recorder);
    downloader->scheduleRequestWithURL(server.url("/site.css"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.calls.contains("finish"); }));
    EXPECT_EQ(recorder.calls, QStringList({ "load /site.css index_resource_0.css", "finish" }));
    // The header "text/css; charset=utf-8" arrives split in two: the bare type under one key and
    // the charset under another.
    EXPECT_EQ(recorder.lastInfo.value("type").toString(), "text/css");
    EXPECT_EQ(recorder.lastInfo.value("charset").toString(), "utf-8");
    EXPECT_EQ(readFile(folder + "/index_resource_0.css"), css);
    EXPECT_FALSE(QFile::exists(folder + "/index_resource_0.css.gz"));
}

TEST(KRWebResourcesDownloaderTest, LocalFilesOnlyWhenAllowedAndCancelSilences)
{
    const QString folder = namedFolder("local");
    const QString source = namedFolder("source") + "/pic.png";
    ASSERT_TRUE(writeFile(source, "local bytes"));
    // source is an ordinary file, so it can't serve as the destination folder and create gives
    // nothing.
    EXPECT_FALSE(KRWebResourcesDownloader::create(source, "x", {}));

    // Neither deeper nor still exists at this point, and create accepts the path all the same.
    auto downloader = KRWebResourcesDownloader::create(folder + "/deeper/still", "index", {});
    ASSERT_TRUE(downloader);
    WebResourcesDownloaderRecorder recorder;
    downloader->setDelegate(&recorder);
    downloader->scheduleRequestWithURL(QUrl::fromLocalFile(source));
    // The refusal is reported inside the schedule call, which is why no wait comes before this
    // check.
    EXPECT_EQ(recorder.calls, QStringList({ "fail file" }));

    recorder.calls.clear();
    downloader->setAllowsFileURLs(true);
    downloader->scheduleRequestWithURL(QUrl::fromLocalFile(source));
    // A permitted file is also reported before the call returns, while the finish needs the event
    // loop and is awaited below. The number is 0, so the refused request did not use one up.
    EXPECT_EQ(recorder.calls, QStringList({ QStringLiteral("load %1 index_resource_0.png").arg(source) }));
    // The content is plain words, so the type follows from the .png name and not from the bytes.
    EXPECT_EQ(recorder.lastInfo.value("type").toString(), "image/png");
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.calls.contains("finish"); }));

    // Cancelled and released: nothing more is heard.
    LocalHttpServer server;
    // Keeps the answer back, so that cancel meets a download in flight and not one that has
    // already ended.
    server.setHoldResponses(true);
    server.route("/slow.png", [](const HttpRequest &) { return body("slow"); });
    recorder.calls.clear();
    downloader->scheduleRequestWithURL(server.url("/slow.png"));
    // Makes sure the request has reached the server; cancelling earlier could test a request that
    // was not yet sent.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 1; }));
    downloader->cancel();
    downloader.reset();
    // The answer is let go after the downloader is gone, which is the moment a stray callback
    // would show up.
    server.releaseAll();
    // The condition never holds, so the loop turns for the whole limit and gives a late callback
    // the time to appear.
    testsupport::waitUntil([] { return false; }, 200);
    EXPECT_TRUE(recorder.calls.isEmpty());
}

TEST(KRWebResourcesDownloaderTest, AtMostFiveDownloadsAtOnceAskingForGzip)
{
    LocalHttpServer server;
    server.setHoldResponses(true);
    // Answers whatever path is asked for, so the seven addresses need no routes of their own.
    server.setFallback([](const HttpRequest &) { return body("png"); });
    const QString folder = namedFolder("limited");
    auto downloader = KRWebResourcesDownloader::create(folder, "index", {});
    WebResourcesDownloaderRecorder recorder;
    downloader->setDelegate(&recorder);
    for (int i = 0; i < 7; ++i)
        downloader->scheduleRequestWithURL(server.url(QStringLiteral("/r%1.png").arg(i)));
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 5; }));
    // A sixth request would have had the time of these turns to arrive.
    testsupport::waitUntil([&] { return server.requestCount() > 5; }, 300);
    // All seven were scheduled, but two wait inside the downloader until a running one ends.
    EXPECT_EQ(server.requestCount(), 5);
    // One answer frees one place, so one waiting request moves up: 5 + 1 = 6.
    server.releaseOne();
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.requestCount() == 6; }));
    // Holding ends before the release, so the seventh request, which arrives afterwards, is
    // answered straight away and the wait for the finish can end.
    server.setHoldResponses(false);
    server.releaseAll();
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.calls.contains("finish"); }));
    EXPECT_EQ(recorder.calls.filter("load").size(), 7);
    // Compressed bodies are asked for by name, so that they arrive as the server sent them.
    for (const auto &request : server.requests())
        EXPECT_EQ(request.header("Accept-Encoding"), "gzip");
}

TEST(KRWebResourcesDownloaderTest, StyleScannerFindsUrlValues)
{
    const struct
    {
        const char *style;
        // What the ranges must cut out, in order. Quotes and leading blanks are left out, but the
        // blank before the closing bracket stays, hence "img/b.png ". Upper-case names count as
        // well. An import without url(), a data: address and a property such as bg give an empty
        // list.
        QStringList values;
    } cases[] = {
        { "@import url(\"a.css\"); x", { "a.css" } },
        { "@import \"plain.css\"; body { color: red }", {} },
        { "div { background: #fff url( img/b.png ) no-repeat; }", { "img/b.png " } },
        { "div { background-image:url('c.png') }", { "c.png" } },
        { "div { BACKGROUND : URL(d.png) }", { "d.png" } },
        { "p { background: url(data:image/png;base64,AAAA) }", {} },
        { "a{background:url(e.png)} b{background:url(f.png)}", { "e.png", "f.png" } },
        { "bg:url(x)", {} },
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.style);
        QStringList found;
        // The ranges count from the start of the string that was scanned, so mid can cut the
        // values out of it without any shift.
        for (const KRRange &range : KRHTMLStringExtension::referenceURLRangesInStyle(text, KRRange::rangeWithLocation(0, quint64(text.size()))))
            found << text.mid(qsizetype(range.location), qsizetype(range.length));
        EXPECT_EQ(found, c.values) << c.style;
    }
}

namespace {

// Counts outcomes instead of noting them once, so a sheet reported twice would show up as 2.
struct CSSRecorder : KRCSSProcessorDelegate
{
    int finished = 0;
    int failed = 0;
    void CSSProcessorDidFinish(KRCSSProcessor *) override { ++finished; }
    void CSSProcessorDidFailWithError(KRCSSProcessor *, const platform::ErrorPtr &) override { ++failed; }
};

} // namespace

TEST(KRWebResourcesDownloaderTest, StyleSheetReferencesBecomeLocalFiles)
{
    LocalHttpServer server;
    server.route("/css/img/a.png", [](const HttpRequest &) { return body("png"); });
    server.route("/css/sub.css", [](const HttpRequest &) { return body("i{}", "text/css"); });

    const QString folder = namedFolder("sheets");
    const QString sheet = folder + "/site.css";
    // An import, the same picture written in two ways, an address without a route, and embedded
    // data. Relative references are resolved against the sheet's own address: img/a.png in
    // /css/site.css is asked for as /css/img/a.png.
    const QByteArray original = "@import url(sub.css);\n"
                                "div { background: url( img/a.png ) }\n"
                                "p { background-image: url('img/a.png') }\n"
                                "q { background: url(/gone.png) }\n"
                                "r { background: url(data:image/gif;base64,R0lG) }\n";
    ASSERT_TRUE(writeFile(sheet, original));

    KRCSSProcessor processor;
    CSSRecorder recorder;
    processor.setDelegate(&recorder);
    processor.processCSSFile(sheet, server.url("/css/site.css"));
    // The downloads need the event loop, so the processor is still busy when the first call
    // returns.
    EXPECT_TRUE(processor.isProcessing());
    processor.processCSSFile(sheet, server.url("/css/site.css")); // the same again: nothing new
    // Waits for either outcome, so a failure ends the wait and is caught by the next check instead
    // of using up the time limit.
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.finished + recorder.failed > 0; }));
    EXPECT_EQ(recorder.finished, 1);
    EXPECT_FALSE(processor.isProcessing());

    const QByteArray rewritten = readFile(sheet);
    // The picture and the imported sheet load side by side, so either may arrive first and take
    // number 0. The name the picture got is therefore looked up on disk.
    const QString png = QFileInfo(folder + "/CSS_site_resource_0.png").exists() ? "CSS_site_resource_0.png" : "CSS_site_resource_1.png";
    EXPECT_EQ(readFile(folder + "/" + png), "png");
    // The quoted and the unquoted reference both point to the one local file.
    EXPECT_EQ(QString::fromUtf8(rewritten).count(png), 2) << rewritten.toStdString();
    // A download that fails puts /failed in place of its address and does not fail the sheet,
    // which was counted as finished above.
    EXPECT_TRUE(rewritten.contains("url(/failed)"));
    // Embedded data needs no download and stays as written.
    EXPECT_TRUE(rewritten.contains("data:image/gif;base64,R0lG"));
    EXPECT_FALSE(rewritten.contains("sub.css"));
    // Each address is fetched once.
    int pngRequests = 0;
    // Each comparison adds 1 for a request for the picture and 0 for another. Two references in
    // the sheet and two calls to processCSSFile must still give a total of 1.
    for (const auto &request : server.requests())
        pngRequests += request.path() == "/css/img/a.png";
    EXPECT_EQ(pngRequests, 1);

    // Nothing to fetch: finished at once and the file untouched; an unreadable sheet fails.
    const QString bare = folder + "/bare.css";
    ASSERT_TRUE(writeFile(bare, "p { color: red }"));
    processor.processCSSFile(bare, server.url("/css/bare.css"));
    // The count goes from 1 to 2 before the call returns, so no wait is needed here.
    EXPECT_EQ(recorder.finished, 2);
    EXPECT_EQ(readFile(bare), "p { color: red }");
    // No such file was written, and the folder was emptied at the start. The failure is also heard
    // within the call.
    processor.processCSSFile(folder + "/absent.css", server.url("/css/absent.css"));
    EXPECT_EQ(recorder.failed, 1);
}
