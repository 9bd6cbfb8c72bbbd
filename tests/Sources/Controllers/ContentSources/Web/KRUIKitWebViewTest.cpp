/*
 * Drives a KRUIKitWebView without a real web engine: the tests call the view's engine callbacks
 * through web.client() in the order an engine would, then compare what reached the delegate
 * (recorder.calls) and what the view asked of the engine (web.engine->calls). Postponed calls run
 * on a manual clock, so delays are checked to the millisecond. A kept download takes two steps,
 * the question whether to keep it and then its end, and several tests put other events between
 * them. The protocol manager and the application's opener are shared by the whole process, so
 * tests clear the request pool and TearDown resets both.
 */
#include "ScriptedWebViewEngine.h"

#include "Sources/Controllers/ContentSources/Web/KRWebURLProtocol.h"
#include "Sources/Controllers/ContentSources/Web/KRWebURLProtocolManager.h"

#include "platform/Scheduler.h"
#include "platform/ui/Application.h"

#include "tests/support/TestSupport.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;
using platform::WebViewNavigationType;

namespace {

class KRUIKitWebViewTest : public ::testing::Test
{
protected:
    // Runs after web and recorder are built, so the view exists before it gets its delegate.
    void SetUp() override
    {
        // The lambda holds this fixture, while the application object outlives it, so TearDown has
        // to take the opener away again. Addresses are only noted in opened, and no other program
        // is started.
        platform::ui::Application::shared().setUrlOpener([this](const QUrl &URL) {
            opened << URL.toString();
            return true;
        });
        web.view->setDelegate(&recorder);
    }
    void TearDown() override
    {
        platform::ui::Application::shared().setUrlOpener(nullptr);
        // Tests that turn catching on start the shared manager and mostly leave it running;
        // stopping it here keeps that from reaching the next test.
        KRWebURLProtocolManager::webURLProtocolManager().stop();
    }

    // Time stands still until a test calls advance. Being declared before web, the clock is in
    // place when the view is built and is still there when the view is destroyed.
    platform::ScopedManualScheduler clock;
    QStringList opened;
    ScriptedWebView web;
    WebViewCallRecorder recorder;
};

} // namespace

TEST(KRWebViewTest, TheAbstractionGivesTheWorkingView)
{
    // create hands over a plain pointer that the caller owns, hence the unique_ptr.
    std::unique_ptr<KRWebView> view(KRWebView::create(QRectF(0, 0, 10, 10)));
    // qobject_cast gives null for another class, so this proves which class the factory chose.
    EXPECT_NE(qobject_cast<KRUIKitWebView *>(view.get()), nullptr);
    EXPECT_EQ(view->frame(), QRectF(0, 0, 10, 10));
    // The abstraction itself does nothing.
    KRWebView plain;
    plain.loadRequest(QUrl(QStringLiteral("http://example.test/")));
    EXPECT_FALSE(plain.isLoading());
    EXPECT_DOUBLE_EQ(plain.estimatedProgress(), 0.0);
}

// With a decision set, the delegate's answer is returned as it is and the view's own handling is
// skipped. The two addresses are the kinds that handling treats differently: without a decision,
// mailto goes to the opener and http enters the request pool, as the next test shows.
TEST_F(KRUIKitWebViewTest, ADecidingDelegateDecidesAlone)
{
    auto &manager = KRWebURLProtocolManager::webURLProtocolManager();
    // The pool is shared with other tests, and one entry left in it would break the isEmpty check
    // below.
    manager.removeAllRequests();
    for (const bool decision : { true, false }) {
        recorder.calls.clear();
        recorder.decision = decision;
        for (const char *address : { "mailto:someone@example.test", "http://example.test/page" }) {
            EXPECT_EQ(web.client()->webViewEngineShouldStartLoad(
                          QUrl(QString::fromLatin1(address)), WebViewNavigationType::LinkClicked, true),
                decision)
                << address;
        }
        // One call for each address and no more: even when the answer is true for the http page,
        // no "start" follows. The list is cleared in each round, so the count stays 2.
        EXPECT_EQ(recorder.calls.size(), 2);
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_TRUE(manager.requestsPool().isEmpty());
        EXPECT_FALSE(web.view->isLoading());
    }
}

