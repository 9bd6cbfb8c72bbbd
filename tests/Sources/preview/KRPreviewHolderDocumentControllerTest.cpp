/*
 * Tests the holder that shows a document in a web view, with a scripted view and a manually
 * advanced clock in place of real loading and real time. shownHolder builds a holder and lets it
 * appear, which creates the view and starts the load. A test then plays a start, finish or failure
 * on the latest view and reads the outcome from the holder and from the calls recorded by the
 * host. Delayed steps run only when the clock is advanced, so the exact moment a load counts as
 * done can be checked.
 */
#include "Sources/preview/KRPreviewHolderDocumentController.h"

#include "PreviewHolderTestSupport.h"
#include "RecordingAnalytics.h"
#include "TestSupport.h"
#include "WebHolderTestSupport.h"

#include "KRSuggestionViewController.h"
#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "Spoolcraft/PrintService/core/KRPrinterStateSaver.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "platform/URLConnection.h"
#include "platform/ui/View.h"
#include "platform/web/OfficeDocumentConverter.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class KRPreviewHolderDocumentControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Workbooks load into the scripted view as they are: no office suite makes their page here.
        platform::OfficeDocumentConverter::setProgram(QStringLiteral("/nonexistent/office-suite"));
        KRGATracker::setBackend(analytics);
        KRPrinterStateSaver::defaultPrinterStateSaver().reset();
        GBPrinter::resetData();
        folder = testsupport::freshFolder(QStringLiteral("document-holder"));
        // The holder needs a real path to load from, but the content is never read as a workbook,
        // so any bytes will do.
        testsupport::writeFile(folder + QStringLiteral("/sheet.xls"), QByteArray("cells"));
        sheet = standInDocument(QStringLiteral("application/vnd.ms-excel"));
        sheet->fileReference = KRFile::fileWithPath(folder + QStringLiteral("/sheet.xls"));
        // Expected again as the document page count of the print info once the holder is shown.
        sheet->pages = 3;
    }
    void TearDown() override
    {
        KRGATracker::setBackend(nullptr);
        platform::OfficeDocumentConverter::setProgram(QString());
    }

    std::shared_ptr<KRPreviewHolderDocumentController> shownHolder(const KRDocumentInfoPtr &document)
    {
        auto holder = std::make_shared<KRPreviewHolderDocumentController>(KRDocumentInfoList { document }, nullptr);
        // Delegate and frame come before viewWillAppear, because appearing starts the load and may
        // report a failure to the host at once.
        holder->setDelegate(&host);
        holder->view()->setFrame(QRectF(0, 0, 320, 400));
        holder->viewWillAppear(false);
        return holder;
    }
    static platform::ErrorPtr failureAt(const QUrl &URL)
    {
        QVariantMap info;
        // The address in the error is how the holder can tell a failure of the document itself
        // from one of a resource it refers to.
        info.insert(platform::ErrorFailingURLKey, URL);
        return std::make_shared<platform::Error>(platform::Error::URLDomain, -1100, info);
    }
    static QString headerOf(const KRPreviewHolderControllerBase &holder)
    {
        // Empty when no error view is installed, so a missing view fails the comparison with a
        // header instead of crashing.
        return holder.errorStatusController() ? holder.errorStatusController()->header() : QString();
    }

    // Declared first and so destroyed last, after the views and the host. Holders are locals of
    // the tests and are gone before any of these members.
    platform::ScopedManualScheduler clock;
    std::shared_ptr<testsupport::RecordingAnalytics> analytics = std::make_shared<testsupport::RecordingAnalytics>();
    ScopedScriptedWebViews webViews;
    RecordingPreviewHolderDelegate host;
    QString folder;
    std::shared_ptr<StandInDocumentInfo> sheet;
};

} // namespace

