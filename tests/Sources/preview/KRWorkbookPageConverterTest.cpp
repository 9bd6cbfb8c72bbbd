// The workbook page with its sheets as tabs, and the chosen sheet reaching the preview spool.
#include "Sources/preview/KRPreviewHolderDocumentController.h"
#include "Sources/preview/KRPreviewHolderSpooledDocumentController.h"
#include "Sources/preview/KRWorkbookPageConverter.h"
#include "Sources/preview/KRiPhoneTabSelectionViewController.h"

#include "TestSupport.h"
#include "WebHolderTestSupport.h"
#include "tests/Spoolcraft/PrintService/core/PrintServiceFakes.h"

#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "Spoolcraft/PrintService/core/KRPrinterStateSaver.h"
#include "documents/DocumentInfos/KRDocumentInfoWebView.h"
#include "foundation/KRFile.h"
#include "platform/Device.h"
#include "platform/Scheduler.h"
#include "platform/ui/View.h"
#include "platform/web/OfficeDocumentConverter.h"
#include "platform/web/WebView.h"

#include <QtCore/QStandardPaths>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// What the office suite exports for a workbook of two sheets, cut short.
const char kWorkbookExport[] = R"(<!DOCTYPE html>
<html><head><style type="text/css">td { font-size:x-small }</style></head>
<body>
<hr><p><center><h1>Overview</h1><A HREF="#table0">Apples</A><br><A HREF="#table1">Pears &amp; Plums</A><br></center></p><hr>
<A NAME="table0"><h1>Sheet 1: <em>Apples</em></h1></A>
<table><tr><td>AppleOnlyText</td></tr></table>
<!-- ******** -->
<hr>
<A NAME="table1"><h1>Sheet 2: <em>Pears &amp; Plums</em></h1></A>
<table><tr><td>PearOnlyText</td></tr></table>
<!-- ******** -->
</body></html>
)";

TEST(KRWorkbookPageConverter, TheExportBecomesOneSheetPerTab)
{
    const QString page = KRWorkbookPageConverter::tabbedPage(QString::fromUtf8(kWorkbookExport));
    // An empty string is how tabbedPage reports failure, so nothing after this would mean
    // anything.
    ASSERT_FALSE(page.isEmpty());
    // Two choices, the first chosen, labelled with the sheet names as the export escaped them.
    EXPECT_EQ(page.count(QStringLiteral("type=\"radio\"")), 2);
    EXPECT_TRUE(page.contains(QStringLiteral("id=\"orvio-sheet-0\" checked")));
    // Only the first input may carry the checked attribute, since it decides which sheet is
    // visible when the page opens.
    EXPECT_FALSE(page.contains(QStringLiteral("id=\"orvio-sheet-1\" checked")));
    EXPECT_TRUE(page.contains(QStringLiteral("<label for=\"orvio-sheet-0\">Apples</label>")));
    // The ampersand must stay escaped exactly once; escaping the name again would give "&amp;amp;"
    // and fail here.
    EXPECT_TRUE(page.contains(QStringLiteral("<label for=\"orvio-sheet-1\">Pears &amp; Plums</label>")));
    // Each sheet's table sits in its own block, the overview in none; the export's styles stay.
    const qsizetype first = page.indexOf(QStringLiteral("id=\"orvio-sheet-content-0\""));
    const qsizetype second = page.indexOf(QStringLiteral("id=\"orvio-sheet-content-1\""));
    ASSERT_GT(first, 0);
    ASSERT_GT(second, first);
    // Containment is judged by position in the text: the apples must come after the start of block
    // 0 and before that of block 1, the pears after the start of block 1.
    const qsizetype apples = page.indexOf(QStringLiteral("AppleOnlyText"));
    EXPECT_GT(apples, first);
    EXPECT_LT(apples, second);
    EXPECT_GT(page.indexOf(QStringLiteral("PearOnlyText")), second);
    // The word occurs only in the heading over the export's list of links, so its absence shows
    // that this part was left out.
    EXPECT_FALSE(page.contains(QStringLiteral("Overview")));
    EXPECT_TRUE(page.contains(QStringLiteral("td { font-size:x-small }")));
    // The tabs are not printed, and no script is needed.
    EXPECT_TRUE(page.contains(QStringLiteral("@media print{.orvio-tabs{display:none}")));
    EXPECT_FALSE(page.contains(QStringLiteral("<script"), Qt::CaseInsensitive));

    // HTML that holds no sheet gives no page.
    EXPECT_TRUE(KRWorkbookPageConverter::tabbedPage(QStringLiteral("<html><body><p>x</p></body></html>")).isEmpty());
    EXPECT_TRUE(KRWorkbookPageConverter::tabbedPage(QString()).isEmpty());
}

