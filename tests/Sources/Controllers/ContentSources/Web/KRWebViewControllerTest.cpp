/*
 * Plays browsing sessions against KRWebViewController and its content source, with a scripted
 * engine in place of a real one. The fixture gives the controller a factory for that engine: what
 * the controller asks for lands in engine->calls, and page events go back in through client(). A
 * finished load is not set up at once, so tests move the clock with advance() before they check
 * printing or remembered addresses. The remembered addresses are shared between tests and are
 * cleared before and after each fixture test. Some tests go through KRWebContentSource instead,
 * which answers with either a PIN gate or the browser.
 */
#include "WebScreensTestSupport.h"

#include "Sources/Controllers/ContentSources/Web/KRWebContentSource.h"
#include "Sources/Controllers/ContentSources/Web/KRWebToolbarControllerBase.h"
#include "Sources/Controllers/ContentSources/Web/KRWebURLPrompter.h"
#include "Sources/Controllers/ContentSources/Web/KRWebURLProtocolManager.h"
#include "Sources/Controllers/ContentSources/Web/KRWebViewController.h"
#include "Sources/shell/KRContentSourcesRegistry.h"
#include "Sources/ui/KRBarButtonItem.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/KRSuggestionViewController.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/MPUIManager.h"

#include "documents/SavedPages/KRHTMLInfo.h"
#include "platform/Bundle.h"
#include "platform/URLConnection.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextField.h"

#include "tests/support/RecordingAnalytics.h"
#include "tests/support/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>

namespace {

class KRWebViewControllerTest : public KRUITest
{
protected:
    void SetUp() override
    {
        KRUITest::SetUp();
        if (KRWebURLPrompter *prompter = KRWebURLPrompter::defaultPrompter())
            prompter->removeAllURLs();
        // An address handed to the system ends up in opened, and the answer true reports it as
        // opened.
        platform::ui::Application::shared().setUrlOpener([this](const QUrl &URL) {
            opened << URL.toString();
            return true;
        });
    }
    void TearDown() override
    {
        dismissAlerts();
        navigation.reset();
        browser.reset();
        window->setRootViewController(nullptr);
        // The protocol manager is shared by the whole process, and stopping it also empties its
        // request pool for the next test.
        KRWebURLProtocolManager::webURLProtocolManager().stop();
        // The opener holds a pointer to this fixture, so it must be taken away before the fixture
        // is destroyed.
        platform::ui::Application::shared().setUrlOpener(nullptr);
        if (KRWebURLPrompter *prompter = KRWebURLPrompter::defaultPrompter())
            prompter->removeAllURLs();
        KRUITest::TearDown();
    }

    // Brings up the browser inside a navigation controller in the test window. The opening load
    // has already been asked for when this returns, so restrictions, remembered addresses and the
    // UI builder have to be set before the call.
    void showBrowser()
    {
        browser = std::make_shared<KRWebViewController>([this] {
            auto made = std::make_unique<ScriptedWebViewEngine>();
            // The bare pointer is taken before the return moves ownership out to the caller of the
            // factory.
            engine = made.get();
            return made;
        });
        navigation = std::make_shared<KRNavigationController>(browser);
        window->setRootViewController(navigation);
        settle();
        QCoreApplication::processEvents();
    }
    KRWebViewEngineClient *client() const { return engine->client(); }
    static void dismissAlerts()
    {
        for (platform::ui::AlertView *alert : platform::ui::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
    }
    // A page load as the engine makes it.
    void pageLoads(const QString &address)
    {
        // The view may ask the engine for its address during either event, so both answers are set
        // before the events are sent.
        engine->request = QUrl(address);
        engine->location = address;
        client()->webViewEngineDidStartLoad();
        client()->webViewEngineDidFinishLoad();
    }
    // The cast is unchecked and relies on the controller's toolbar being a
    // KRWebToolbarControllerBase.
    KRWebToolbarControllerBase *toolbar() const
    {
        return static_cast<KRWebToolbarControllerBase *>(browser->toolbarController());
    }
    // Answers false as well when there is no button at all, as behind the PIN view. It reads the
    // item anew at each call, so it also follows a button that has been replaced.
    bool printButtonEnabled()
    {
        const auto item = browser->navigationItem()->rightBarButtonItem();
        return item && item->isEnabled();
    }

    // The scoped fakes are declared ahead of the controllers. Members are destroyed in reverse
    // order, so the fakes outlast the fixture's pointers to the controllers.
    testsupport::ScopedRecordingAnalytics analytics;
    ScopedFakeWebRestrictions restrictions;
    ScopedWebStandInPreviews previews;
    QStringList opened;
    // Not owned here, since the factory gives the engine away. It is null until the controller
    // asks for an engine, which the PIN view can put off, and it must not be used once the browser
    // is gone.
    ScriptedWebViewEngine *engine = nullptr;
    std::shared_ptr<KRWebViewController> browser;
    std::shared_ptr<KRNavigationController> navigation;
};

// Makes the error a failed load reports. With an empty failing address the key is left out
// altogether, so the error carries no address instead of an empty one.
platform::ErrorPtr loadError(const QString &domain, qint64 code, const QString &failing = {})
{
    QVariantMap info;
    if (!failing.isEmpty())
        info.insert(platform::ErrorFailingURLKey, QUrl(failing));
    return std::make_shared<platform::Error>(domain, code, info);
}

} // namespace

TEST_F(KRWebViewControllerTest, TheFirstOpeningLoadsTheDefaultAddress)
{
    showBrowser();
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->calls, QStringList({ "load qrc:/Resources/Web/StartPage.html" }));
    EXPECT_TRUE(browser->webView()->allowCatchSupportedDocumentTypes());
    EXPECT_FALSE(printButtonEnabled());
    EXPECT_TRUE(analytics.lines().contains("screen /web"));

