/*
 * Runs KRHTMLDOMBuilder over scripted pages and checks the folder it leaves on disk. ScriptedPage
 * plays the browser: the iterator asks its scripts through the evaluator, takes the queued answers
 * as the page's content and passes them to the builder, which fetches the resources and writes
 * index.html. Result is the delegate, and the tests turn the event loop until it says finished.
 * The page and the Result are declared before the builder because it reaches both through pointers
 * for as long as it lives.
 */
#include "documents/SavedPages/KRHTMLDOMBuilder.h"

#include "platform/StandardPaths.h"

#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMap>

#include <gtest/gtest.h>

using testsupport::HttpRequest;
using testsupport::LocalHttpServer;

using testsupport::readFile;

namespace {

// Answers the walk's scripts from a table, one answer per call, then empty answers.
struct ScriptedPage
{
    QMap<QString, QStringList> answers;
    QStringList evaluated;

    KRHTMLDOMIterator::Evaluator evaluator()
    {
        return [this](const QString &script, std::function<void(const QString &)> done) {
            evaluated << script.left(200);
            // An unknown script gets a new, empty queue here and so a null answer. takeFirst has
            // run before done is entered, so a script evaluated from inside done already finds the
            // next answer in front.
            QStringList &queue = answers[script];
            done(queue.isEmpty() ? QString() : queue.takeFirst());
        };
    }
    // Answers are appended, not replaced, so a second call queues a second document behind the
    // first. A frame is scripted this way: the page's walk uses up the first title, address and
    // elements, and the frame's walk gets the next ones.
    void walk(const QString &title, const QString &URL, const QString &base, const QString &head,
        const QStringList &styles, const QStringList &elements)
    {
        answers["gGBWebPageIterator.documentTitle();"] << title;
        answers["gGBWebPageIterator.documentType();"] << "html";
        answers["gGBWebPageIterator.documentURL();"] << URL;
        answers["gGBWebPageIterator.documentBaseURL();"] << base;
        answers["gGBWebPageIterator.documentHead();"] << head;
        answers["gGBWebPageIterator.beginStylesIteration();"] << (styles.isEmpty() ? "endStylesIteration" : "beginStylesIteration");
        if (!styles.isEmpty())
            answers["gGBWebPageIterator.nextPortionOfStyleRules(20)"] << styles.join("<GBOutputDiv>");
        answers["gGBWebPageIterator.beginElementsIteration();"] << "beginOfElementsIteration";
        answers["gGBWebPageIterator.nextPortionOfElements(30)"] << elements.join("<GBOutputDiv>");
    }
};

// finished is set last, so path and error are already filled in when a waiting test sees it.
struct Result : KRHTMLDOMBuilderDelegate
{
    QString path;
    platform::ErrorPtr error;
    bool finished = false;
    int walksEnded = 0;
    void DOMBuilderDidFinishDocument(KRHTMLDOMBuilder *, const QString &p, const platform::ErrorPtr &e) override
    {
        path = p;
        error = e;
        finished = true;
    }
    void DOMBuilderDidFinishDOMProcessing(KRHTMLDOMBuilder *, const platform::ErrorPtr &) override { ++walksEnded; }
};

} // namespace

