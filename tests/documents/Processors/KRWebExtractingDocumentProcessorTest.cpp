/*
 * Checks that a page loaded in a web view can be captured into a folder that works without the
 * network, and that the result feeds the MAFF, MHTML and single-file writers. Two short tests
 * cover which inputs the rule accepts and the wait before a builder is made. The long one serves a
 * page from two local servers, takes a picture, runs the processor, stops the servers and compares
 * a reload of the copy with that picture. The captured KRHTMLInfo and its resource map link the
 * stages: the capture fills them, and the writers work from them.
 */
#include "documents/Processors/KRWebExtractingDocumentProcessor.h"

#include "../Archives/SavedPageFixture.h"
#include "ProcessorTestSupport.h"

#include "documents/Processors/KRBase64EncodingProcessor.h"
#include "documents/Processors/KRMAFFDocumentProcessor.h"
#include "documents/Processors/KRMHTMLDocumentProcessor.h"
#include "documents/SavedPages/KRHTMLInfo.h"
#include "foundation/StringExtension.h"
#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "platform/StandardPaths.h"
#include "platform/web/WebView.h"

#include "LocalHttpServer.h"
#include "TestSupport.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImage>

#include <gtest/gtest.h>

using testsupport::HttpRequest;
using testsupport::HttpResponse;
using testsupport::LocalHttpServer;

using testsupport::readFile;

namespace {

// Processors are constructed with a pointer to this object, so it is a function static: built on
// first use and alive for the rest of the run.
const KRDocumentProcessorClassOf<KRWebExtractingDocumentProcessor> &processorClass()
{
    static const KRDocumentProcessorClassOf<KRWebExtractingDocumentProcessor> theClass;
    return theClass;
}

QString freshFolder()
{
    // The UUID gives each call a folder of its own, so the page.pdf of one snapshot cannot replace
    // that of another.
    const QString path = platform::StandardPaths::temporaryDirectory() + QStringLiteral("/extract-") + MPExtension::generateUUID();
    QDir().mkpath(path);
    return path;
}

QByteArray png(QRgb colour, int size = 40)
{
    return savedpage::pngBytes(colour, size, size);
}

QByteArray pythonWebExtractingDocumentProcessor(const QString &script, const QStringList &arguments)
{
    // With -c the first extra argument becomes sys.argv[1], which is where the scripts below look
    // for the file. A script that raises an exception fails the check on the next line.
    const auto result = testsupport::runProcess(QStringLiteral("python3"), QStringList { QStringLiteral("-c"), script } + arguments);
    EXPECT_TRUE(result.ok) << result.err.toStdString();
    return result.out;
}

struct Loading : platform::WebViewDelegate
{
    int finished = 0;
    int failed = 0;
    void webViewDidFinishLoad(platform::WebView *) override { ++finished; }
    void webViewDidFailLoadWithError(platform::WebView *, const platform::ErrorPtr &) override { ++failed; }
};

bool load(platform::WebView &view, const QUrl &URL)
{
    Loading loading;
    view.setDelegate(&loading);
    view.loadRequest(URL);
    // Either outcome ends the wait, so a failed load is answered at once and not after the full
    // minute.
    const bool ended = testsupport::waitUntil([&] { return loading.finished + loading.failed > 0; }, 60000);
    // loading is a local variable, so the view must let go of it before the function returns.
    view.setDelegate(nullptr);
    return ended && loading.finished > 0;
}

// The first page of the view's content, one pixel per point.
QImage snapshot(platform::WebView &view)
{
    QByteArray pdf;
    bool done = false;
    // The PDF arrives through a callback, so the function waits on done before it touches the
    // bytes.
    view.viewPrintFormatter()->printToPDF(QSizeF(612, 792), QRectF(0, 0, 612, 792), 1, 1, [&](const QByteArray &data) {
        pdf = data;
        done = true;
    });
    EXPECT_TRUE(testsupport::waitUntil([&] { return done; }, 60000));
    const QString folder = freshFolder();
    QFile file(folder + "/page.pdf");
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    file.close();
    return processortests::renderFirstPage(folder + "/page.pdf", folder);
}

// Share of pixels that differ by more than a little.
double difference(const QImage &a, const QImage &b)
{
    // Pictures that cannot be compared count as entirely different, so a failed render cannot pass
    // a check for a small difference.
    if (a.size() != b.size() || a.isNull())
        return 1;
    qint64 different = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (!processortests::near(a.pixelColor(x, y), b.pixelColor(x, y), 48))
                ++different;
        }
    }
    // The conversion to double comes before the multiplication, so neither the pixel count nor the
    // quotient is worked out in integers.
    return double(different) / (double(a.width()) * a.height());
}