TEST_F(KRPreviewHolderDocumentControllerTest, TheFileLoadsOnceAndCountsAsLoadedASecondAfterTheLastFinish)
{
    auto holder = shownHolder(sheet);
    ScriptedPreviewWebView *view = webViews.last();
    ASSERT_TRUE(view);
    // The list holds addresses, so this shows both that there was exactly one load and that it was
    // for this very document object.
    EXPECT_EQ(view->loads, QList<const KRDocumentInfo *>({ sheet.get() }));
    EXPECT_TRUE(view->isConfinedToDocument());
    EXPECT_TRUE(holder->isContentLoading());
    EXPECT_EQ(holder->printInfo()->documentPageCount(), 3u);
    EXPECT_TRUE(holder->canZoom());
    EXPECT_FALSE(holder->canBeOverlapped());

    view->playStart();
    EXPECT_EQ(holder->progressMessage(), platform::localizedString("cLoadingEllipsis"));
    // A finish does not end the load at once; that happens 1000 ms later. After 999 ms the host
    // has heard nothing, and the one millisecond more brings didLoad and removes the progress
    // overlay.
    view->playFinish();
    clock.advance(999ms);
    EXPECT_FALSE(host.calls.contains("didLoad"));
    clock.advance(1ms);
    EXPECT_TRUE(host.calls.contains("didLoad"));
    EXPECT_FALSE(holder->isContentLoading());
    EXPECT_FALSE(holder->isProgressInstalled());
    // Spreadsheets are office content: no callout on a long press.
    EXPECT_EQ(view->scripts.size(), 1);

    // Appearing again keeps the loaded view and its sheet, and makes no other view.
    const auto made = webViews.made.size();
    // Coming back on screen must not start over: the same view stays and its list of loads still
    // has one entry.
    holder->viewWillAppear(false);
    EXPECT_EQ(webViews.made.size(), made);
    EXPECT_EQ(holder->webView(), view);
    EXPECT_EQ(view->loads.size(), 1);
}