// A KRWebView over the engine's page, as the application's view is.
class WorkbookEngineWebView : public KRWebView, private platform::WebViewDelegate
{
public:
    // The engine's page keeps its own 800 by 600 viewport, whatever frame the surrounding view is
    // given.
    explicit WorkbookEngineWebView(const QRectF &frame)
        : KRWebView(frame)
        , m_page(std::make_unique<platform::WebView>(QRectF(0, 0, 800, 600)))
    {
        m_page->setDelegate(this);
    }
    // The page is a member and is destroyed after this body has run, so the delegate is cleared
    // first; a late callback would otherwise reach an object already being torn down.
    ~WorkbookEngineWebView() override { m_page->setDelegate(nullptr); }

    // The view keeps ownership, so the pointer is good only as long as the view lives.
    platform::WebView *printableWebView() const override { return m_page.get(); }
    QUrl request() const override { return m_page->request(); }
    void loadRequest(const QUrl &URL) override { m_page->loadRequest(URL); }
    void stopLoading() override { m_page->stopLoading(); }

private:
    std::optional<bool> webViewShouldStartLoadWithRequestNavigationType(
        platform::WebView *, const QUrl &URL, platform::WebViewNavigationType type) override
    {
        // Passes the question on with this view as the sender in place of the engine's page.
        // Without a delegate it returns no value, which is different from refusing the load with
        // false.
        return delegate() ? delegate()->webViewShouldStartLoadWithRequest(this, URL, type) : std::nullopt;
    }
    void webViewDidStartLoad(platform::WebView *) override
    {
        if (delegate())
            delegate()->webViewDidStartLoad(this);
    }
    void webViewDidFinishLoad(platform::WebView *) override
    {
        if (delegate())
            delegate()->webViewDidFinishLoad(this);
    }
    void webViewDidFailLoadWithError(platform::WebView *, const platform::ErrorPtr &error) override
    {
        if (delegate())
            delegate()->webViewDidFailLoadWithError(this, error);
    }

    std::unique_ptr<platform::WebView> m_page;
};

// The office suite takes long on a busy machine.
constexpr int kOfficeSuiteLimitMs = 240000;