    // The shipped start page has no address to show, and is never remembered.
    EXPECT_EQ(toolbar()->addressTextField()->text(), "");
    pageLoads(QStringLiteral("qrc:/Resources/Web/StartPage.html"));
    // After this second an ordinary page would be remembered and its address shown, so the empty
    // results below come from the address and not from checking too early.
    advance(1000);
    EXPECT_TRUE(browser->canPrint());
    EXPECT_EQ(toolbar()->addressTextField()->text(), "");
    EXPECT_TRUE(toolbar()->URL().isEmpty());
    EXPECT_TRUE(KRWebURLPrompter::defaultPrompter()->allURLs().isEmpty());
    // Reloading it loads the start page again.
    engine->calls.clear();
    browser->webToolbarControllerDidRequestReload(toolbar());
    // The engine gets a new load here, not its own reload call.
    EXPECT_EQ(engine->calls, QStringList({ "load qrc:/Resources/Web/StartPage.html" }));
}

TEST_F(KRWebViewControllerTest, TheStartPageIsTheNewestRememberedAddress)
{
    KRWebURLPrompter::defaultPrompter()->rememberURL(QUrl(QStringLiteral("http://old.example/")));
    // Puts two seconds between the addresses, so that they do not share one moment and the second
    // is plainly the newer.
    advance(2000);
    KRWebURLPrompter::defaultPrompter()->rememberURL(QUrl(QStringLiteral("http://new.example/")));
    showBrowser();
    EXPECT_EQ(engine->calls, QStringList({ "load http://new.example/" }));
}

TEST_F(KRWebViewControllerTest, FrameLoadsWithinASecondGiveOneSetUpAndOneRememberedAddress)
{
    showBrowser();
    pageLoads(QStringLiteral("http://pages.example/a"));
    // The second load starts while the first is still waiting for its set-up, and takes the page
    // back to the loading state.
    advance(500);
    client()->webViewEngineDidStartLoad();
    EXPECT_FALSE(browser->canPrint());
    EXPECT_EQ(browser->pageTitle(), platform::localizedString(QStringLiteral("cLoadingEllipsis")));
    client()->webViewEngineDidFinishLoad();
    // The wait is counted from the last finish. That came at 500, so at 1499 nothing is set up
    // although the first finish is well over a second old; the one more step to 1500 completes it.
    advance(999);
    EXPECT_TRUE(KRWebURLPrompter::defaultPrompter()->allURLs().isEmpty());
    EXPECT_FALSE(browser->canPrint());
    advance(1);
    // Two finishes leave one remembered address.
    EXPECT_EQ(KRWebURLPrompter::defaultPrompter()->allURLs(), QList<QUrl>({ QUrl("http://pages.example/a") }));
    EXPECT_TRUE(browser->canPrint());
    EXPECT_TRUE(printButtonEnabled());
    EXPECT_EQ(toolbar()->addressTextField()->text(), "pages.example/a");
}