TEST_F(KRUIKitWebViewTest, ApplicationAddressesGoToTheOpenerAndWebAddressesLoad)
{
    // False tells the engine not to load, since the opener has taken the address; the delegate
    // hears nothing and no load begins.
    EXPECT_FALSE(web.client()->webViewEngineShouldStartLoad(
        QUrl(QStringLiteral("mailto:someone@example.test")), WebViewNavigationType::LinkClicked, true));
    EXPECT_EQ(opened, QStringList({ "mailto:someone@example.test" }));
    EXPECT_TRUE(recorder.calls.isEmpty());
    EXPECT_FALSE(web.view->isLoading());

    const QUrl page(QStringLiteral("http://example.test/page"));
    EXPECT_TRUE(web.client()->webViewEngineShouldStartLoad(page, WebViewNavigationType::LinkClicked, true));
    // The request compared here is built afresh from the same address, so the pool has to match by
    // content and not by identity.
    EXPECT_TRUE(KRWebURLProtocolManager::webURLProtocolManager().containsRequest(platform::URLRequest(page)));
    EXPECT_TRUE(web.view->isLoading());
    // The start is told as soon as the navigation is allowed, before the engine reports that a
    // load began.
    EXPECT_EQ(recorder.calls, QStringList({ "start" }));
    KRWebURLProtocolManager::webURLProtocolManager().removeAllRequests();
}

TEST_F(KRUIKitWebViewTest, AnAnchorInThePageGivesOneStartAndFinishOnTheNextTurn)
{
    // The page the engine is on. The address asked for differs from it only by "#part", which is
    // how the view knows that this is a jump within the page.
    web.engine->request = QUrl(QStringLiteral("http://example.test/page"));
    EXPECT_TRUE(web.client()->webViewEngineShouldStartLoad(
        QUrl(QStringLiteral("http://example.test/page#part")), WebViewNavigationType::LinkClicked, true));
    EXPECT_TRUE(recorder.calls.isEmpty());
    // The pair is postponed with no delay, so it comes on the next turn of the scheduler and not
    // inside the callback, where the list was still empty.
    clock.advance(0ms);
    EXPECT_EQ(recorder.calls, QStringList({ "start", "finish" }));
    // Long enough for any later pair to show itself, such as the one that history steps post after
    // a second.
    clock.advance(5000ms);
    EXPECT_EQ(recorder.calls.size(), 2);
    KRWebURLProtocolManager::webURLProtocolManager().removeAllRequests();
}

// A step through history may bring no load callbacks, so the view posts a start and finish of its
// own after 1000 ms: nothing at 999, both at 999 + 1.
TEST_F(KRUIKitWebViewTest, StepsBackAndForwardGiveAStartAndFinishASecondLaterUnlessALoadStarts)
{
    web.view->goBack();
    EXPECT_EQ(web.engine->calls, QStringList({ "back" }));
    clock.advance(999ms);
    EXPECT_TRUE(recorder.calls.isEmpty());
    clock.advance(1ms);
    EXPECT_EQ(recorder.calls, QStringList({ "start", "finish" }));

    // A real load cancels them: one start, and one finish when it ends.
    recorder.calls.clear();
    web.view->goForward();
    clock.advance(500ms);
    // Comes 500 ms into the wait and cancels the posted pair. Were it left in place, the 5000 ms
    // advance would add a second start and a finish before the real load had ended.
    web.client()->webViewEngineDidStartLoad();
    clock.advance(5000ms);
    EXPECT_EQ(recorder.calls, QStringList({ "start" }));
    web.client()->webViewEngineDidFinishLoad();
    EXPECT_EQ(recorder.calls, QStringList({ "start", "finish" }));
}