// Runs the whole path: the workbook is converted, shown as a tabbed page, switched to its second
// sheet by a click, rendered for a printer and read back as text. It needs the office suite, a web
// engine and pdftotext, and is skipped when one of them is absent.
TEST(KRWorkbookPageConverterEngine, TheChosenSheetAloneReachesThePreviewSpool)
{
    if (!platform::OfficeDocumentConverter::isAvailable())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed: the sheet tabs cannot be made";
    if (!platform::WebView::isAvailable())
        GTEST_SKIP() << "no web engine";
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    // Printer state and printer data are shared by the process, so what earlier tests left there
    // is dropped first.
    KRPrinterStateSaver::defaultPrinterStateSaver().reset();
    GBPrinter::resetData();
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone);
    const QString folder = testsupport::freshFolder(QStringLiteral("workbook-tabs"));

    // The workbook: two sheets, each with a text of its own (tests/platform/web/data/make-sheets-xlsx.py).
    const QString budget = folder + QStringLiteral("/Budget.xlsx");
    // Works on a copy in a fresh folder, so nothing done to the workbook touches the sample in the
    // source tree.
    ASSERT_TRUE(QFile::copy(testsupport::sourcePath(QStringLiteral("tests/platform/web/data/sheets.xlsx")), budget));
    const KRDocumentInfoPtr document = KRDocumentInfo::documentInfoWithFile(KRFile::fileWithPath(budget));
    ASSERT_TRUE(document && document->UTI() && document->UTI()->isMSExcelUTI());

    // The list does not own the views; a QPointer turns null when its view is deleted.
    QList<QPointer<WorkbookEngineWebView>> views;
    // Installed before the controller below exists, so that the web views it asks for are
    // engine-backed ones.
    KRWebView::setMaker([&views](const QRectF &frame) -> KRWebView * {
        auto *view = new WorkbookEngineWebView(frame);
        views << view;
        return view;
    });
    platform::ScopedManualScheduler clock;

    // The sheet choice shows the workbook as a page with a tab per sheet.
    auto tab = std::make_shared<KRiPhoneTabSelectionViewController>(QList<KRDocumentInfoPtr> { document });
    tab->view()->setFrame(QRectF(0, 0, 320, 568));
    // Runs the appearance callbacks as a container would, without needing a window.
    tab->beginAppearanceTransition(true, false);
    tab->endAppearanceTransition();
    const auto holder = tab->previewHolderDocumentController();
    ASSERT_TRUE(holder);
    EXPECT_TRUE(holder->isProgressInstalled());
    // Ends on either outcome, so a failed conversion is reported by the next check at once instead
    // of after the full four minutes.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return (holder->webView() && !holder->webView()->request().isEmpty()) || holder->isErrorViewInstalled(); },
        kOfficeSuiteLimitMs));
    ASSERT_FALSE(holder->isErrorViewInstalled());
    // The engine loads in real time while scheduled work waits for the manual clock, so each poll
    // also moves that clock on. The done button becoming enabled is the sign that the page is
    // ready.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        clock.advance(200ms);
        return tab->doneButton()->isEnabled();
    }));
    ASSERT_FALSE(views.isEmpty());
    // The print side further down is given the document and not the web view, so this link between
    // the two has to be in place for it to reach the page the user clicked in.
    EXPECT_EQ(KRDocumentInfoWebView::webView(*document), holder->webView());

    // The user taps the second tab.
    platform::WebView *page = holder->webView()->printableWebView();
    ASSERT_TRUE(page);
    QString shown;
    bool answered = false;
    // Clicking a label checks its radio input, which switches the sheet without a script in the
    // page. The last expression is what the callback receives; innerText leaves out elements that
    // are not displayed, so the hidden sheet is missing from it although its HTML is still there.
    page->evaluateJavaScript(QStringLiteral("document.querySelector('label[for=orvio-sheet-1]').click();"
                                            "document.body.innerText"),
        [&](const QString &text) {
            shown = text;
            answered = true;
        });
    // The result arrives through a callback. A separate flag marks its arrival, because an empty
    // text would be an answer too.
    ASSERT_TRUE(testsupport::waitUntil([&] { return answered; }));
    EXPECT_TRUE(shown.contains(QStringLiteral("PearOnlyText")));
    EXPECT_FALSE(shown.contains(QStringLiteral("AppleOnlyText")));

    // The preview spool for a Wi-Fi printer renders from that page: the chosen sheet only.
    ScopedStandInPDFHolders pdfHolders;
    auto printInfo = GBPrintInfo::defaultEverydayProfilePrintInfo();
    printInfo->setPrinter(GBPrinter::printerWithPrintService(rasterService(QStringLiteral("SN-SHEETS"), true)));
    auto spooled = std::dynamic_pointer_cast<KRPreviewHolderSpooledDocumentController>(
        KRPreviewHolderController::previewHolderControllerWithDocumentInfos({ document }, printInfo));
    // The factory returns the base type, and the cast gives null for any other kind of holder. The
    // steps below need the one that spools.
    ASSERT_TRUE(spooled);
    spooled->view()->setFrame(QRectF(0, 0, 320, 480));
    spooled->viewWillAppear(false);
    // Rendering has finished once a PDF holder has been made for the output; an error view ends
    // the wait early, and the next check then fails.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        clock.advance(200ms);
        return !pdfHolders.made.isEmpty() || spooled->isErrorViewInstalled();
    }, kOfficeSuiteLimitMs));
    ASSERT_FALSE(pdfHolders.made.isEmpty());
    const KRDocumentInfoPtr output = pdfHolders.made.first()->documentInfo();
    ASSERT_TRUE(output && output->file());
    // The "-" makes pdftotext write to standard output, where the text can be collected without a
    // second file.
    const auto text = testsupport::runProcess(
        QStringLiteral("pdftotext"), { output->file()->path(), QStringLiteral("-") });
    ASSERT_TRUE(text.ok);
    EXPECT_TRUE(text.out.contains("PearOnlyText")) << text.out.toStdString();
    // Both checks are needed: output holding every sheet would pass the first one alone.
    EXPECT_FALSE(text.out.contains("AppleOnlyText")) << text.out.toStdString();

    spooled.reset();
    tab.reset();
    KRWebView::setMaker(nullptr);
}

} // namespace