// The application styles the print button into an item of its own; that item still follows
// printing: off while loading and at the error page, on once the page is set up.
TEST_F(KRWebViewControllerTest, TheStyledPrintButtonFollowsPrinting)
{
    auto &manager = MPUIManager::sharedManager();
    const auto previous = manager.defaultUIBuilder();
    // Set ahead of showBrowser(), so that the builder is in place when the print button is made.
    manager.setDefaultUIBuilder(KRUIBuilder::initForDeviceIdiom<KRUIBuilder>(KRUIBuilder::currentDeviceIdiom()));
    showBrowser();
    const auto item = browser->navigationItem()->rightBarButtonItem();
    // The shared pointer in item keeps the object alive for this bare pointer. The test watches
    // that same object from loading to the error page, while printButtonEnabled() looks up the
    // current item; the two together would show a button that was replaced but no longer updated.
    auto *styled = qobject_cast<KRBarButtonItem *>(item.get());
    ASSERT_TRUE(styled);
    // The item's own state is what its button shows.
    EXPECT_FALSE(styled->isEnabled());
    EXPECT_FALSE(printButtonEnabled());
    pageLoads(QStringLiteral("http://pages.example/a"));
    advance(1000);
    EXPECT_TRUE(styled->isEnabled());
    EXPECT_TRUE(printButtonEnabled());
    browser->showError(platform::makeError(platform::Error::URLDomain, -1003, QStringLiteral("No such host.")),
        QUrl(QStringLiteral("http://missing.example/")));
    EXPECT_FALSE(styled->isEnabled());
    EXPECT_FALSE(printButtonEnabled());
    // The manager is shared, so the earlier builder is put back for the tests that follow.
    manager.setDefaultUIBuilder(previous);
}

TEST_F(KRWebViewControllerTest, FailuresAreFilteredAlertedOrShownAsTheErrorPage)
{
    const QString url = platform::Error::URLDomain;
    // The domain matters for some codes: -1004 shows nothing from SomeOtherDomain but gives the
    // error page from the URL domain, while -1009 raises an alert from both. For -1002 the failing
    // address decides: the itms-apps address goes to the system's opener, and the gopher one ends
    // at the error page.
    const struct
    {
        QString domain;
        qint64 code;
        // The address stored in the error; an empty text means the error carries none.
        const char *failing;
        const char *shown; // "nothing", "alert <message key>", "error page", "opened"
        // Whether the page can still be printed after the failure. An alert alone does not settle
        // this: the one for -1009 ends printing, the one for 102 does not.
        bool printable;
    } cases[] = {
        { url, -999, "", "nothing", true },
        { QStringLiteral("WebKitErrorDomain"), 204, "", "nothing", true },
        { QStringLiteral("SomeOtherDomain"), -1004, "", "nothing", true },
        { QStringLiteral("SomeOtherDomain"), -1009, "", "alert cCannotOpenPage", false },
        { url, -1009, "", "alert cCannotOpenPage", false },
        { QStringLiteral("WebKitErrorDomain"), 102, "", "alert cFileTypeNotSupported", true },
        { url, -1002, "itms-apps://store.example/app/1", "opened", true },
        { url, -1002, "gopher://old.example/", "error page", false },
        { url, -1004, "", "error page", false },
    };
    showBrowser();
    for (const auto &c : cases) {
        const QString label = QStringLiteral("%1 %2").arg(c.domain).arg(c.code);
        // Every row starts from a page that is loaded and set up, so a lost print state is the
        // doing of that row's error. The load also takes away an error page left by the row
        // before.
        pageLoads(QStringLiteral("http://pages.example/"));
        advance(1000);
        ASSERT_TRUE(browser->canPrint()) << label.toStdString();
        // Lines and opened addresses from an earlier row would otherwise count as this row's
        // result.
        analytics->clear();
        opened.clear();
        browser->webViewDidFailLoadWithError(
            browser->webView(), loadError(c.domain, c.code, QString::fromUtf8(c.failing)));
        QCoreApplication::processEvents();
        const auto alerts = platform::ui::AlertView::visibleAlerts();
        // The error view counts as shown when it has a parent view.
        const bool errorPage = browser->errorViewController()->view()->superview() != nullptr;
        QString shown = QStringLiteral("nothing");
        // The outcomes are looked for in a fixed order: alert, error page, opened address. A row
        // that caused two of them would report the first.
        if (!alerts.empty()) {
            const QString message = alerts.front()->message();
            // Any message other than the file type one is read as cCannotOpenPage.
            shown = message == platform::localizedString(QStringLiteral("cFileTypeNotSupported"))
                ? QStringLiteral("alert cFileTypeNotSupported")
                : QStringLiteral("alert cCannotOpenPage");
        } else if (errorPage) {
            shown = QStringLiteral("error page");
        } else if (!opened.isEmpty()) {
            shown = QStringLiteral("opened");
        }
        EXPECT_EQ(shown, QString::fromUtf8(c.shown)) << label.toStdString();
        EXPECT_EQ(browser->canPrint(), c.printable) << label.toStdString();
        // The error page is logged as a screen of its own, and the other outcomes must not log it.
        EXPECT_EQ(analytics.lines().contains("screen /web/error-page-not-found"), shown == "error page")
            << label.toStdString();
        if (shown == "opened") {
            EXPECT_EQ(opened, QStringList({ QString::fromUtf8(c.failing) }));
        }
        if (shown == "error page") {
            EXPECT_EQ(browser->pageTitle(), platform::localizedString(QStringLiteral("cYouHaveError")));
            EXPECT_FALSE(toolbar()->isShowingEncryptionLock());
        }
        // The next row reads the visible alerts again, so one left open would be taken for its
        // result.
        dismissAlerts();
    }
    // The next load takes the error page away.
    client()->webViewEngineDidStartLoad();
    // The last row, -1004, left the error page up, so this check starts from a page that is really
    // shown.
    EXPECT_EQ(browser->errorViewController()->view()->superview(), nullptr);
}