TEST(KRHTMLDOMBuilderTest, WritesThePageWithLocalReferencesAndSafeText)
{
    LocalHttpServer server;
    server.route("/dir/a.png", [](const HttpRequest &) { return LocalHttpServer::text(200, "PNG-A", "image/png"); });
    // b.png is relative to the sheet, so it has to be asked for as /b.png. Resolving it against
    // the page's base would give /dir/b.png, which has no route here.
    server.route("/other.css", [](const HttpRequest &) {
        return LocalHttpServer::text(200, "div { background: url(b.png) }", "text/css");
    });
    server.route("/b.png", [](const HttpRequest &) { return LocalHttpServer::text(200, "PNG-B", "image/png"); });
    const QString base = server.url("/dir/").toString();

    ScriptedPage page;
    page.answers["window.gGBWebPageIterator ? 'yes' : 'no'"] << "yes";
    // The fields of beginStyleSheet are media, address and whether the rules can be read. The
    // first sheet has readable rules, which are written into the page; the second has an address
    // and says no, so it is saved as a linked file. endStylesIteration also closes that second
    // sheet, which is still open.
    page.walk(" Two\nLines ", server.url("/dir/page.html").toString(), base,
        QStringLiteral("<meta charset=\"utf-8\">\n<base href=\"%1\">").arg(base),
        {
            "beginStyleSheet:<GBDiv><GBDiv><GBDiv>yes",
            "beginStyleSheetRule:<GBDiv>p { background-image: url('a.png') }",
            "endStyleSheet",
            "beginStyleSheet:<GBDiv>screen<GBDiv>" + server.url("/other.css").toString() + "<GBDiv>no",
            "endStylesIteration",
        },
        {
            "beginContainerElement:<GBDiv>BODY<GBDiv>background<GBEquals>a.png<GBDiv>",
            "singleElement:<GBDiv>IMG<GBDiv>src<GBEquals>a.png<GBAttribute>alt<GBEquals>say &quot;hi&quot;",
            "singleElement:<GBDiv>IMG<GBDiv>src<GBEquals>DATA:image/png;base64,AAAA",
            "singleElement:<GBDiv>IMG<GBDiv>src<GBEquals>x&quot; onerror=&quot;alert(1)",
            "singleElement:<GBDiv>IMG<GBDiv>src<GBEquals>file:///etc/hostname",
            "singleElement:<GBDiv>#text<GBDiv><GBDiv><GBDiv>&amp;lt;b&amp;gt; &lt;i&gt;",
            "singleElement:<GBDiv>IFRAME<GBDiv>id<GBEquals>f\"/../x",
            "singleElement:<GBDiv>IFRAME<GBDiv>src<GBEquals>http://127.0.0.1:1/nowhere",
            "endContainerElement:<GBDiv>BODY",
            "endOfElementsIteration",
        });
    // The script must carry the frame's id as a string literal with its quote escaped. The answer
    // true makes the frame the current document, so the walk queued next is read as the frame's
    // content.
    page.answers["gGBWebPageIterator.setCurrentDocument(\"f\\\"/../x\");"] << "true";
    page.walk("", base + "frame.html", base, "", {},
        { "beginContainerElement:<GBDiv>BODY<GBDiv><GBDiv>", "singleElement:<GBDiv>#text<GBDiv><GBDiv><GBDiv>in frame",
            "endContainerElement:<GBDiv>BODY", "endOfElementsIteration" });

    Result result;
    KRHTMLDOMBuilder builder(std::make_unique<KRHTMLDOMIterator>(page.evaluator()), {});
    builder.setDelegate(&result);
    builder.startDOMBuilding();
    ASSERT_TRUE(testsupport::waitUntil([&] { return result.finished; }));
    ASSERT_FALSE(result.error);
    EXPECT_EQ(result.walksEnded, 1);

    const auto info = builder.HTMLInfo();
    const QString folder = builder.documentFolderPath();
    EXPECT_TRUE(QFileInfo(folder).fileName().startsWith("Two_Lines-")) << folder.toStdString();
    EXPECT_EQ(info->title(), " Two\nLines ");
    EXPECT_EQ(result.path, folder + "/index.html");
    const QString html = QString::fromUtf8(readFile(result.path));

    // a.png is fetched once for its three references; the local file is never taken in.
    int fetched = 0;
    for (const auto &request : server.requests())
        fetched += request.path() == "/dir/a.png";
    EXPECT_EQ(fetched, 1);
    // Resources are numbered as their downloads come in: each is found by its address.
    const auto resourceFrom = [&](const QString &path) {
        for (const auto &resource : info->resourceMap()->resourcesInfo())
            if (resource->URL() == server.url(path))
                return resource;
        return std::shared_ptr<KRResourceInfo>();
    };
    const auto a = resourceFrom("/dir/a.png");
    ASSERT_TRUE(a) << html.toStdString();
    EXPECT_EQ(info->resourceMap()->resourceForLocalPath(a->localPath()), a);
    EXPECT_TRUE(a->localPath().startsWith("resources/index_resource_")) << a->localPath().toStdString();
    EXPECT_EQ(a->type(), "image/png");
    EXPECT_EQ(readFile(folder + "/" + a->localPath()), "PNG-A");
    for (const auto &resource : info->resourceMap()->resourcesInfo()) {
        EXPECT_NE(resource->URL().scheme(), "file");
        // Every recorded range points exactly at the local path in the saved text.
        for (const KRRange &range : resource->ranges())
            EXPECT_EQ(html.mid(qsizetype(range.location), qsizetype(range.length)), resource->localPath());
    }
    EXPECT_EQ(a->ranges().size(), 3);

    const QString aPath = a->localPath();
    // Quotes arrive as a named entity and are written as a numeric one, so the one inside src
    // cannot end the attribute and begin an onerror. The DATA: address, in capitals, stays as it
    // is. In the frame's file name the five characters between f and x each become an underscore,
    // which keeps the file inside resources.
    for (const QString &expected : QStringList {
             "<body background=\"" + aPath + "\">",
             "<img src=\"" + aPath + "\" alt=\"say &#x22;hi&#x22;\">",
             "p { background-image: url('" + aPath + "') }",
             "<img src=\"DATA:image/png;base64,AAAA\">",
             "<img src=\"x&#x22; onerror=&#x22;alert(1)\">",
             "<img src=\"file:///etc/hostname\">",
             "&amp;lt;b&amp;gt; &lt;i&gt;",
             "<iframe id=\"f&#x22;/../x\" src=\"resources/Frame_f_____x_1.html\"></iframe>",
             "<iframe src=\"http://127.0.0.1:1/nowhere\"></iframe>",
         })
        EXPECT_TRUE(html.contains(expected)) << expected.toStdString() << "\n" << html.toStdString();
    // A base element kept from the head would make the browser resolve the relative local paths
    // against the web address again.
    EXPECT_FALSE(html.contains("<base", Qt::CaseInsensitive));
    EXPECT_FALSE(html.contains("</img>"));

    // The linked sheet is saved and rewritten to name its own image beside it.
    const auto sheet = resourceFrom("/other.css");
    ASSERT_TRUE(sheet) << html.toStdString();
    EXPECT_TRUE(html.contains("<link rel=\"stylesheet\" type=\"text/css\" href=\"" + sheet->localPath() + "\">"));
    // A sheet's images are named after the sheet: one saved as index_resource_1.css would give
    // CSS_index_resource_1_resource_0.png. The rewritten url has no resources/ in front, since
    // browsers resolve it against the sheet's own folder.
    const QString inner = "CSS_" + QFileInfo(sheet->localPath()).completeBaseName() + "_resource_0.png";
    EXPECT_EQ(readFile(folder + "/" + sheet->localPath()), "div { background: url(" + inner.toUtf8() + ") }");
    EXPECT_EQ(readFile(folder + "/resources/" + inner), "PNG-B");

    EXPECT_TRUE(readFile(folder + "/resources/Frame_f_____x_1.html").contains("in frame"));
}