// Loads are counted, and only the edges of the count are told: 0 to 1 gives the start, 2 to 1
// gives nothing, 1 to 0 gives the finish. The address is read from the engine at that last step,
// so it is still empty while one load remains.
TEST_F(KRUIKitWebViewTest, OverlappingLoadsGiveOneStartAndOneFinishAndTheAddressAtTheEnd)
{
    web.engine->location = QStringLiteral("http://example.test/framed");
    web.client()->webViewEngineDidStartLoad();
    web.client()->webViewEngineDidStartLoad();
    EXPECT_EQ(web.view->webViewLoadingsCount(), 2);
    web.client()->webViewEngineDidFinishLoad();
    EXPECT_TRUE(web.view->isLoading());
    EXPECT_TRUE(web.view->URL().isEmpty());
    web.client()->webViewEngineDidFinishLoad();
    EXPECT_EQ(recorder.calls, QStringList({ "start", "finish" }));
    EXPECT_FALSE(web.view->isLoading());
    EXPECT_EQ(web.view->URL(), QUrl(QStringLiteral("http://example.test/framed")));
}

TEST_F(KRUIKitWebViewTest, ABlankLocationLeavesTheRequestAddress)
{
    // "about:blank" is a location, but not one worth showing, so the address of the engine's
    // request is used in its place.
    web.engine->location = QStringLiteral("about:blank");
    web.engine->request = QUrl(QStringLiteral("http://example.test/asked"));
    web.client()->webViewEngineDidStartLoad();
    web.client()->webViewEngineDidFinishLoad();
    EXPECT_EQ(web.view->URL(), QUrl(QStringLiteral("http://example.test/asked")));
}

TEST_F(KRUIKitWebViewTest, FailuresAreRelayedOnlyWhileALoadCounts)
{
    const auto failure = platform::makeError(platform::Error::URLDomain, -1004);
    // The count is 0 here, so the failure belongs to no load and is dropped. After a start the
    // same failure is relayed and takes the count from 1 back to 0.
    web.client()->webViewEngineDidFailLoad(failure);
    EXPECT_TRUE(recorder.calls.isEmpty());
    web.client()->webViewEngineDidStartLoad();
    web.client()->webViewEngineDidFailLoad(failure);
    EXPECT_EQ(recorder.calls, QStringList({ "start", "fail NSURLErrorDomain -1004" }));
    EXPECT_EQ(web.view->webViewLoadingsCount(), 0);
}

// The engine hands over what it does not show; with catching on the view keeps printable
// documents (all are navigations), nothing else.
TEST_F(KRUIKitWebViewTest, DownloadsAreKeptForPrintableDocumentsWhileCatchingIsOn)
{
    // One download and its expected outcome. The docx row has a type that says nothing and an
    // address without an extension, so the suggested name has to decide. The file: row is refused
    // although it is a PDF that was navigated to, so the scheme counts as well.
    struct Case
    {
        const char *URL;
        const char *type;
        const char *name;
        // Whether the view is first asked to navigate to the address in its main frame; images and
        // text are kept only then.
        bool navigated;
        bool kept;
    } cases[] = {
        { "http://example.test/report.pdf", "application/pdf", "report.pdf", false, true },
        { "https://example.test/get?id=4", "application/octet-stream", "letter.docx", false, true },
        { "http://example.test/photo", "image/jpeg", "photo.jpg", true, true },
        { "http://example.test/notes.txt", "text/plain", "notes.txt", true, true },
        // Images and text that the page did not navigate to (a link that only downloads) stay.
        { "http://example.test/photo", "image/jpeg", "photo.jpg", false, false },
        { "http://example.test/notes.txt", "text/plain", "notes.txt", false, false },
        { "http://example.test/a.zip", "application/zip", "a.zip", true, false },
        { "http://example.test/page", "text/html", "page.html", true, false },
        { "file:///tmp/report.pdf", "application/pdf", "report.pdf", true, false },
    };
    for (const Case &c : cases) {
        const platform::WebViewDownload download { QUrl(QString::fromLatin1(c.URL)), QString::fromLatin1(c.type),
            QString::fromLatin1(c.name), {} };
        // Each download is offered twice. With catching off even a PDF is refused, so the second
        // answer depends on the switch and not on the document alone.
        web.view->setAllowCatchSupportedDocumentTypes(false);
        EXPECT_FALSE(web.client()->webViewEngineShouldKeepDownload(download)) << c.URL;
        web.view->setAllowCatchSupportedDocumentTypes(true);
        if (c.navigated)
            web.client()->webViewEngineShouldStartLoad(download.URL, WebViewNavigationType::LinkClicked, true);
        EXPECT_EQ(web.client()->webViewEngineShouldKeepDownload(download), c.kept) << c.URL << " " << c.navigated;
        // Ends whatever the round began. The table uses /photo and /notes.txt again without a
        // navigation and expects false, so an earlier row's navigation must not carry over.
        web.view->stopLoading();
    }
}