TEST_F(KRWebViewControllerTest, SearchTextIsSentAsOneEscapedQueryValue)
{
    showBrowser();
    // The text is trimmed and then escaped as one value: "  two words " loses its outer spaces and
    // keeps the inner one as %20. An ampersand or equals sign left bare would split the query, and
    // a bare plus is commonly read as a space, so "c++" must become c%2B%2B. Letters outside ASCII
    // go out as their UTF-8 bytes, é as %C3%A9.
    const struct
    {
        const char *typed;
        const char *loaded;
    } cases[] = {
        { "a&b", "https://www.google.com/search?q=a%26b" },
        { "c++", "https://www.google.com/search?q=c%2B%2B" },
        { "  two words ", "https://www.google.com/search?q=two%20words" },
        { "x=1", "https://www.google.com/search?q=x%3D1" },
        { "café", "https://www.google.com/search?q=caf%C3%A9" },
    };
    for (const auto &c : cases) {
        engine->calls.clear();
        browser->webToolbarControllerDidRequestSearchWithText(toolbar(), QString::fromUtf8(c.typed));
        // With no call recorded, value() gives an empty string, so a missing load fails the
        // comparison instead of reading outside the list.
        EXPECT_EQ(engine->calls.value(engine->calls.size() - 1), QStringLiteral("load ") + QString::fromUtf8(c.loaded))
            << c.typed;
    }
    engine->calls.clear();
    // Spaces alone are no search, and the engine is not asked for anything.
    browser->webToolbarControllerDidRequestSearchWithText(toolbar(), QStringLiteral("   "));
    EXPECT_TRUE(engine->calls.isEmpty());
}

TEST_F(KRWebViewControllerTest, ACaughtDocumentOpensThePreviewWithItsAddressHeadersAndName)
{
    showBrowser();
    pageLoads(QStringLiteral("http://pages.example/"));
    const QUrl address(QStringLiteral("http://pages.example/files/report.pdf"));
    const QVariantMap headers { { QStringLiteral("Content-Type"), QStringLiteral("application/pdf") } };
    // This form passes no file. The preview is given the address and the response headers, and the
    // document is not loaded yet, as the last check shows.
    browser->webViewDidGetResponseForDocument(
        browser->webView(), std::make_shared<platform::HTTPURLResponse>(address, 200, headers));
    settle();
    auto *preview = dynamic_cast<WebStandInPreview *>(navigation->topViewController());
    ASSERT_NE(preview, nullptr);
    ASSERT_EQ(preview->documentInfos().size(), 1);
    const KRDocumentInfoPtr info = preview->documentInfos().first();
    // The title is the last part of the address path.
    EXPECT_EQ(info->title(), "report.pdf");
    EXPECT_EQ(info->documentURLHeaders(), headers);
    EXPECT_EQ(preview->source(), "Web");
    EXPECT_TRUE(preview->disableUIRotation());
    EXPECT_TRUE(browser->canPrint());
    EXPECT_FALSE(info->isLoaded());
}

