// The spooled holder with the real spool generator and the web engine's page.
#include "Sources/preview/KRPreviewHolderPDFController.h"
#include "Sources/preview/KRPreviewHolderSpooledDocumentController.h"
#include "Sources/preview/KRScrollPDFSubviewController.h"

#include "LocalHttpServer.h"
#include "PreviewHolderTestSupport.h"
#include "TestSupport.h"
#include "WebHolderTestSupport.h"
#include "tests/Spoolcraft/PrintService/core/PrintServiceFakes.h"

#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "Spoolcraft/PrintService/core/KRPrinterStateSaver.h"
#include "documents/Spooling/KRDocumentSpoolGenerator.h"
#include "foundation/KRFile.h"
#include "platform/Device.h"
#include "platform/Scheduler.h"
#include "platform/ui/View.h"
#include "platform/web/OfficeDocumentConverter.h"
#include "platform/web/WebView.h"

#include <QtCore/QBuffer>
#include <QtCore/QScopeGuard>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

#include <poppler-qt6.h>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// A KRWebView over the engine's page, as the application's view is.
class EngineBackedPreviewWebView : public KRWebView, private platform::WebViewDelegate
{
public:
    // The page has a size of its own, 320 by 480, whatever frame the holder passes. Its callbacks
    // arrive here and are passed on with this view as the sender.
    explicit EngineBackedPreviewWebView(const QRectF &frame)
        : KRWebView(frame)
        , m_page(std::make_unique<platform::WebView>(QRectF(0, 0, 320, 480)))
    {
        m_page->setDelegate(this);
    }
    // The destructor body runs before m_page is destroyed. Detaching first means that a page
    // stopping its work on the way out can't call back into a half-destroyed view.
    ~EngineBackedPreviewWebView() override { m_page->setDelegate(nullptr); }

    // Lends the page out; m_page keeps ownership, so the pointer is valid no longer than this
    // view.
    platform::WebView *printableWebView() const override { return m_page.get(); }
    QUrl request() const override { return m_page->request(); }
    void stopLoading() override { m_page->stopLoading(); }
    bool isLoading() const override { return m_page->isLoading(); }

    // Tests poll these two counters to learn that the engine is done, since loading runs in real
    // time and not on the manual clock.
    int finishes = 0;
    int failures = 0;

private:
    // The holder's answer is passed through unchanged; without a delegate there is no answer,
    // which is different from a refusal.
    std::optional<bool> webViewShouldStartLoadWithRequestNavigationType(
        platform::WebView *, const QUrl &URL, platform::WebViewNavigationType type) override
    {
        return delegate() ? delegate()->webViewShouldStartLoadWithRequest(this, URL, type) : std::nullopt;
    }
    void webViewDidStartLoad(platform::WebView *) override
    {
        if (delegate())
            delegate()->webViewDidStartLoad(this);
    }
    void webViewDidFinishLoad(platform::WebView *) override
    {
        ++finishes;
        if (delegate())
            delegate()->webViewDidFinishLoad(this);
    }
    void webViewDidFailLoadWithError(platform::WebView *, const platform::ErrorPtr &error) override
    {
        // Counted before forwarding, because the holder takes the web view away on failure and no
        // member should be touched after that call.
        ++failures;
        if (delegate())
            delegate()->webViewDidFailLoadWithError(this, error);
    }

    std::unique_ptr<platform::WebView> m_page;
};

class SpooledDocumentEngineTestBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KRPrinterStateSaver::defaultPrinterStateSaver().reset();
        GBPrinter::resetData();
        platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone);
        folder = testsupport::freshFolder(QStringLiteral("spooled-engine"));
        // The maker captures this fixture, so TearDown has to remove it before the fixture is
        // gone. It also records the views, since the tests have no other way to reach the one a
        // holder creates.
        KRWebView::setMaker([this](const QRectF &frame) -> KRWebView * {
            auto *view = new EngineBackedPreviewWebView(frame);
            views << view;
            return view;
        });
    }
    void TearDown() override { KRWebView::setMaker(nullptr); }

    // The success of writing is checked with EXPECT, because the ASSERT macros return without a
    // value and so can't be used in a function that returns one.
    KRDocumentInfoPtr fileDocument(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder + QLatin1Char('/') + name;
        EXPECT_TRUE(testsupport::writeFile(path, bytes));
        return KRDocumentInfo::documentInfoWithFile(KRFile::fileWithPath(path));
    }
    // Shown on the printer given (none: the document is its own spool), rendering started.
    std::shared_ptr<KRPreviewHolderSpooledDocumentController> shownHolder(
        const KRDocumentInfoPtr &document, const GBPrinter::Ptr &printer = nullptr)
    {
        auto printInfo = GBPrintInfo::defaultEverydayProfilePrintInfo();
        printInfo->setPrinter(printer);
        // Goes through the public factory, so the holder gets its own real generator. The cast
        // gives null if the factory picks another kind of holder for the document.
        auto holder = std::dynamic_pointer_cast<KRPreviewHolderSpooledDocumentController>(
            KRPreviewHolderController::previewHolderControllerWithDocumentInfos({ document }, printInfo));
        EXPECT_TRUE(holder);
        // Callers check for null with ASSERT_TRUE, which ends the test before the holder is used.
        if (!holder)
            return nullptr;
        holder->view()->setFrame(QRectF(0, 0, 320, 480));
        holder->viewWillAppear(false);
        // Passes the 100 ms delay before local rendering. Work that needs the main thread waits a
        // further second, which the caller has to advance.
        clock.advance(100ms);
        return holder;
    }
    static QByteArray twoPagePDF()
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.drawText(100, 100, QStringLiteral("one"));
        writer.newPage();
        painter.drawText(100, 100, QStringLiteral("two"));
        // The painter must be ended before the bytes are returned, since the writer completes the
        // PDF at that point.
        painter.end();
        return bytes;
    }
    // The script's result arrives through a callback, so the function waits for it and then
    // returns it. The text stays empty if the page has no body or no answer comes in time.
    static QString pageText(EngineBackedPreviewWebView *view)
    {
        QString text;
        bool answered = false;
        view->stringByEvaluatingJavaScriptFromString(
            QStringLiteral("document.body ? document.body.innerText : ''"), [&](const QString &result) {
                text = result;
                answered = true;
            });
        testsupport::waitUntil([&] { return answered; });
        return text;
    }

    // Two clocks are at work: the holder's delays follow this one and move only with advance,
    // while engine and rendering work in real time and are awaited with waitUntil.
    platform::ScopedManualScheduler clock;
    // A QPointer turns null when its view is deleted, so waiting code checks the entry as well as
    // the list before reading a counter.
    QList<QPointer<EngineBackedPreviewWebView>> views;
    QString folder;
};

// PDF spools go to a stand-in of the PDF holder.
class KRPreviewHolderSpooledDocumentEngineTest : public SpooledDocumentEngineTestBase
{
protected:
    ScopedStandInPDFHolders pdfHolders;
};

// PDF spools go to the real PDF holder.
class KRPreviewHolderSpooledDocumentPagesTest : public SpooledDocumentEngineTestBase
{
};

} // namespace

TEST_F(KRPreviewHolderSpooledDocumentEngineTest, ATextFileShowsInTheConfinedPage)
{
    if (!platform::WebView::isAvailable())
        GTEST_SKIP() << "no web engine";
    auto holder = shownHolder(fileDocument(QStringLiteral("notes.txt"), "First line of the notes\n"));
    ASSERT_TRUE(holder);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !views.isEmpty() && views.last() && views.last()->finishes > 0; }));
    EngineBackedPreviewWebView *view = views.last();
    EXPECT_TRUE(view->printableWebView()->isConfinedToDocument());
    EXPECT_EQ(view->failures, 0);
    // The engine has finished, but the holder's one-second settling time is on the manual clock
    // and hasn't passed yet, so the overlay is still up until the advance below.
    EXPECT_TRUE(holder->isProgressInstalled());
    clock.advance(1s);
    EXPECT_FALSE(holder->isProgressInstalled());
    EXPECT_FALSE(holder->isErrorViewInstalled());
    EXPECT_TRUE(pageText(view).contains(QStringLiteral("First line of the notes")));
}