TEST_F(KRPreviewHolderDocumentControllerTest, LoadFailuresOfOtherResourcesAreIgnored)
{
    struct Case
    {
        const char *name;
        QUrl failing;
        const char *MIMEType;
        bool errorView;
        // Name of the call the host should receive, or null when it should receive neither of the
        // two.
        const char *told;
    } cases[] = {
        { "a style sheet", QUrl(QStringLiteral("file:///elsewhere/style.css")), "application/vnd.ms-excel", false,
            nullptr },
        { "the file, printable", QUrl::fromLocalFile(folder + QStringLiteral("/sheet.xls")), "application/vnd.ms-excel",
            true, "didFail" },
        { "the file, not printable", QUrl::fromLocalFile(folder + QStringLiteral("/sheet.xls")),
            "application/x-unknown-kind", true, "didLoad" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Host and scripted view are new for each case, while the sheet is shared and only changes
        // its type.
        host = RecordingPreviewHolderDelegate();
        // The type makes the difference between the last two cases. Both show the error view, but
        // the host is told didFail for the Excel type and didLoad for the unknown one.
        sheet->setUTI(KRUTI::UTIWithMIMEType(QString::fromLatin1(c.MIMEType)));
        auto holder = shownHolder(sheet);
        ScriptedPreviewWebView *view = webViews.last();
        ASSERT_TRUE(view);
        view->playStart();
        view->playFailure(failureAt(c.failing));
        // Even a failure that shows no error view ends the loading state and takes the progress
        // overlay away.
        EXPECT_FALSE(holder->isContentLoading());
        EXPECT_FALSE(holder->isProgressInstalled());
        EXPECT_EQ(holder->isErrorViewInstalled(), c.errorView);
        if (c.errorView) {
            EXPECT_EQ(headerOf(*holder), platform::localizedString("cNoPreviewAvailable"));
        }
        // The null check comes first because the style sheet case names no call; both sides are
        // then false.
        EXPECT_EQ(host.calls.contains("didFail"), c.told && QLatin1String(c.told) == QLatin1String("didFail"));
        EXPECT_EQ(host.calls.contains("didLoad"), c.told && QLatin1String(c.told) == QLatin1String("didLoad"));
    }
}

TEST_F(KRPreviewHolderDocumentControllerTest, DocumentsThatCannotLoadGetAnErrorView)
{
    auto encrypted = standInDocument(QStringLiteral("application/pdf"));
    encrypted->encrypted = true;
    auto holder = shownHolder(encrypted);
    EXPECT_EQ(headerOf(*holder), platform::localizedString("cPasswordProtectedPDF"));
    // A password-protected document never gets a web view, and the host is not told of a failure
    // either.
    EXPECT_FALSE(holder->isWebViewInstalled());
    EXPECT_FALSE(holder->canZoom());
    EXPECT_FALSE(host.calls.contains("didFail"));

    // No file: the unknown error.
    host = RecordingPreviewHolderDelegate();
    auto fileless = shownHolder(standInDocument(QStringLiteral("text/plain")));
    EXPECT_EQ(headerOf(*fileless), platform::localizedString("cNoPreviewAvailable"));
    // Asserted before its members are read: the missing file has to produce an error object of its
    // own, since no loader was there to supply one.
    ASSERT_TRUE(host.failure);
    EXPECT_EQ(host.failure->domain(), QStringLiteral("NSUnknownDomain"));
    EXPECT_EQ(host.failure->code(), 0);

    // The loader refuses: its own error goes to the host.
    host = RecordingPreviewHolderDelegate();
    KRWebView::setMaker([](const QRectF &frame) -> KRWebView * {
        auto *refusing = new ScriptedPreviewWebView(frame);
        // Set before the view is handed over, because the holder starts loading while it appears
        // and the test has no chance to step in later.
        refusing->loadFailure = platform::makeError(QStringLiteral("LoaderDomain"), 9);
        return refusing;
    });
    auto refused = shownHolder(sheet);
    EXPECT_TRUE(refused->isErrorViewInstalled());
    ASSERT_TRUE(host.failure);
    // The domain is the loader's own, so the error was passed on and not replaced by the unknown
    // one used for a missing file.
    EXPECT_EQ(host.failure->domain(), QStringLiteral("LoaderDomain"));
    EXPECT_FALSE(refused->isContentLoading());
}

TEST_F(KRPreviewHolderDocumentControllerTest, NothingButTheDocumentItselfMayLoad)
{
    auto holder = shownHolder(sheet);
    ScriptedPreviewWebView *view = webViews.last();
    ASSERT_TRUE(view);
    using Type = platform::WebViewNavigationType;
    const QUrl file = QUrl::fromLocalFile(folder + QStringLiteral("/sheet.xls"));
    // Address and navigation type decide together. The same file may load by itself, on reload or
    // through history, but not through a tapped link or a form. Other addresses are refused apart
    // from the empty page, even a data address that needs no network.
    struct Case
    {
        const char *name;
        QUrl URL;
        Type type;
        bool allowed;
    } cases[] = {
        { "the file", file, Type::Other, true },
        { "a reload", file, Type::Reload, true },
        { "history", file, Type::BackForward, true },
        { "the empty page", QUrl(QStringLiteral("about:blank")), Type::Other, true },
        { "a data address", QUrl(QStringLiteral("data:text/html,<a href=x>hello</a>")), Type::Other, false },
        { "a tapped local link", file, Type::LinkClicked, false },
        { "a submitted form", file, Type::FormSubmitted, false },
        { "a web page", QUrl(QStringLiteral("http://127.0.0.1:9/page")), Type::Other, false },
        { "a tapped web link", QUrl(QStringLiteral("https://127.0.0.1:9/")), Type::LinkClicked, false },
        { "another scheme", QUrl(QStringLiteral("ftp://127.0.0.1/file")), Type::Other, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The answer is an optional, so the comparison also requires the holder to decide each
        // case and not leave it open.
        EXPECT_EQ(holder->webViewShouldStartLoadWithRequest(view, c.URL, c.type), std::optional<bool>(c.allowed));
    }
}

TEST_F(KRPreviewHolderDocumentControllerTest, UninstallingStopsAndForgetsTheView)
{
    auto holder = shownHolder(sheet);
    QPointer<ScriptedPreviewWebView> view = webViews.last();
    ASSERT_TRUE(view);
    // The finish starts the one-second wait, which is still running when the view is uninstalled.
    // Advancing the clock below lets it fire with no view left.
    view->playFinish();
    holder->uninstallWebView();
    EXPECT_FALSE(holder->isWebViewInstalled());
    EXPECT_FALSE(holder->documentInfoToLoad());
    EXPECT_GE(view->stops, 1);
    // With the delegate cleared, late events of the old view can no longer reach the holder.
    EXPECT_EQ(view->delegate(), nullptr);
    EXPECT_EQ(view->superview(), nullptr);
    // An end of the load still pending fires harmlessly.
    clock.advance(1s);
    EXPECT_FALSE(holder->isProgressInstalled());

    // A view handed back is taken as it is; a second one is refused while one is installed.
    auto *returned = new ScriptedPreviewWebView(QRectF(0, 0, 10, 10));
    // Marks the view as already showing the sheet, the state in which loadDocument below has
    // nothing to do.
    returned->shown = QUrl::fromLocalFile(folder + QStringLiteral("/sheet.xls"));
    holder->installWebView(returned);
    EXPECT_EQ(holder->webView(), returned);
    // The view came with a size of 10 by 10 and was stretched to the holder's bounds when
    // installed.
    EXPECT_EQ(returned->frame(), holder->view()->bounds());
    auto *second = new ScriptedPreviewWebView();
    holder->installWebView(second);
    EXPECT_EQ(holder->webView(), returned);
    // The refused view was not taken over, so it still belongs to the caller, who has to delete
    // it.
    delete second;
    holder->loadDocument(); // the handed-back view has its document: nothing loads
    EXPECT_TRUE(returned->loads.isEmpty());
}