// A scripted builder in place of the web view's, counting how often one is made.
class CountingProcessor : public KRWebExtractingDocumentProcessor
{
public:
    using KRWebExtractingDocumentProcessor::KRWebExtractingDocumentProcessor;
    int made = 0;

protected:
    // The null answer stands for a view that cannot be walked, which the processor has to turn
    // into an error. The counter shows whether and when the processor got as far as asking.
    std::unique_ptr<KRHTMLDOMBuilder> makeDOMBuilder() override
    {
        ++made;
        return nullptr;
    }
};

} // namespace

TEST(KRWebExtractingDocumentProcessorTest, AnnouncesASavedPageOnlyForWebViews)
{
    if (!platform::WebView::isAvailable())
        GTEST_SKIP() << "no web engine";
    platform::WebView view;
    auto input = std::make_shared<KRWebViewInfo>();
    input->setWebView(&view);
    input->setID("page-1");
    // Read back from the output below, so the flag has to travel from the input to the announced
    // document. The flag for embedded images stays true regardless.
    input->setCanBeConvertedToMHTML(false);
    const auto output = KRWebExtractingDocumentProcessor::outputDocumentWithInputDocument(input, KRProcessorsContext());
    // The cast of a null pointer is null again, so the one assertion covers both a missing output
    // and one of the wrong type.
    const auto *saved = dynamic_cast<KRHTMLInfo *>(output.get());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->ID(), "page-1");
    EXPECT_FALSE(saved->canBeConvertedToMHTML());
    EXPECT_TRUE(saved->canBeConvertedToHTMLWithEmbeddedImages());
    EXPECT_FALSE(KRWebExtractingDocumentProcessor::outputDocumentWithInputDocument(
        processortests::wanted("text/html"), KRProcessorsContext()));
    // A view of another kind cannot run the walk.
    QObject other;
    input->setWebView(&other);
    EXPECT_FALSE(KRWebExtractingDocumentProcessor::outputDocumentWithInputDocument(input, KRProcessorsContext()));
}

TEST(KRWebExtractingDocumentProcessorTest, CancelDuringTheWaitMakesNoBuilderAndAViewlessInputFails)
{
    // Time now moves only through advance, which lets the test check the delay to the millisecond
    // without sleeping. The scheduler is in place before either processor starts its wait.
    platform::ScopedManualScheduler scheduler;
    // Any object will do as the view, because CountingProcessor replaces the step that would use
    // it.
    QObject notAWebView;
    auto input = std::make_shared<KRWebViewInfo>();
    input->setWebView(&notAWebView);
    const auto context = std::make_shared<KRProcessorsContext>();

    // Constructed directly, since makeProcessor would return the plain processor without the
    // counter.
    auto cancelled = std::make_shared<CountingProcessor>(&processorClass(), input, context);
    processortests::Listener run;
    cancelled->setDelegate(&run);
    cancelled->startDocumentProcessing();
    EXPECT_EQ(cancelled->state(), platform::localizedString("cRetrievingEllipsis"));
    cancelled->cancelDocumentProcessing();
    // One second is twice the delay measured below, so a timer that survived the cancelling would
    // have made a builder by now.
    scheduler.advance(std::chrono::seconds(1));
    EXPECT_EQ(cancelled->made, 0);
    EXPECT_TRUE(cancelled->state().isEmpty());

    auto viewless = std::make_shared<CountingProcessor>(&processorClass(), input, context);
    processortests::Listener second;
    viewless->setDelegate(&second);
    viewless->startDocumentProcessing();
    // Nothing may happen after 499 milliseconds, and the next one must bring the builder, which
    // pins the delay to exactly 500.
    scheduler.advance(std::chrono::milliseconds(499));
    EXPECT_EQ(viewless->made, 0);
    scheduler.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(viewless->made, 1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return second.finished; }));
    EXPECT_TRUE(second.error);
}