// An image or a text opened directly is shown by the engine; when the load ends the view reads the
// document's type and hands a printable one to the engine's download of that same page.
TEST_F(KRUIKitWebViewTest, AnImageOrATextTheViewWasNavigatedToIsCaughtFromThePageShown)
{
    web.view->setAllowCatchSupportedDocumentTypes(true);
    const QString path = testsupport::freshFolder() + QStringLiteral("/photo.png");
    ASSERT_TRUE(testsupport::writeFile(path, "png"));
    const QUrl photo(QStringLiteral("http://example.test/photo.png"));
    // Puts the photo on record as navigated to. Without this step the image would be treated as
    // part of an ordinary page and the load would end in a plain finish.
    ASSERT_TRUE(web.client()->webViewEngineShouldStartLoad(photo, WebViewNavigationType::LinkClicked, true));
    web.engine->request = photo;
    web.engine->location = photo.toString();
    // Must be set before the finish callback, because that is when the view reads the shown
    // document's type.
    web.engine->shownType = QStringLiteral("image/png");
    web.client()->webViewEngineDidStartLoad();
    web.client()->webViewEngineDidFinishLoad();
    // The start was told when the navigation was allowed, so the engine's own start adds none. The
    // finish is held back, and the view goes on loading until the download ends.
    EXPECT_EQ(recorder.calls, QStringList({ "start" }));
    EXPECT_TRUE(web.engine->calls.contains("download shown"));
    EXPECT_TRUE(web.view->isLoading());

    platform::WebViewDownload download { photo, QStringLiteral("image/png"), QStringLiteral("photo.png"), {} };
    ASSERT_TRUE(web.client()->webViewEngineShouldKeepDownload(download));
    // The path is empty while the engine asks and is filled in only for the end of the download,
    // when the file exists.
    download.path = path;
    web.client()->webViewEngineDidFinishDownload(download, nullptr);
    EXPECT_EQ(recorder.calls, QStringList({ "start", "document http://example.test/photo.png" }));
    ASSERT_TRUE(recorder.documentFile);
    EXPECT_EQ(recorder.documentFile->path(), path);
    EXPECT_FALSE(web.view->isLoading());
    // The address follows what the engine shows.
    EXPECT_EQ(web.view->URL(), photo);

    // A web page, or a text the view was not navigated to, is a page like any other.
    for (const QString &type : { QStringLiteral("text/html"), QStringLiteral("text/plain") }) {
        recorder.calls.clear();
        web.engine->calls.clear();
        // Together with the absence of a webViewEngineShouldStartLoad call, this leaves no
        // navigation on record. That is what makes text/plain an ordinary page here, while the
        // photo above was caught.
        KRWebURLProtocolManager::webURLProtocolManager().removeAllRequests();
        web.engine->shownType = type;
        web.client()->webViewEngineDidStartLoad();
        web.client()->webViewEngineDidFinishLoad();
        EXPECT_EQ(recorder.calls, QStringList({ "start", "finish" })) << type.toStdString();
        EXPECT_FALSE(web.engine->calls.contains("download shown"));
    }
}