// The document as the browser's engine received it goes to the preview with its file: it is not
// fetched again outside the browser's session.
TEST_F(KRWebViewControllerTest, ACaughtDocumentWithItsFileIsPreviewedFromThatFile)
{
    showBrowser();
    pageLoads(QStringLiteral("http://pages.example/"));
    const QString path = testsupport::freshFolder() + QStringLiteral("/report");
    ASSERT_TRUE(testsupport::writeFile(path, "%PDF-1.4\n"));
    const auto file = std::make_shared<KRFile>(QUrl::fromLocalFile(path));
    const QUrl address(QStringLiteral("http://pages.example/report"));
    // The form with a file: the document counts as loaded from the start.
    browser->webViewDidGetResponseForDocument(browser->webView(),
        std::make_shared<platform::HTTPURLResponse>(
            address, 200, QVariantMap { { QStringLiteral("Content-Type"), QStringLiteral("application/pdf") } }),
        file);
    settle();
    auto *preview = dynamic_cast<WebStandInPreview *>(navigation->topViewController());
    ASSERT_NE(preview, nullptr);
    const KRDocumentInfoPtr info = preview->documentInfos().value(0);
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->isLoaded());
    // The document keeps its web address and does not take on the path of the local file.
    EXPECT_EQ(info->documentURL(), address);
    // Neither the address nor the file name has an extension, so the type cannot have come from a
    // name.
    EXPECT_EQ(info->MIMEType(), "application/pdf");
    EXPECT_EQ(info->title(), "report");
}

// The start page ships with the application and needs no network.
TEST(KRWebViewControllerStartPageTest, TheStartPageIsAShippedPageThatLoadsNothingFromTheNetwork)
{
    const QUrl start = KRWebViewController::defaultStartAddress();
    ASSERT_EQ(start.scheme(), "qrc");
    // QFile names a resource with a leading colon where a URL uses the qrc scheme, so
    // qrc:/Resources/Web/StartPage.html is opened as :/Resources/Web/StartPage.html.
    QFile page(QLatin1Char(':') + start.path());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << start.toString().toStdString();
    const QByteArray html = page.readAll();
    EXPECT_TRUE(html.contains("<title>"));
    // This is a plain text search of the page, so even a link or a comment that contains http:
    // fails it.
    EXPECT_FALSE(html.contains("http:")) << html.toStdString();
    EXPECT_FALSE(html.contains("https:")) << html.toStdString();
    // Names under .example are reserved and lead to no search service.
    EXPECT_FALSE(KRWebViewController::searchHost().endsWith(QLatin1String(".example")));
}

// A document download that ends cancelled, or a load the user stops, leaves the page that is
// shown, with its own title, and no progress.
TEST_F(KRWebViewControllerTest, ACancelledDocumentOrAStoppedLoadLeavesThePageShownAsItWas)
{
    showBrowser();
    engine->pageTitle = QStringLiteral("Account");
    pageLoads(QStringLiteral("http://pages.example/account"));
    advance(1000);
    ASSERT_EQ(browser->pageTitle(), "Account");
    const platform::WebViewDownload download { QUrl(QStringLiteral("http://pages.example/statement.pdf")),
        QStringLiteral("application/pdf"), QStringLiteral("statement.pdf"), {} };
    // Keeping the download is enough to show the loading title and the progress; the engine sends
    // no start event for it.
    ASSERT_TRUE(client()->webViewEngineShouldKeepDownload(download));
    EXPECT_EQ(browser->pageTitle(), platform::localizedString(QStringLiteral("cLoadingEllipsis")));
    EXPECT_TRUE(toolbar()->showsProgress());
    client()->webViewEngineDidFinishDownload(
        download, platform::makeError(platform::Error::URLDomain, -999, QStringLiteral("cancelled")));
    EXPECT_FALSE(toolbar()->showsProgress());
    // Gives a set-up that was put off for a second time to run, so that a late change to the title
    // or the print state would be seen.
    advance(1000);
    EXPECT_EQ(browser->pageTitle(), "Account");
    EXPECT_TRUE(browser->canPrint());
    // A cancelled document must not open a preview.
    EXPECT_EQ(navigation->topViewController(), browser.get());

    // The same download again, but now the user stops it. The engine reports no end and the clock
    // does not move, so the page must be restored by the stop request itself.
    ASSERT_TRUE(client()->webViewEngineShouldKeepDownload(download));
    browser->webToolbarControllerDidRequestStopLoading(toolbar());
    EXPECT_FALSE(toolbar()->showsProgress());
    EXPECT_EQ(browser->pageTitle(), "Account");
    EXPECT_FALSE(browser->webView()->isLoading());
}