TEST(KRWebExtractingDocumentProcessorTest, CapturedSiteRendersOfflineAndFeedsTheArchiveWriters)
{
    if (!platform::WebView::isAvailable())
        GTEST_SKIP() << "no web engine";
    // Each image has a colour of its own, so its bytes identify it later: grey must turn up among
    // the saved files of the other server, and blue behind gz.png.
    const QByteArray red = png(qRgb(220, 20, 20));
    const QByteArray blue = png(qRgb(20, 20, 220));
    const QByteArray green = png(qRgb(20, 160, 20), 8);
    const QByteArray yellow = png(qRgb(230, 210, 20), 8);
    const QByteArray grey = png(qRgb(90, 90, 90), 8);

    // A second server has its own port, which makes it another origin to the web engine. Both
    // servers are held by pointer so that the test can stop them midway.
    auto other = std::make_unique<LocalHttpServer>();
    other->route("/cross.css", [](const HttpRequest &) {
        // cross.png is relative to the stylesheet's own address, so it has to be fetched from this
        // server and not from the page's base.
        return LocalHttpServer::text(200, ".cross { background-image: url(cross.png); height: 30px }", "text/css");
    });
    other->route("/cross.png", [grey](const HttpRequest &) { return LocalHttpServer::text(200, grey, "image/png"); });
    // A frame of another origin: the walk cannot enter it, so it is loaded and walked on its own.
    other->route("/away.html", [](const HttpRequest &) {
        return LocalHttpServer::text(200,
            "<html><body style=\"margin:0\"><img src=\"cross.png\" width=\"30\" height=\"30\"></body></html>", "text/html");
    });

    auto server = std::make_unique<LocalHttpServer>();
    // The page itself is served as /page.html while its base element names /site/. Relative
    // addresses therefore work only if the base is respected: red.png means /site/red.png, and
    // there is no route for /red.png.
    const QString site = server->url("/site/").toString();
    // Brings together the ways in which a page reaches its resources: linked, imported and inline
    // styles, images, and frames of the same and of another origin. The escaped characters in the
    // paragraph test how text is written back.
    const QByteArray page = QStringLiteral(
        "<!DOCTYPE html>\n<html><head><title>Fixture page</title>\n"
        "<base href=\"%1\">\n"
        "<link rel=\"stylesheet\" href=\"linked.css\">\n"
        "<link rel=\"stylesheet\" href=\"%2\">\n"
        "<style>@import url(\"imported.css\");\n"
        "body { margin: 0; font: 16px sans-serif }\n"
        ".inline { background-image: url(\"inline.png\"); height: 30px }</style>\n"
        "</head><body>\n"
        "<div class=\"inline\"></div><div class=\"linked\"></div><div class=\"cross\"></div>\n"
        "<p class=\"imported\">a &lt;b&gt; &amp; c</p>\n"
        "<img src=\"red.png\" width=\"40\" height=\"40\"><img src=\"gz.png\" width=\"40\" height=\"40\">\n"
        "<iframe id=\"framed\" src=\"frame.html\" width=\"120\" height=\"80\" style=\"border: 0\"></iframe>\n"
        "<iframe src=\"frame.html\" width=\"1\" height=\"1\" style=\"border: 0\"></iframe>\n"
        "<iframe id=\"away\" src=\"%3\" width=\"60\" height=\"40\" style=\"border: 0\"></iframe>\n"
        "</body></html>\n")
                                 .arg(site, other->url("/cross.css").toString(), other->url("/away.html").toString())
                                 .toUtf8();
    server->route("/page.html", [page](const HttpRequest &) { return LocalHttpServer::text(200, page, "text/html; charset=utf-8"); });
    server->route("/site/linked.css", [](const HttpRequest &) {
        // The image address counts from the stylesheet, so it leads to /site/img/linked.png, which
        // is the route set up below.
        return LocalHttpServer::text(200, ".linked { background-image: url(img/linked.png); height: 30px }", "text/css");
    });
    server->route("/site/imported.css", [](const HttpRequest &) {
        return LocalHttpServer::text(200, ".imported { color: rgb(0, 128, 0) }", "text/css");
    });
    server->route("/site/inline.png", [green](const HttpRequest &) { return LocalHttpServer::text(200, green, "image/png"); });
    server->route("/site/img/linked.png", [yellow](const HttpRequest &) { return LocalHttpServer::text(200, yellow, "image/png"); });
    server->route("/site/red.png", [red](const HttpRequest &) { return LocalHttpServer::text(200, red, "image/png"); });
    // The body is sent compressed under Content-Encoding gzip, so a capture that stored the
    // transferred bytes would not match blue later on.
    const QByteArray compressed = testsupport::gzipped(blue);
    server->route("/site/gz.png", [compressed](const HttpRequest &) {
        HttpResponse response = LocalHttpServer::text(200, compressed, "image/png");
        response.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
        return response;
    });
    // Same origin as the page, so the walk can enter this frame. Its red.png is the file that the
    // page also shows, yet the frame keeps its own copy, as the checks on Frame_framed_1 show.
    server->route("/site/frame.html", [](const HttpRequest &) {
        return LocalHttpServer::text(200,
            "<html><body style=\"margin:0\"><img src=\"red.png\" width=\"30\" height=\"30\"></body></html>", "text/html");
    });

    platform::WebView view(QRectF(0, 0, 612, 792));
    ASSERT_TRUE(load(view, server->url("/page.html")));
    // The reference picture, which has to be taken while both servers still answer.
    const QImage online = snapshot(view);
    ASSERT_FALSE(online.isNull());
    // Looks for the blue image in the top 300 rows. A step of 2 cannot miss a square of 40 pixels.
    // Without this check two blank pictures would later pass as equal.
    bool blueShown = false;
    for (int x = 0; x < online.width() && !blueShown; x += 2) {
        for (int y = 0; y < std::min(online.height(), 300) && !blueShown; y += 2)
            blueShown = processortests::near(online.pixelColor(x, y), QColor(20, 20, 220));
    }
    ASSERT_TRUE(blueShown) << "the page did not render";

    auto input = std::make_shared<KRWebViewInfo>();
    input->setWebView(&view);
    input->setID("web-1");
    const auto context = std::make_shared<KRProcessorsContext>();
    auto processor = processorClass().makeProcessor(input, context);
    processortests::Listener run;
    ASSERT_TRUE(processortests::runToEnd(processor, run));
    // The message reads run.error, but gtest evaluates it only when the assertion fails, and then
    // there is an error to read.
    ASSERT_FALSE(run.error) << run.error->localizedDescription().toStdString();
    const auto info = std::dynamic_pointer_cast<KRHTMLInfo>(processor->outputDocumentInfo());
    ASSERT_TRUE(info && info->file());
    EXPECT_EQ(info->ID(), "web-1");
    EXPECT_EQ(info->title(), "Fixture page");
    // The recorded address is the base, not /page.html, because relative links on the page count
    // from the base.
    EXPECT_EQ(info->originalURL().toString(), site);
    const QString folder = info->file()->path();
    EXPECT_TRUE(folder.contains("/SavedHTML/Fixture page-")) << folder.toStdString();
    const QString html = QString::fromUtf8(readFile(info->rootFilePath()));

    // The network goes away; the copy must stand on its own.
    server.reset();
    other.reset();

    EXPECT_FALSE(html.contains("<base", Qt::CaseInsensitive)) << html.toStdString();
    // The view holds this text unescaped, so it must be escaped again on writing; a bare <b> would
    // become an element on reload.
    EXPECT_TRUE(html.contains("a &lt;b&gt; &amp; c")) << html.toStdString();
    EXPECT_TRUE(html.contains("src=\"resources/Frame_framed_1.html\"")) << html.toStdString();
    // The frame's file lies in resources itself, so it names its image without the folder, unlike
    // the main page.
    EXPECT_TRUE(readFile(folder + "/resources/Frame_framed_1.html").contains("src=\"Frame_framed_1_resource_0.png\""));
    EXPECT_TRUE(html.contains("src=\"resources/Frame_away_1.html\"")) << html.toStdString();
    // Comparing the bytes shows that the frame of the other origin was really loaded and its image
    // stored, not just its address rewritten.
    EXPECT_EQ(readFile(folder + "/resources/Frame_away_1_resource_0.png"), grey);
    QStringList types;
    for (const auto &resource : info->resourceMap()->resourcesInfo()) {
        types << resource->type();
        EXPECT_TRUE(QFile::exists(folder + "/" + resource->localPath())) << resource->localPath().toStdString();
        EXPECT_FALSE(resource->ranges().isEmpty()) << resource->localPath().toStdString();
        // Each range marks a place where the local path stands in the page. Positions count
        // characters of the decoded string, not UTF-8 bytes, so they must be applied to html and
        // not to the raw file.
        for (const KRRange &range : resource->ranges())
            EXPECT_EQ(html.mid(qsizetype(range.location), qsizetype(range.length)), resource->localPath());
        if (resource->URL().path().endsWith("/gz.png")) {
            EXPECT_EQ(readFile(folder + "/" + resource->localPath()), blue);
        }
    }
    // Images that belong to the frames or to the stylesheet of the other origin are not in this
    // map; they are looked up as files in the resources folder.
    EXPECT_EQ(types.count("image/png"), 4) << types.join(' ').toStdString(); // inline, linked, red, gz
    // linked.css is not counted as a resource of its own, although its image is among the four
    // above.
    EXPECT_EQ(types.count("text/css"), 2) << types.join(' ').toStdString();  // imported, cross
    // At least one stylesheet link has to remain in the copy. The image used by the other origin's
    // sheet is stored under a name beginning with CSS_, and as the rest of that name is left open,
    // the loop finds it by its content.
    const auto cross = html.indexOf("<link rel=\"stylesheet\"");
    ASSERT_GE(cross, 0);
    bool crossImageSaved = false;
    for (const QString &name : QDir(folder + "/resources").entryList({ "CSS_*" }))
        crossImageSaved = crossImageSaved || readFile(folder + "/resources/" + name) == grey;
    EXPECT_TRUE(crossImageSaved);

    // The same size as the first view, because the width decides how the page is laid out and the
    // two pictures are compared pixel by pixel.
    platform::WebView offline(QRectF(0, 0, 612, 792));
    ASSERT_TRUE(load(offline, QUrl::fromLocalFile(info->rootFilePath())));
    const QImage saved = snapshot(offline);
    // At one pixel per point a page has 612 times 792, or 484,704 pixels, so at most 4,847 of them
    // may differ clearly.
    EXPECT_LT(difference(online, saved), 0.01);

    // The archive writers on the captured page.
    const auto maff = KRMAFFDocumentProcessor::processorClass()->makeProcessor(info, context);
    processortests::Listener maffRun;
    ASSERT_TRUE(processortests::runToEnd(maff, maffRun));
    ASSERT_FALSE(maffRun.error);
    const QString archive = maff->outputDocumentInfo()->file()->path();
    // With -t unzip reads every entry and checks its checksum, which a listing of names would not
    // do.
    EXPECT_TRUE(testsupport::runProcess("unzip", { "-t", archive }).ok);
    const QString names = QString::fromUtf8(pythonWebExtractingDocumentProcessor(
        "import sys, zipfile\nfor n in zipfile.ZipFile(sys.argv[1]).namelist(): print(n)\n", { archive }));
    // An archive without an index.rdf inside a folder makes the [0] raise an exception, so its
    // absence is reported as a failed script.
    const QByteArray rdf = pythonWebExtractingDocumentProcessor("import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\n"
                                  "sys.stdout.buffer.write(z.read([n for n in z.namelist() if n.endswith('/index.rdf')][0]))\n",
        { archive });
    const QString rdfPath = freshFolder() + "/index.rdf";
    {
        // The inner block closes the file, and so writes it out, before xmllint opens it. With
        // --noout that tool prints nothing but errors, and without a schema it checks only that
        // the XML is well formed.
        QFile file(rdfPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(rdf);
    }
    EXPECT_TRUE(testsupport::runProcess("xmllint", { "--noout", rdfPath }).ok) << rdf.toStdString();

    const auto mhtml = KRMHTMLDocumentProcessor::processorClass()->makeProcessor(info, context);
    processortests::Listener mhtmlRun;
    ASSERT_TRUE(processortests::runToEnd(mhtml, mhtmlRun));
    ASSERT_FALSE(mhtmlRun.error);
    // Python's email module reads the archive as a multipart message. Each part prints its
    // location on a line of its own, and a part without one prints None.
    const QString locations = QString::fromUtf8(pythonWebExtractingDocumentProcessor("import sys, email\n"
                                                       "m = email.message_from_binary_file(open(sys.argv[1], 'rb'))\n"
                                                       "for p in m.get_payload(): print(p.get('Content-Location'))\n",
        { mhtml->outputDocumentInfo()->file()->path() }));
    // Both archives must keep the local paths of the capture. In the MAFF file the path is the
    // tail of an entry below some folder, so a partial match is enough; in the MHTML file it must
    // be a whole line.
    for (const auto &resource : info->resourceMap()->resourcesInfo()) {
        EXPECT_TRUE(names.contains("/" + resource->localPath())) << resource->localPath().toStdString();
        EXPECT_TRUE(locations.split('\n').contains(resource->localPath())) << resource->localPath().toStdString();
    }

    // Written to a folder of its own, away from the captured resources, so an image can show only
    // if its data is inside the file.
    const QString single = freshFolder() + "/single.html";
    auto embedding = std::make_shared<KRBase64EncodingOperation>(info, single);
    // The file is read right after this call, so the operation must have finished its work by the
    // time start returns.
    embedding->start();
    const QString singleText = QString::fromUtf8(readFile(single));
    // One data address for each of the four PNG entries in the resource map, so no image is left
    // out and none is embedded twice.
    EXPECT_EQ(singleText.count("data:image/png;base64,"), 4) << singleText.left(2000).toStdString();
    platform::WebView embedded(QRectF(0, 0, 612, 792));
    ASSERT_TRUE(load(embedded, QUrl::fromLocalFile(single)));
    const QImage embeddedImage = snapshot(embedded);
    ASSERT_FALSE(embeddedImage.isNull());
    // The red image shows without its folder.
    bool redShown = false;
    // The same scan as for the blue image: every second pixel of the top 300 rows, which is fine
    // enough for a square of 40.
    for (int x = 0; x < embeddedImage.width() && !redShown; x += 2) {
        for (int y = 0; y < std::min(embeddedImage.height(), 300) && !redShown; y += 2)
            redShown = processortests::near(embeddedImage.pixelColor(x, y), QColor(220, 20, 20));
    }
    EXPECT_TRUE(redShown);
}