TEST_F(KRPreviewHolderSpooledDocumentEngineTest, PDFSpoolsGoToThePDFHolder)
{
    // A PDF is its own spool.
    auto pdf = fileDocument(QStringLiteral("pages.pdf"), twoPagePDF());
    auto holder = shownHolder(pdf);
    ASSERT_TRUE(holder);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !pdfHolders.made.isEmpty(); }));
    // With no printer set, the very same document object reaches the PDF holder; nothing is
    // converted, and the count of 2 comes from the file written by twoPagePDF.
    EXPECT_EQ(pdfHolders.made.first()->documentInfo(), pdf);
    EXPECT_EQ(holder->printInfo()->documentPageCount(), 2u);
    EXPECT_TRUE(views.isEmpty());

    // For a network printer text is rendered into a PDF spool.
    pdfHolders.made.clear();
    const auto printer = GBPrinter::printerWithPrintService(rasterService("SN-TEXT", true));
    auto text = shownHolder(fileDocument(QStringLiteral("letter.txt"), "Dear reader\n"), printer);
    ASSERT_TRUE(text);
    // Waiting for the error view as well lets a failed rendering end the wait early; the ASSERT
    // after it then tells the two outcomes apart.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !pdfHolders.made.isEmpty() || text->isErrorViewInstalled(); }));
    ASSERT_FALSE(pdfHolders.made.isEmpty());
    const KRDocumentInfoPtr output = pdfHolders.made.first()->documentInfo();
    ASSERT_TRUE(output && output->file());
    EXPECT_TRUE(output->isPDFUTI());
    // The output file has to exist for as long as the preview shows it, and the holder is still
    // alive here.
    EXPECT_TRUE(QFile::exists(output->file()->path()));
    EXPECT_GE(text->printInfo()->documentPageCount(), 1u);
}

// Uses the real PDF holder to check the chain to its end: the rendered file opens, the page counts
// agree, and the text can be read back from the visible page.
TEST_F(KRPreviewHolderSpooledDocumentPagesTest, ATextSpoolForANetworkPrinterShowsAsPDFPages)
{
    const auto printer = GBPrinter::printerWithPrintService(rasterService("SN-PAGES", true));
    auto holder = shownHolder(fileDocument(QStringLiteral("letter.txt"), "Dear reader\n"), printer);
    ASSERT_TRUE(holder);
    ASSERT_TRUE(testsupport::waitUntil([&] { return holder->isPDFViewInstalled() || holder->isErrorViewInstalled(); }));
    const auto pages = std::dynamic_pointer_cast<KRPreviewHolderPDFController>(holder->PDFHolderController());
    ASSERT_TRUE(pages);
    EXPECT_TRUE(views.isEmpty());
    ASSERT_GE(pages->numberOfPDFPages(), 1u);
    // The spool's count, the PDF holder's count and the navigator's total must agree, or paging
    // would run past or stop short of the real pages.
    EXPECT_EQ(holder->printInfo()->documentPageCount(), pages->numberOfPDFPages());
    EXPECT_EQ(pages->pageNavigator()->totalPagesCount(), pages->numberOfPDFPages());
    // Layout is run by hand so that the visible page is in place before it is asked for.
    pages->scrollView()->layoutSubviews();
    const auto sheet = std::dynamic_pointer_cast<KRScrollPDFSubviewController>(
        pages->scrollView()->currentVisiblePageViewController());
    ASSERT_TRUE(sheet && sheet->PDFPage());
    // With a null rectangle Poppler returns the text of the whole page.
    EXPECT_TRUE(sheet->PDFPage()->text(QRectF()).contains(QStringLiteral("Dear reader")));
}

TEST_F(KRPreviewHolderSpooledDocumentEngineTest, AnOfficeDocumentIsRenderedByTheOfficeSuite)
{
    if (!platform::OfficeDocumentConverter::isAvailable())
        GTEST_SKIP() << "no office suite installed";
    const auto printer = GBPrinter::printerWithPrintService(rasterService("SN-OFFICE", true));
    auto holder = shownHolder(
        fileDocument(QStringLiteral("memo.rtf"), "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0 Memo text\\par}"),
        printer);
    ASSERT_TRUE(holder);
    // The suite's rendering takes the main thread: it starts a second after the overlay.
    clock.advance(1s);
    // Starting an office suite takes far longer than the other renderings, hence the larger limit.
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return !pdfHolders.made.isEmpty() || holder->isErrorViewInstalled(); }, 120000));
    ASSERT_FALSE(pdfHolders.made.isEmpty());
    const KRDocumentInfoPtr output = pdfHolders.made.first()->documentInfo();
    ASSERT_TRUE(output && output->file());
    EXPECT_TRUE(QFile::exists(output->file()->path()));
    EXPECT_EQ(holder->printInfo()->documentPageCount(), 1u);
}