TEST_F(KRWebViewControllerTest, PrintingThePageHandsTheLiveViewToThePreview)
{
    showBrowser();
    pageLoads(QStringLiteral("http://pages.example/"));
    advance(1000);
    browser->printContent();
    settle();
    auto *preview = dynamic_cast<WebStandInPreview *>(navigation->topViewController());
    ASSERT_NE(preview, nullptr);
    // The cast checks that the preview got the kind of document info that stands for a web view,
    // which offers neither of the two conversions.
    auto info = std::dynamic_pointer_cast<KRWebViewInfo>(preview->documentInfos().value(0));
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->canBeConvertedToMHTML());
    EXPECT_FALSE(info->canBeConvertedToHTMLWithEmbeddedImages());
    EXPECT_EQ(preview->source(), "Web");
}

TEST_F(KRWebViewControllerTest, ThePhonePinViewBlocksLoadingUntilAccepted)
{
    // Set before the browser is shown, because the opening load would already have been asked for
    // afterwards.
    restrictions->required = true;
    showBrowser();
    ASSERT_NE(restrictions->lastPin, nullptr);
    EXPECT_TRUE(restrictions->lastPin->isPresented());
    // The engine may be missing or idle behind the PIN view; what counts is that nothing has been
    // asked of it.
    EXPECT_TRUE(engine == nullptr || engine->calls.isEmpty());
    EXPECT_EQ(browser->pageTitle(), platform::localizedString(QStringLiteral("cWeb")));
    // There is no print button at all here, in contrast to the disabled one of a page that is
    // loading.
    EXPECT_EQ(browser->navigationItem()->rightBarButtonItem(), nullptr);
    EXPECT_TRUE(analytics.lines().contains("screen /web/password"));

    restrictions->lastPin->accept();
    settle();
    ASSERT_TRUE(engine);
    // The opening load is asked for once, after the PIN is accepted.
    EXPECT_EQ(engine->calls, QStringList({ "load qrc:/Resources/Web/StartPage.html" }));
    EXPECT_FALSE(restrictions->lastPin->isPresented());
    EXPECT_NE(browser->navigationItem()->rightBarButtonItem(), nullptr);
}

TEST_F(KRWebViewControllerTest, ToolbarRequestsReachTheWebView)
{
    showBrowser();
    engine->calls.clear();
    toolbar()->addressTextField()->setText(QStringLiteral("other.example/x"));
    toolbar()->updateURLWithAddressFieldText();
    // Gives anything queued, such as a stop, its turn before the calls are compared.
    QCoreApplication::processEvents();
    // The new load replaces whatever the engine was loading; no stop goes before it.
    EXPECT_EQ(engine->calls, QStringList({ "load http://other.example/x" }));

    // Back goes only where the view can go.
    engine->calls.clear();
    browser->webToolbarControllerDidRequestGoBackward(toolbar());
    EXPECT_TRUE(engine->calls.isEmpty());
    // From here on the engine answers that it can go back, so the same request now gets through.
    engine->back = true;
    browser->webToolbarControllerDidRequestGoBackward(toolbar());
    EXPECT_EQ(engine->calls, QStringList({ "back" }));

    // An address that is not one is shown as the error page with the toolbar's text.
    toolbar()->setURL(QUrl(QStringLiteral("about:blank")), true, true);
    EXPECT_EQ(browser->errorViewController()->header(),
        platform::localizedString(QStringLiteral("cInvalidURL")).arg(QStringLiteral("about:blank")));
}