TEST(KRHTMLDOMBuilderTest, FolderNames)
{
    const QDateTime time(QDate(2026, 3, 4), QTime(5, 6, 7));
    // Outer blanks go, the slash is dropped because it would split the name into two folders, and
    // the inner CR LF pair gives a single underscore.
    EXPECT_EQ(KRHTMLDOMBuilder::folderNameForTitle("  a/b\r\nc \n", time), "ab_c-2026-03-04--05:06:07");
    EXPECT_EQ(KRHTMLDOMBuilder::folderNameForTitle(QString(), time), "Untitled-2026-03-04--05:06:07");
    EXPECT_EQ(KRHTMLDOMBuilder::folderNameForTitle("", time), "-2026-03-04--05:06:07");
    // A title past the file-name limit is shortened, whole characters only, and the date kept.
    const QString longName = KRHTMLDOMBuilder::folderNameForTitle(QString(300, QChar(0x00e9)), time);
    // The limit is held against UTF-8 bytes: 300 characters of two bytes each make 600, before the
    // 21 bytes of the date part.
    EXPECT_LE(longName.toUtf8().size(), KRHTMLDOMBuilder::MaximumFolderNameLength);
    EXPECT_TRUE(longName.endsWith("-2026-03-04--05:06:07"));
    EXPECT_TRUE(longName.startsWith(QChar(0x00e9)));
}