// A kept download belongs to the navigation that led to it: one the user or the page starts next
// drops it, so it never takes over the later page.
TEST_F(KRUIKitWebViewTest, AKeptDownloadIsDroppedWhenTheViewNavigatesOn)
{
    web.view->setAllowCatchSupportedDocumentTypes(true);
    const QString path = testsupport::freshFolder() + QStringLiteral("/report.pdf");
    ASSERT_TRUE(testsupport::writeFile(path, "%PDF-1.4\n"));
    const QUrl next(QStringLiteral("http://example.test/next.html"));
    // Five ways to leave the page, by the user or by the page itself. They are lambdas of
    // different types, so std::function lets them share one array.
    const std::function<void()> navigations[] = {
        [&] { web.view->loadRequest(next); },
        [&] { web.client()->webViewEngineShouldStartLoad(next, WebViewNavigationType::LinkClicked, true); },
        [&] { web.view->goBack(); },
        [&] { web.view->reload(); },
        [&] { web.view->stopLoading(); },
    };
    for (const auto &navigate : navigations) {
        recorder.calls.clear();
        recorder.document.reset();
        platform::WebViewDownload download { QUrl(QStringLiteral("http://example.test/report.pdf")),
            QStringLiteral("application/pdf"), QStringLiteral("report.pdf"), {} };
        ASSERT_TRUE(web.client()->webViewEngineShouldKeepDownload(download));
        // The navigation falls between the keeping and the end of the download, so the end below
        // comes too late and must not reach the delegate.
        navigate();
        download.path = path;
        web.client()->webViewEngineDidFinishDownload(download, nullptr);
        EXPECT_FALSE(recorder.document);
        // filter matches part of a string, so it finds "document" followed by any address.
        EXPECT_FALSE(recorder.calls.filter("document").size());
        // Ends the load that the navigation may have started, so that the next round begins with
        // none.
        web.view->stopLoading();
    }
    // A frame of the page loading meanwhile is no navigation of the page.
    recorder.calls.clear();
    platform::WebViewDownload download { QUrl(QStringLiteral("http://example.test/report.pdf")),
        QStringLiteral("application/pdf"), QStringLiteral("report.pdf"), {} };
    ASSERT_TRUE(web.client()->webViewEngineShouldKeepDownload(download));
    // The last argument is false: the request is for a frame and not for the main page. The kept
    // download survives it, whereas the same call with true drops it in the loop above.
    web.client()->webViewEngineShouldStartLoad(
        QUrl(QStringLiteral("http://ads.example.test/frame")), WebViewNavigationType::Other, false);
    download.path = path;
    web.client()->webViewEngineDidFinishDownload(download, nullptr);
    EXPECT_TRUE(recorder.document);
}

// A kept download that ends cancelled ends the load: the page on screen is what there is.
TEST_F(KRUIKitWebViewTest, ACancelledKeptDownloadEndsTheLoad)
{
    web.view->setAllowCatchSupportedDocumentTypes(true);
    const platform::WebViewDownload download { QUrl(QStringLiteral("http://example.test/report.pdf")),
        QStringLiteral("application/pdf"), QStringLiteral("report.pdf"), {} };
    // Keeping a download counts as a load in itself: the start is told here although the engine
    // reported none.
    ASSERT_TRUE(web.client()->webViewEngineShouldKeepDownload(download));
    // Code -999 is the URL system's cancellation. The delegate gets a finish for it, where another
    // code, such as -1005 in the next test, gives a failure.
    web.client()->webViewEngineDidFinishDownload(
        download, platform::makeError(platform::Error::URLDomain, -999, QStringLiteral("cancelled")));
    EXPECT_EQ(recorder.calls, QStringList({ "start", "finish" }));
    EXPECT_FALSE(web.view->isLoading());
}