TEST_F(KRWebViewControllerTest, ResettingTheDataForgetsTheHistory)
{
    KRWebURLPrompter *prompter = KRWebURLPrompter::defaultPrompter();
    ASSERT_NE(prompter, nullptr);
    prompter->rememberURL(QUrl(QStringLiteral("http://pages.example/")));
    // No browser is open here: the call is static and works on the shared prompter.
    KRWebViewController::resetData();
    EXPECT_TRUE(prompter->allURLs().isEmpty());
    // The history has a file on disk too, which must go along with the entries in memory.
    EXPECT_FALSE(QFile::exists(prompter->URLCachePath()));
}

namespace {

// Collects the controllers a source asks to have presented. It holds them by shared pointer, so
// they stay alive for the checks that follow.
class WebSourcePresentations : public KRContentSourceDelegate
{
public:
    void contentSourceWantToPresentViewController(
        KRContentSource *, const std::shared_ptr<platform::ui::ViewController> &controller) override
    {
        presented << controller;
    }
    QList<std::shared_ptr<platform::ui::ViewController>> presented;
};

} // namespace

TEST_F(KRWebViewControllerTest, TheSourceIsRegisteredWithItsEntryData)
{
    EXPECT_TRUE(KRContentSourcesRegistry::registeredContentSources().contains(QStringLiteral("KRWebContentSource")));
    KRWebContentSource source;
    EXPECT_EQ(source.name(), "Web");
    EXPECT_EQ(source.weight(), 2);
    EXPECT_EQ(source.title(), platform::localizedString(QStringLiteral("cWeb")));
    // The source hands out a bare pointer and the test takes ownership of it, so the cell is
    // deleted here, before the source goes.
    std::unique_ptr<platform::ui::TableViewCell> cell(source.contentCell());
    EXPECT_EQ(cell->reuseIdentifier(), "kKRWebContentSourceCellIdentifier");
    // The home screen asks more than once; every answer is the one cell.
    EXPECT_EQ(source.contentCell(), cell.get());
    // A phone always opens the browser: it asks for the PIN inside.
    restrictions->required = true;
    // A new source is made after the lock is set, because setting the fake's flag tells no
    // listener and the first source would not hear of it.
    KRWebContentSource locked;
    EXPECT_FALSE(locked.isContentViewControllerModal());
    EXPECT_TRUE(std::dynamic_pointer_cast<KRWebViewController>(locked.contentViewController()));
}

TEST_F(KRWebViewControllerTest, ATabletAsksForThePinEachTimeTheBrowserOpens)
{
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
    restrictions->required = true;
    KRWebContentSource source;
    WebSourcePresentations presentations;
    source.addDelegate(&presentations);
    // The second round shows that access granted in the first does not last past the dismissal.
    for (int opening = 0; opening < 2; ++opening) {
        EXPECT_TRUE(source.isContentViewControllerModal());
        auto gate = std::dynamic_pointer_cast<KRNavigationController>(source.contentViewController());
        ASSERT_TRUE(gate);
        EXPECT_EQ(gate->modalPresentationStyle(), platform::ui::ViewController::ModalPresentationStyle::FormSheet);
        ASSERT_NE(restrictions->lastPin, nullptr);
        // Read after the gate has been made in this round, since the source puts up a new PIN
        // screen each time.
        auto *pin = restrictions->lastPin;
        pin->accept();
        // Accepting the PIN makes the source ask its delegate to present the browser, once in each
        // round.
        ASSERT_EQ(presentations.presented.size(), opening + 1);
        EXPECT_TRUE(std::dynamic_pointer_cast<KRColumnViewController>(presentations.presented.last()));
        EXPECT_TRUE(restrictions->accepted);
        // With access granted the source no longer asks for a modal gate, until it is dismissed.
        EXPECT_FALSE(source.isContentViewControllerModal());
        source.contentSourceDidDismiss();
        EXPECT_FALSE(restrictions->accepted);
    }
    EXPECT_EQ(restrictions->standaloneScreens, 2);
    // The delegate was declared after the source and is destroyed first, so the source must not be
    // left with a pointer to it.
    source.removeDelegate(&presentations);
}