TEST(KRHTMLDOMBuilderTest, LocalPagesMayTakeLocalFiles)
{
    const QString folder = platform::StandardPaths::temporaryDirectory() + "/local-page";
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    {
        QFile file(folder + "/pic.png");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("LOCAL");
    }
    // The closing slash makes pic.png resolve inside the folder; without it the last part of the
    // path would be replaced.
    const QString base = QUrl::fromLocalFile(folder + "/").toString();
    ScriptedPage page;
    page.answers["window.gGBWebPageIterator ? 'yes' : 'no'"] << "yes";
    page.walk("Local", base + "page.html", base, "", {},
        { "beginContainerElement:<GBDiv>BODY<GBDiv><GBDiv>", "singleElement:<GBDiv>IMG<GBDiv>src<GBEquals>pic.png",
            "endContainerElement:<GBDiv>BODY", "endOfElementsIteration" });
    Result result;
    KRHTMLDOMBuilder builder(std::make_unique<KRHTMLDOMIterator>(page.evaluator()), {});
    builder.setDelegate(&result);
    builder.startDOMBuilding();
    ASSERT_TRUE(testsupport::waitUntil([&] { return result.finished; }));
    const QString html = QString::fromUtf8(readFile(result.path));
    // With a single resource the number can only be 0, so the name can be written out here.
    EXPECT_TRUE(html.contains("<img src=\"resources/index_resource_0.png\">")) << html.toStdString();
    EXPECT_EQ(readFile(builder.documentFolderPath() + "/resources/index_resource_0.png"), "LOCAL");
}

TEST(KRHTMLDOMBuilderTest, APageFolderThatCannotBeMadeIsReported)
{
    // A file where the folder of saved pages should be.
    const QString parent = platform::StandardPaths::temporaryDirectory() + "/"
        + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QDir().mkpath(parent);
    const QString blocker = parent + "/SavedHTML";
    // A real folder of that name may remain from other tests, and a file cannot be created in its
    // place until it is gone.
    QDir(blocker).removeRecursively();
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ScriptedPage page;
    page.answers["window.gGBWebPageIterator ? 'yes' : 'no'"] << "yes";
    page.walk("Blocked", "http://127.0.0.1:1/", "http://127.0.0.1:1/", "", {},
        { "beginContainerElement:<GBDiv>BODY<GBDiv><GBDiv>", "singleElement:<GBDiv>IMG<GBDiv>src<GBEquals>a.png",
            "endContainerElement:<GBDiv>BODY", "endOfElementsIteration" });
    Result result;
    KRHTMLDOMBuilder builder(std::make_unique<KRHTMLDOMIterator>(page.evaluator()), {});
    builder.setDelegate(&result);
    builder.startDOMBuilding();
    const bool finished = testsupport::waitUntil([&] { return result.finished; });
    // Removed before the asserts: a failing ASSERT_TRUE leaves the test at once, and the file left
    // behind would block later saves too.
    QFile::remove(blocker);
    ASSERT_TRUE(finished);
    EXPECT_TRUE(result.error);
    EXPECT_TRUE(result.path.isEmpty());
    EXPECT_EQ(builder.processingError(), result.error);
}