TEST_F(KRUIKitWebViewTest, AFinishedDownloadReachesTheDelegateWithItsFile)
{
    web.view->setAllowCatchSupportedDocumentTypes(true);
    const QString folder = testsupport::freshFolder();
    const QString path = folder + QStringLiteral("/report.pdf");
    ASSERT_TRUE(testsupport::writeFile(path, "%PDF-1.4\n"));
    // The address ends in "get?id=7", so the file name checked below can come only from the name
    // the engine suggested.
    platform::WebViewDownload download { QUrl(QStringLiteral("http://example.test/files/get?id=7")),
        QStringLiteral("application/pdf"), QStringLiteral("report.pdf"), {} };
    ASSERT_TRUE(web.client()->webViewEngineShouldKeepDownload(download));
    EXPECT_TRUE(web.view->isLoading());
    download.path = path;
    web.client()->webViewEngineDidFinishDownload(download, nullptr);
    EXPECT_EQ(recorder.calls, QStringList({ "start", "document http://example.test/files/get?id=7" }));
    ASSERT_TRUE(recorder.document);
    EXPECT_EQ(recorder.document->MIMEType(), "application/pdf");
    EXPECT_EQ(recorder.document->suggestedFilename(), "report.pdf");
    ASSERT_TRUE(recorder.documentFile);
    // The delegate's file stands at the very path the engine saved to; it is not a copy elsewhere.
    EXPECT_EQ(recorder.documentFile->path(), path);
    EXPECT_FALSE(web.view->isLoading());
    // The engine is stopped on the next pass.
    QCoreApplication::processEvents();
    EXPECT_TRUE(web.engine->calls.contains("stop"));
    EXPECT_TRUE(KRWebURLProtocolManager::webURLProtocolManager().requestsPool().isEmpty());

    // A failed download is a failed load.
    recorder.calls.clear();
    ASSERT_TRUE(web.client()->webViewEngineShouldKeepDownload(download));
    // The path is still filled in from the first part, so it is the error alone that turns this
    // end into a failure.
    web.client()->webViewEngineDidFinishDownload(
        download, platform::makeError(platform::Error::URLDomain, -1005, QStringLiteral("lost")));
    EXPECT_EQ(recorder.calls, QStringList({ "start", "fail NSURLErrorDomain -1005" }));
    EXPECT_FALSE(web.view->isLoading());

    // Without a taker the document is dropped.
    recorder.calls.clear();
    recorder.takesDocuments = false;
    ASSERT_TRUE(web.client()->webViewEngineShouldKeepDownload(download));
    // The download ends well, but the delegate takes no documents, so neither a document nor a
    // finish follows the start.
    web.client()->webViewEngineDidFinishDownload(download, nullptr);
    EXPECT_EQ(recorder.calls, QStringList({ "start" }));
}

// The mark is set afresh by a starting load and cleared by insecure content. Finishing does not
// bring it back, since the page shown still holds that content.
TEST_F(KRUIKitWebViewTest, InsecureContentTakesTheSecureMarkAwayUntilTheNextLoad)
{
    web.client()->webViewEngineDidStartLoad();
    EXPECT_TRUE(web.view->hasOnlySecureContent());
    web.client()->webViewEngineDidLoadInsecureContent();
    EXPECT_FALSE(web.view->hasOnlySecureContent());
    web.client()->webViewEngineDidFinishLoad();
    EXPECT_FALSE(web.view->hasOnlySecureContent());
    web.client()->webViewEngineDidStartLoad();
    EXPECT_TRUE(web.view->hasOnlySecureContent());
}

TEST_F(KRUIKitWebViewTest, StoppingClearsTheLoadSilentlyAndCancelsPostponedCalls)
{
    web.client()->webViewEngineDidStartLoad();
    // Posts a start and finish for one second later, while a load already counts, so that
    // stopLoading has both to clear.
    web.view->goBack();
    web.view->stopLoading();
    // Twice the delay of a history step. Only the start from the real load remains: stopping tells
    // the delegate neither a finish nor a failure.
    clock.advance(2000ms);
    EXPECT_EQ(recorder.calls, QStringList({ "start" }));
    EXPECT_FALSE(web.view->isLoading());
    EXPECT_EQ(web.view->webViewLoadingsCount(), 0);
}

TEST_F(KRUIKitWebViewTest, CatchingSwitchesTheSharedManagerAndAReleasedViewLeavesItOn)
{
    auto &manager = KRWebURLProtocolManager::webURLProtocolManager();
    web.view->setAllowCatchSupportedDocumentTypes(true);
    EXPECT_TRUE(manager.isStarted());
    {
        // A second view turns catching on and is destroyed with it still on. The manager has to
        // keep running, because the first view still relies on it.
        ScriptedWebView other;
        other.view->setAllowCatchSupportedDocumentTypes(true);
    }
    EXPECT_TRUE(manager.isStarted());
    web.view->setAllowCatchSupportedDocumentTypes(false);
    EXPECT_FALSE(manager.isStarted());
}

TEST_F(KRUIKitWebViewTest, ContentThePageCannotShowFailsWithCode102WhileCatchingIsOff)
{
    // Catching is off unless a test turns it on. The failure is told although no load was started,
    // unlike a failed load, which is dropped while the count is 0.
    web.client()->webViewEngineDidRequestDownload(
        QUrl(QStringLiteral("http://example.test/a.bin")), QStringLiteral("application/octet-stream"));
    EXPECT_EQ(recorder.calls, QStringList({ "fail WebKitErrorDomain 102" }));
}