TEST_F(KRWebViewControllerTest, SwitchingTheLockOnReadsTheWebAreaAgain)
{
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
    KRWebContentSource source;
    EXPECT_FALSE(source.isRestrictionsEnabled());
    // On a tablet the type of the controller tells the two answers apart: a column view controller
    // is the browser, a navigation controller is the PIN gate.
    EXPECT_TRUE(std::dynamic_pointer_cast<KRColumnViewController>(source.contentViewController()));

    // The lock comes on with the area already locked: no area change is told.
    restrictions->required = true;
    // Changing the flag in the fake tells nobody, so the test informs the listeners itself.
    for (KRWebRestrictionsListener *listener : restrictions->listeners)
        listener->webRestrictionsDidEnable(true);
    EXPECT_TRUE(source.isRestrictionsEnabled());
    // Nobody has entered a PIN yet, so switching the lock on must leave the source without access.
    EXPECT_FALSE(source.isAccessGranted());
    EXPECT_TRUE(std::dynamic_pointer_cast<KRNavigationController>(source.contentViewController()));

    // Switched off: straight to the browser.
    restrictions->required = false;
    for (KRWebRestrictionsListener *listener : restrictions->listeners)
        listener->webRestrictionsDidEnable(false);
    EXPECT_FALSE(source.isRestrictionsEnabled());
    EXPECT_TRUE(std::dynamic_pointer_cast<KRColumnViewController>(source.contentViewController()));
}

// An address typed while the page the browser opened on is still loading. The web engine tells
// the end of a stopped load only on a later turn; when the next load has begun by then, it never
// tells that load's end (the page still shows, with its title). A load asked for without a stop
// replaces the one under way and ends once. Either way the typed page ends printable, with no
// error shown.
TEST_F(KRWebViewControllerTest, AnAddressTypedWhileTheLastPageLoadsEndsPrintable)
{
    const QString account = QStringLiteral("http://pages.example/account");
    const QString order = QStringLiteral("http://pages.example/order");
    showBrowser();
    engine->request = QUrl(account);
    engine->pageTitle = QStringLiteral("Your account");
    // The first page starts and gets its title but is never told as finished, so it is still
    // loading when the new address is typed.
    ASSERT_TRUE(client()->webViewEngineShouldStartLoad(QUrl(account), platform::WebViewNavigationType::Other, true));
    client()->webViewEngineDidStartLoad();
    client()->webViewEngineTitleDidChange();
    // Drops the opening load, so that a stop found later comes from the typed address.
    engine->calls.clear();

    toolbar()->addressTextField()->setText(QStringLiteral("pages.example/order"));
    toolbar()->updateURLWithAddressFieldText();
    ASSERT_TRUE(engine->calls.contains("load " + order)) << engine->calls.join(',').toStdString();
    ASSERT_TRUE(client()->webViewEngineShouldStartLoad(QUrl(order), platform::WebViewNavigationType::Other, true));
    QCoreApplication::processEvents();
    // Both ways of replacing a load are accepted. The test looks at which one was used and then
    // plays the events the engine would send for it.
    const bool stopped = engine->calls.contains("stop");
    if (stopped)
        client()->webViewEngineDidFailLoad(platform::makeError(platform::Error::URLDomain, -999, QString()));
    // The engine's answers change to the new page after the late failure has been told. While that
    // failure is handled the engine still gives the old address and title, although the new load
    // has begun.
    engine->request = QUrl(order);
    engine->location = order;
    engine->pageTitle = QStringLiteral("Monthly report");
    client()->webViewEngineTitleDidChange();
    // The title follows the engine's event straight away, before any set-up.
    EXPECT_EQ(browser->pageTitle(), "Monthly report");
    // After a stop no finish is sent, so the cancelled end of the old load and the title change
    // have to be enough for the page to become printable.
    if (!stopped)
        client()->webViewEngineDidFinishLoad();
    advance(1000);

    EXPECT_TRUE(browser->canPrint()) << engine->calls.join(',').toStdString();
    EXPECT_TRUE(printButtonEnabled());
    EXPECT_EQ(browser->pageTitle(), "Monthly report");
    EXPECT_FALSE(browser->webView()->isLoading());
    EXPECT_EQ(browser->errorViewController()->view()->superview(), nullptr);
    EXPECT_EQ(toolbar()->addressTextField()->text(), "pages.example/order");
    // The newest remembered address is the typed page, not the one it replaced.
    EXPECT_EQ(KRWebURLPrompter::defaultPrompter()->lastRememberedURL(), QUrl(order));
}