// With no printer a word-processing document is its own spool, which the web engine cannot show:
// the preview shows its progress while the office suite renders the pages, and "no preview" only
// when that rendering fails.
TEST_F(KRPreviewHolderSpooledDocumentEngineTest, AnOfficeSpoolTheEngineCannotShowWaitsForTheOfficeSuite)
{
    if (!platform::OfficeDocumentConverter::isAvailable())
        GTEST_SKIP() << "no office suite installed";
    QFile report(testsupport::sourcePath(QStringLiteral("tests/platform/web/data/report.docx")));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QByteArray word = report.readAll();
    // The failing suite: a program that ends at once with an error and writes nothing.
    const auto restore = qScopeGuard([] { platform::OfficeDocumentConverter::setProgram(QString()); });
    for (const bool suiteFails : { false, true }) {
        SCOPED_TRACE(suiteFails ? "failing suite" : "office suite");
        platform::OfficeDocumentConverter::setProgram(suiteFails ? QStringLiteral("/bin/false") : QString());
        pdfHolders.made.clear();
        auto holder = shownHolder(fileDocument(QStringLiteral("report.docx"), word));
        ASSERT_TRUE(holder);
        // The engine gives up on the file at once; the suite takes longer.
        ASSERT_TRUE(testsupport::waitUntil([&] { return holder->isProgressInstalled() || !pdfHolders.made.isEmpty(); }, 60000));
        EXPECT_FALSE(holder->isErrorViewInstalled());
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return !pdfHolders.made.isEmpty() || holder->isErrorViewInstalled(); }, 120000));
        EXPECT_FALSE(holder->isProgressInstalled());
        // One flag decides both checks: with the failing suite there is an error view and no PDF
        // holder, with the working suite the reverse.
        EXPECT_EQ(holder->isErrorViewInstalled(), suiteFails);
        EXPECT_EQ(pdfHolders.made.isEmpty(), suiteFails);
        if (!suiteFails) {
            EXPECT_GE(holder->printInfo()->documentPageCount(), 1u);
        }
    }
}

// Loads the same HTML twice, first in an unconfined page and then in the preview. The first load
// shows that the picture would be requested; without it, a silent server in the second would prove
// nothing.
TEST_F(KRPreviewHolderSpooledDocumentEngineTest, APreviewedPageRequestsNothingFromTheNetwork)
{
    if (!platform::WebView::isAvailable())
        GTEST_SKIP() << "no web engine";
    testsupport::LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    // The response has no image data. What counts is whether a request arrives, not whether a
    // picture is drawn.
    server.route("/pixel.png", [](const testsupport::HttpRequest &) {
        testsupport::HttpResponse response;
        response.headers = { { "Content-Type", "image/png" } };
        return response;
    });
    const QByteArray html
        = "<html><body><p>Local page</p><img src=\"" + server.url("/pixel.png").toEncoded() + "\"></body></html>";

    // The page as such does ask for its picture...
    {
        platform::WebView open;
        open.loadHTMLString(QString::fromUtf8(html), QUrl(QStringLiteral("about:blank")));
        ASSERT_TRUE(testsupport::waitUntil([&] { return !server.requests().isEmpty(); }));
    }
    // Taken after the open page has been destroyed, so it can't add requests later. The preview is
    // compared with this number and not with zero.
    const int asked = int(server.requests().size());

    // ...but not when previewed.
    auto holder = shownHolder(fileDocument(QStringLiteral("page.html"), html));
    ASSERT_TRUE(holder);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return !views.isEmpty() && views.last() && (views.last()->finishes + views.last()->failures) > 0; }));
    EngineBackedPreviewWebView *view = views.last();
    EXPECT_EQ(view->failures, 0);
    // Shows that the page was really displayed, so the unchanged request count below isn't the
    // result of a page that never loaded.
    EXPECT_TRUE(pageText(view).contains(QStringLiteral("Local page")));
    EXPECT_EQ(server.requests().size(), asked);
}
