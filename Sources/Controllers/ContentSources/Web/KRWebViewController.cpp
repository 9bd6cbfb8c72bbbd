/*
 * Runs the browser screen: a toolbar on top, a web view below and the state that ties them
 * together. Toolbar requests become loads, and the web view's callbacks update the title, lock,
 * progress and print button. One second after the last finished load, a set-up step makes the page
 * printable and remembers its address; a caught document runs that step at once and opens in the
 * print preview. The first appearance loads the last address, or on a phone may ask for a passcode
 * first. The web view's delegate is detached while the screen is away.
 */
#include "KRWebViewController.h"

#include "KRWebToolbarControllerBase.h"
#include "KRWebURLPrompter.h"

#include "Sources/preview/KRContentPreviewController.h"
#include "Sources/ui/KRAlertController.h"
#include "Sources/ui/KRBarButtonItem.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/KRSuggestionViewController.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/ViewControllerNavigationAdditions.h"
#include "Sources/ui/ViewControllerUIAdditions.h"

#include "documents/DocumentInfos/KRFileDocumentInfo.h"
#include "documents/SavedPages/KRHTMLInfo.h"
#include "foundation/KRGATracker.h"
#include "foundation/KRResetAppDataHandler.h"
#include "foundation/MIMETypeStringExtension.h"
#include "foundation/URLExtension.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/URLConnection.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScrollView.h"

#include <QtCore/QFileInfo>

using namespace std::chrono_literals;

namespace {

// Registered during static initialisation, so a data reset reaches the browser's history even when
// no browser was opened. The constant exists only to run the lambda.
const bool kWebViewControllerResetRegistered = [] {
    KRResetAppDataHandler::registerResetConsumerClass(
        QStringLiteral("KRWebViewController"), &KRWebViewController::resetData);
    return true;
}();

constexpr unsigned WebViewControllerFlexibleSize = 2 | 16;
const QString WebViewControllerNetworkDomain = QStringLiteral("kCFErrorDomainCFNetwork");
const QString WebViewControllerEngineDomain = QStringLiteral("WebKitErrorDomain");

// A stored setting wins over the bundled "Defaults" list. With neither, the value is invalid and
// its text is empty, so callers get an empty address or host.
QVariant webBundleDefault(const QString &key)
{
    const QVariant stored = platform::UserDefaults::standard().objectForKey(key);
    if (stored.isValid())
        return stored;
    if (const auto defaults = platform::Bundle::main().propertyListForResource(QStringLiteral("Defaults")))
        return defaults->toMap().value(key);
    return {};
}

// The application's own pages (the start page) have no address to show or remember.
QUrl addressToShow(const QUrl &URL)
{
    // Other addresses come back unchanged. The empty result is what later keeps
    // setupUIForLoadedPage from remembering such a page.
    return URL.scheme().compare(QLatin1String("qrc"), Qt::CaseInsensitive) == 0 ? QUrl() : URL;
}

bool isPhone()
{
    return !MPUIBuilder::isTablet();
}

// A styled item shows its state on a button of its own, which only its own setter reaches.
void setPrintItemEnabled(platform::ui::BarButtonItem *item, bool enabled)
{
    if (auto *styled = qobject_cast<KRBarButtonItem *>(item))
        styled->setEnabled(enabled);
    else
        item->setEnabled(enabled);
}

} // namespace

void KRWebViewController::registerUserAgent()
{
    static bool registered = false;
    if (registered || !platform::WebView::isAvailable())
        return;
    // Set only once the engine is available, so an earlier call without it can be repeated. An
    // empty engine agent is not tried again, because the flag is already set by then.
    registered = true;
    const QString engine = platform::WebView::defaultUserAgent();
    if (engine.isEmpty())
        return;
    const QString agent = QStringLiteral("%1 %2").arg(engine, QStringLiteral("Safari/8536.25"));
    platform::UserDefaults::standard().registerDefaults({ { UserAgentKey, agent } });
    platform::WebView::setUserAgent(agent);
}

void KRWebViewController::resetData()
{
    if (KRWebURLPrompter *prompter = KRWebURLPrompter::defaultPrompter())
        prompter->removeAllURLs();
}

QUrl KRWebViewController::defaultStartAddress()
{
    return QUrl(webBundleDefault(StartAddressKey).toString());
}

QString KRWebViewController::searchHost()
{
    return webBundleDefault(SearchHostKey).toString();
}

KRWebViewController::KRWebViewController(KRUIKitWebView::EngineFactory engineFactory)
    : m_engineFactory(std::move(engineFactory))
{
    // The real engine's agent is set before the first page view exists.
    if (!m_engineFactory)
        registerUserAgent();
}

// The order matters: the scheduled set-up and the signal connections call into this object, so
// they go first, and the delegate is cleared before the stop so that its callbacks do not reach a
// controller being destroyed. The toolbar controller is shared and may live on, so it must forget
// this object too.
KRWebViewController::~KRWebViewController()
{
    cancelPendingSetup();
    m_validatePinView.reset();
    if (m_webView) {
        m_webView->setAllowCatchSupportedDocumentTypes(false);
        disconnect(m_webView, nullptr, this, nullptr);
        m_webView->setDelegate(nullptr);
        m_webView->stopLoading();
    }
    if (m_toolbarController)
        m_toolbarController->setDelegate(nullptr);
}

// Made on first use with the delegate already set. The destructor and the orientation methods test
// m_toolbarController directly instead, so that they never create a toolbar just to ask it
// something.
KRWebToolbarController *KRWebViewController::toolbarController()
{
    if (!m_toolbarController) {
        m_toolbarController = KRWebToolbarController::webToolbarController();
        m_toolbarController->setDelegate(this);
    }
    return m_toolbarController.get();
}

KRSuggestionViewController *KRWebViewController::errorViewController()
{
    if (!m_errorViewController) {
        m_errorViewController = std::make_shared<KRSuggestionViewController>();
        m_errorViewController->setContentAlignment(1);
        m_errorViewController->setIcon(KRUIBuilder::image(QStringLiteral("brower_warning")));
    }
    return m_errorViewController.get();
}

QString KRWebViewController::pageTitle() const
{
    auto *self = const_cast<KRWebViewController *>(this);
    const QString title = self->navigationItem()->title();
    return title.isEmpty() ? self->title() : title;
}

void KRWebViewController::setPageTitle(const QString &title)
{
    const QString shown = title.isNull() ? QString(QLatin1String("")) : title;
    navigationItem()->setTitle(shown);
    setTitle(shown);
}

void KRWebViewController::viewDidLoad()
{
    KRViewController::viewDidLoad();
    const QSizeF screen = platform::Device::current().mainScreenSize();
    view()->setFrame(QRectF(QPointF(0, 0), screen));
    // This call also creates m_toolbarController, which is used directly below.
    platform::ui::View *bar = toolbarController()->view();
    bar->setAutoresizingMask(bar->autoresizingMask() | 2);
    addChildViewController(m_toolbarController);
    view()->addSubview(bar);
    const qreal top = bar->frame().bottom();
    // The web view takes what the toolbar leaves: on a 320 by 480 screen with a bar ending at 64,
    // it starts at 64 and is 416 high.
    m_webView = new KRUIKitWebView(QRectF(0, top, screen.width(), screen.height() - top), m_engineFactory);
    m_webView->setDelegate(this);
    m_webView->setContentMode(platform::ui::ContentMode(1));
    m_webView->setAutoresizingMask(WebViewControllerFlexibleSize);
    view()->addSubview(m_webView);
    // Keeps the toolbar in step when the address changes during a load, before
    // webViewDidFinishLoad sets it again.
    connect(m_webView, &KRWebView::URLChanged, this,
        [this] { toolbarController()->setURL(addressToShow(m_webView->URL())); });
    connect(m_webView, &KRWebView::titleChanged, this, &KRWebViewController::updateTitle);
    // A page that turns out not to be all secure loses its lock at once.
    connect(m_webView, &KRWebView::hasOnlySecureContentChanged, this,
        [this] { toolbarController()->setShowingEncryptionLock(m_webView->hasOnlySecureContent()); });

    toolbarController()->setGoingBackwardEnabled(false);
    toolbarController()->setGoingForwardEnabled(false);
    setPageTitle(platform::localizedString(QStringLiteral("cUntitled")));
    setUpPrintButtonAnimated(false);
    // Used up by the first appearance, in viewWillAppear when a passcode is needed and otherwise
    // in viewDidAppear, so that the start page is loaded once.
    m_firstLaunch = true;
    KRGATracker::trackScreen(QStringLiteral("/web"));
}

void KRWebViewController::viewWillAppear(bool animated)
{
    KRViewController::viewWillAppear(animated);
    if (isPhone() && m_firstLaunch && KRWebRestrictions::current().isWebPasscodeRequired()) {
        // Clearing the flag here keeps viewDidAppear from loading a page behind the passcode view;
        // the load then comes from pinViewControllerDidValidatePin.
        m_firstLaunch = false;
        KRGATracker::trackScreen(QStringLiteral("/web/password"));
        if (!m_validatePinView) {
            // The callback is handed to the passcode view and may outlive this controller, so it
            // holds a guarded pointer.
            QPointer<KRWebViewController> self(this);
            m_validatePinView = KRWebRestrictions::current().makeInScreenPinView([self] {
                if (self)
                    self->pinViewControllerDidValidatePin();
            });
        }
        if (m_validatePinView)
            m_validatePinView->presentInViewController(this, false);
        setPageTitle(platform::localizedString(QStringLiteral("cWeb")));
        removePrintButtonAnimated(false);
    }
}

void KRWebViewController::viewDidAppear(bool animated)
{
    // Restores what viewDidDisappear took away, and does so before the first load, whose callbacks
    // would otherwise be lost.
    if (m_webView)
        m_webView->setDelegate(this);
    if (m_firstLaunch) {
        m_firstLaunch = false;
        if (!m_validatePinView || !m_validatePinView->isPresented())
            loadLastVisitedURL();
    }
    KRViewController::viewDidAppear(animated);
}

void KRWebViewController::viewWillDisappear(bool animated)
{
    KRViewController::viewWillDisappear(animated);
    if (m_toolbarController)
        m_toolbarController->viewWillDisappear(animated);
}

void KRWebViewController::viewDidDisappear(bool animated)
{
    KRViewController::viewDidDisappear(animated);
    // The pending set-up would change the toolbar and the history for a screen that is gone. The
    // delegate is cleared before the stop, so that the stopped load's callbacks are not handled
    // here.
    cancelPendingSetup();
    if (m_webView) {
        m_webView->setDelegate(nullptr);
        m_webView->stopLoading();
    }
}

void KRWebViewController::pinViewControllerDidValidatePin()
{
    if (m_validatePinView)
        m_validatePinView->dismissAnimated(true);
    loadLastVisitedURL();
    // Brings back the button that viewWillAppear removed while the passcode was asked for.
    setUpPrintButtonAnimated(true);
}

void KRWebViewController::loadURL(const QUrl &URL)
{
    if (!m_webView)
        return;
    // Catching is turned on before the load starts, so that the answer to this very load can
    // already be caught.
    m_webView->setAllowCatchSupportedDocumentTypes(true);
    m_webView->loadRequest(URL.isEmpty() ? defaultStartAddress() : URL);
}

// Prefers the newest remembered address and falls back to the default one when there is no store
// or the store is empty. The toolbar gets the address at once instead of waiting for the web view
// to report it.
void KRWebViewController::loadLastVisitedURL()
{
    KRWebURLPrompter *prompter = KRWebURLPrompter::defaultPrompter();
    QUrl start = prompter ? prompter->lastRememberedURL() : QUrl();
    if (start.isEmpty())
        start = defaultStartAddress();
    toolbarController()->setURL(addressToShow(start));
    loadURL(start);
}

void KRWebViewController::stopWebViewLoading()
{
    if (m_webView)
        m_webView->stopLoading();
}

void KRWebViewController::stopLoading()
{
    // The progress is cleared here because webViewDidFailLoadWithError can return early without
    // touching it.
    toolbarController()->setShowsProgress(false);
    stopWebViewLoading();
    // The page on screen stays; so does its title, not the one of the load.
    updateTitle();
}

void KRWebViewController::cancelPendingSetup()
{
    // Zero means nothing is pending. The id is zeroed as it is handed over, so a second call does
    // nothing.
    if (m_pendingSetup)
        platform::Scheduler::current().cancel(std::exchange(m_pendingSetup, 0));
}

void KRWebViewController::updateTitle()
{
    const QString title = m_webView ? m_webView->title() : QString();
    setPageTitle(title.isEmpty() ? platform::localizedString(QStringLiteral("cUntitled")) : title);
}

void KRWebViewController::updateNavigationButtons()
{
    toolbarController()->setGoingBackwardEnabled(m_webView && m_webView->canGoBack());
    toolbarController()->setGoingForwardEnabled(m_webView && m_webView->canGoForward());
}

// Marks the shown page as ready. It runs from the delayed call after a finished load, and directly
// for a caught document and for one kind of failed load.
void KRWebViewController::setupUIForLoadedPage()
{
    // When the scheduler made this call, the id is spent and must not be cancelled later.
    m_pendingSetup = 0;
    setCanPrint(true);
    updateTitle();
    toolbarController()->setShowsProgress(false);
    updateNavigationButtons();
    // The address is taken from the toolbar, not the web view. An application page gives an empty
    // one here and leaves the history alone.
    const QUrl loaded = addressToShow(toolbarController()->URL());
    KRWebURLPrompter *prompter = KRWebURLPrompter::defaultPrompter();
    if (prompter && !loaded.isEmpty())
        prompter->rememberURL(loaded);
}

void KRWebViewController::setCanPrint(bool canPrint)
{
    if (canPrint == m_canPrint)
        return;
    // Stored even when the right slot holds the cancel button or nothing; setUpPrintButtonAnimated
    // applies the value when the print button returns.
    m_canPrint = canPrint;
    const auto right = navigationItem()->rightBarButtonItem();
    // The mark tells the print button from the cancel button, which shares the slot and must stay
    // enabled while an address is edited.
    if (right && right->property("webPrintButton").toBool())
        setPrintItemEnabled(right.get(), canPrint);
    toolbarController()->setCanPrint(canPrint);
}

void KRWebViewController::setUpPrintButtonAnimated(bool animated)
{
    auto item = std::make_shared<platform::ui::BarButtonItem>(platform::localizedString(QStringLiteral("cPrint")),
        platform::ui::BarButtonItem::Style::Done, [this](platform::ui::BarButtonItem *) { printContent(); });
    if (const auto builder = ViewControllerUIAdditions::UIBuilder(this))
        item = builder->setupNavigationBarButtonItem(item, MPUIBuilder::PositionRight);
    // Marked after styling: the builder hands back an item of its own.
    item->setProperty("webPrintButton", true);
    setPrintItemEnabled(item.get(), m_canPrint);
    navigationItem()->setRightBarButtonItem(item, animated);
}

// Takes the print button's place during editing. The item is left unmarked, so setCanPrint does
// not touch it.
void KRWebViewController::setUpCancelButtonAnimated(bool animated)
{
    QPointer<KRWebViewController> self(this);
    auto item = std::make_shared<platform::ui::BarButtonItem>(platform::localizedString(QStringLiteral("cCancel")),
        platform::ui::BarButtonItem::Style::Bordered, [self](platform::ui::BarButtonItem *) {
            if (self)
                self->toolbarController()->cancelEditing(nullptr);
        });
    if (const auto builder = ViewControllerUIAdditions::UIBuilder(this))
        item = builder->setupNavigationBarButtonItem(item, MPUIBuilder::PositionRight);
    navigationItem()->setRightBarButtonItem(item, animated);
}

void KRWebViewController::removePrintButtonAnimated(bool animated)
{
    navigationItem()->setRightBarButtonItem(nullptr, animated);
}

// Loading.

void KRWebViewController::webViewDidStartLoad(KRWebView *)
{
    // The error page lies over the web view and has to go before the new page can be seen. The
    // flag also avoids creating an error controller just to dismiss it.
    if (m_errorShown) {
        errorViewController()->dismiss();
        m_errorShown = false;
    }
    toolbarController()->setShowingEncryptionLock(m_webView->hasOnlySecureContent());
    setPageTitle(platform::localizedString(QStringLiteral("cLoadingEllipsis")));
    // Printing stays off until the set-up step runs, so a half-loaded page cannot be printed.
    setCanPrint(false);
    toolbarController()->setShowsProgress(true);
}

void KRWebViewController::webViewDidFinishLoad(KRWebView *)
{
    toolbarController()->setShowsProgress(false);
    updateNavigationButtons();
    toolbarController()->setURL(addressToShow(m_webView->URL()));
    // A burst of frame loads ends in one set-up a second after the last.
    cancelPendingSetup();
    // Finishes at 0, 400 and 900 ms give a single set-up at 1900 ms.
    m_pendingSetup = platform::Scheduler::current().schedule(1000ms, this, [this] { setupUIForLoadedPage(); });
}

void KRWebViewController::webViewDidGetResponseForDocument(
    KRWebView *view, const platform::HTTPURLResponsePtr &response)
{
    webViewDidGetResponseForDocument(view, response, nullptr);
}

void KRWebViewController::webViewDidGetResponseForDocument(
    KRWebView *, const platform::HTTPURLResponsePtr &response, const std::shared_ptr<KRFile> &file)
{
    // The server's name comes first, then the last part of the path: "/docs/a.pdf" gives "a.pdf",
    // while a path ending in a slash gives an empty name.
    QString name = response->suggestedFilename();
    if (name.isEmpty())
        name = QFileInfo(response->URL().path()).fileName();
    // An earlier finished load may have a set-up waiting. It is cancelled and run now, so that it
    // neither repeats nor fires while the preview is opening.
    cancelPendingSetup();
    setupUIForLoadedPage();
    printContentWithURL(response->URL(), response->allHeaderFields(), name, file);
}

// Failures are filtered in stages: an address the engine could not take is handled first, then
// codes and domains that need no message are dropped, and what remains stops the load and is
// shown.
void KRWebViewController::webViewDidFailLoadWithError(KRWebView *, const platform::ErrorPtr &error)
{
    if (!error)
        return;
    if (error->domain() == platform::Error::URLDomain && error->code() == -1002) {
        // The page on screen is kept, so the toolbar is set up as after a normal load before the
        // failing address is handed to the system or reported.
        setupUIForLoadedPage();
        const QUrl failing = error->userInfo().value(platform::ErrorFailingURLKey).toUrl();
        if (MPExtension::isBuildInApplicationURL(failing)) {
            platform::ui::Application::shared().openURL(failing);
            return;
        }
        showError(error, failing);
        return;
    }
    const QUrl current = m_webView ? m_webView->request() : QUrl();
    if (error->code() == -999 || current.isEmpty())
        return;
    const QString domain = error->domain();
    const bool knownDomain = domain == WebViewControllerEngineDomain || domain == platform::Error::URLDomain
        || domain == WebViewControllerNetworkDomain;
    // Code -1009 passes from any domain. Code 204 is dropped even from a known domain, and any
    // other code passes only when its domain is one of the three.
    if ((error->code() == 204 || !knownDomain) && error->code() != -1009)
        return;
    updateTitle();
    // Has to come before showError: stopLoading restores the page's title, which would otherwise
    // overwrite the error title.
    stopLoading();
    showError(error, current);
}

// Has three outcomes: code 102 gives an alert and leaves printing on, code -1009 gives an alert
// and leaves it off, and anything else, a null error included, puts the error page over the web
// view.
void KRWebViewController::showError(const platform::ErrorPtr &error, const QUrl &)
{
    setCanPrint(false);
    if (error && error->code() == 102) {
        auto *alert
            = new KRDismissableAlertView(QString(), platform::localizedString(QStringLiteral("cFileTypeNotSupported")),
                nullptr, platform::localizedString(QStringLiteral("cOK")));
        alert->show();
        // The page on screen is still the one that was there, so it can be printed again.
        setCanPrint(true);
        return;
    }
    if (error && error->code() == -1009) {
        const QString bundleName
            = platform::Bundle::main().objectForInfoDictionaryKey(QStringLiteral("CFBundleName")).toString();
        auto *alert = new KRDismissableAlertView(platform::localizedString(QStringLiteral("cCannotOpenPageTitle")),
            platform::localizedString(QStringLiteral("cCannotOpenPage")).arg(bundleName), nullptr,
            platform::localizedString(QStringLiteral("cOK")));
        alert->show();
        return;
    }
    setPageTitle(platform::localizedString(QStringLiteral("cYouHaveError")));
    const QString description
        = error ? error->userInfo().value(platform::Error::LocalizedDescriptionKey).toString() : QString();
    KRSuggestionViewController *page = errorViewController();
    page->setHeader(description.isEmpty() ? platform::localizedString(QStringLiteral("cWeCouldntReachTheServerTitle"))
                                          : description);
    page->setText(platform::localizedString(QStringLiteral("cWeCouldntReachTheServerDescription")));
    if (m_webView)
        page->showInView(m_webView);
    // Tells webViewDidStartLoad that there is an error page to dismiss.
    m_errorShown = true;
    toolbarController()->setShowingEncryptionLock(false);
    KRGATracker::trackScreen(QStringLiteral("/web/error-page-not-found"));
}

// Toolbar requests.

void KRWebViewController::webToolbarControllerDidRequestLoadingURL(KRWebToolbarController *, const QUrl &URL)
{
    // Turned off at once instead of at the start callback, so that the old page is not printed in
    // place of the requested one.
    setCanPrint(false);
    stopWebViewLoading();
    loadURL(URL);
}

void KRWebViewController::webToolbarControllerDidRequestReload(KRWebToolbarController *)
{
    setCanPrint(false);
    // Loads the toolbar's address anew instead of reloading the web view. On an application page
    // that address is empty, and loadURL then opens the default start address.
    loadURL(toolbarController()->URL());
}

void KRWebViewController::webToolbarControllerDidRequestGoForward(KRWebToolbarController *)
{
    if (!m_webView || !m_webView->canGoForward())
        return;
    setCanPrint(false);
    m_webView->goForward();
}

void KRWebViewController::webToolbarControllerDidRequestGoBackward(KRWebToolbarController *)
{
    if (!m_webView || !m_webView->canGoBack())
        return;
    setCanPrint(false);
    m_webView->goBack();
}

void KRWebViewController::webToolbarControllerDidRequestStopLoading(KRWebToolbarController *)
{
    stopLoading();
}

void KRWebViewController::webToolbarControllerDidRequestSearchWithText(KRWebToolbarController *, const QString &text)
{
    // Escaped as a query value: "&", "+" and "=" would otherwise change the query. Sent over TLS:
    // what a person searches for is theirs, and the answer must come from the service itself.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    // The text " a&b c " ends up as "q=a%26b%20c". The address is built from encoded bytes, so
    // these escapes are not escaped again, and toAce turns a host with non-ASCII letters into the
    // ASCII form such bytes need.
    const QByteArray escaped = QUrl::toPercentEncoding(trimmed);
    const QUrl results = QUrl::fromEncoded(
        QByteArrayLiteral("https://") + QUrl::toAce(searchHost()) + QByteArrayLiteral("/search?q=") + escaped,
        QUrl::StrictMode);
    stopWebViewLoading();
    loadURL(results);
}

void KRWebViewController::webToolbarControllerDidEnterInvalidURL(
    KRWebToolbarController *, const QUrl &URL, const platform::ErrorPtr &error)
{
    showError(error, URL);
}

void KRWebViewController::webToolbarControllerDidRequestPrint(KRWebToolbarController *)
{
    view()->endEditing(true);
    // The layer stays over the browser while the preview is open; cancelEditing takes it away.
    installTranslucentView();
    printContent();
}

void KRWebViewController::webToolbarControllerRequestSetupCancelButton(KRWebToolbarController *)
{
    setUpCancelButtonAnimated(true);
}

void KRWebViewController::webToolbarControllerRequestRemoveCancelButton(KRWebToolbarController *)
{
    // Editing is over, so the print button gets its slot back, enabled or not according to
    // m_canPrint.
    setUpPrintButtonAnimated(true);
    updateNavigationButtons();
}

// Printing.

void KRWebViewController::printContent()
{
    // Prints the page as it stands in the web view; the info gets a null web view when the
    // screen's views have not been made yet.
    auto info = std::make_shared<KRWebViewInfo>();
    info->setWebView(m_webView ? m_webView->printableWebView() : nullptr);
    info->setCanBeConvertedToMHTML(false);
    info->setCanBeConvertedToHTMLWithEmbeddedImages(false);
    presentPreview(KRContentPreviewController::contentPreviewWithDocumentInfo(info));
}

// Despite its name, requestHeaders carries the response's header fields when called from
// webViewDidGetResponseForDocument, which is why a Content-Type can be read from it below.
void KRWebViewController::printContentWithURL(
    const QUrl &URL, const QVariantMap &requestHeaders, const QString &title, const std::shared_ptr<KRFile> &file)
{
    KRDocumentInfoPtr info = KRDocumentInfo::documentInfoWithURL(URL);
    if (!info)
        return;
    info->setDocumentURLHeaders(requestHeaders);
    info->setTitle(title);
    // The browser's own answer, fetched in its session: nothing is fetched again without it.
    if (auto *remote = dynamic_cast<KRFileDocumentInfo *>(info.get()); remote && file) {
        remote->setFile(file);
        // The header's type is used when it is a known document type; otherwise the title's
        // extension decides, as with "a.pdf". When both are unknown, the info keeps the type it
        // already had.
        const QString type = MPMIMETypeStringExtension::MIMETypeFromContentType(
            requestHeaders.value(QStringLiteral("Content-Type")).toString());
        if (MPMIMETypeStringExtension::documentTypeFromMIMEType(type) != MPDocumentTypeUnknown)
            info->setMIMEType(type);
        else if (const QString byName = MPMIMETypeStringExtension::MIMETypeFromPathExtension(title);
                 MPMIMETypeStringExtension::documentTypeFromMIMEType(byName) != MPDocumentTypeUnknown)
            info->setMIMEType(byName);
    }
    presentPreview(KRContentPreviewController::contentPreviewWithDocumentInfos({ info }));
}

void KRWebViewController::presentPreview(const std::shared_ptr<KRContentPreviewController> &preview)
{
    if (!preview)
        return;
    preview->setSource(SourceName);
    preview->setDisableUIRotation(true);
    m_preview = preview;
    presentPreviewInPortraitOrientationIfNeeded(preview);
}

// On a phone at orientation 3 or 4 the push has to wait for the screen to turn. The flag limits
// the orientations, a blank controller is shown and dismissed to make the system ask for them
// again, and the push happens once this view has appeared again.
void KRWebViewController::presentPreviewInPortraitOrientationIfNeeded(
    const std::shared_ptr<KRContentPreviewController> &preview)
{
    const int orientation = platform::ui::Application::shared().statusBarOrientation();
    platform::ui::NavigationController *navigation = navigationController();
    if (isPhone() && (orientation == 3 || orientation == 4) && navigation) {
        // Set before the blank controller is shown, because supportedInterfaceOrientations reads
        // it.
        m_forcingPortraitOrientation = true;
        QPointer<KRWebViewController> self(this);
        // The block holds the preview by shared pointer, which keeps it alive until the push, but
        // only a guarded pointer to this controller.
        setCompletionBlockOnDidAppear([self, preview] {
            if (!self)
                return;
            ViewControllerNavigationAdditions::pushViewController(self, preview, true);
            // Portrait stays forced until this view has gone from the screen, so that it does not
            // turn back during the push.
            self->setCompletionBlockOnDidDisappear([self] {
                if (self)
                    self->m_forcingPortraitOrientation = false;
            });
        });
        // Shown and taken away at once, so that the screen comes back in portrait.
        auto blank = std::make_shared<platform::ui::ViewController>();
        blank->view()->setBackgroundColor(Qt::white);
        navigation->presentViewController(blank, false);
        navigation->dismissViewControllerAnimated(false);
        return;
    }
    ViewControllerNavigationAdditions::pushViewController(this, preview, true);
}

void KRWebViewController::installTranslucentView()
{
    if (m_translucentView)
        return;
    m_translucentView = new KRWebTranslucentView();
    m_translucentView->setHandler(this);
    // The layer starts at the top of the view, so it covers the toolbar as well: with a web view
    // from 64 to 480 it spans 0 to 480.
    const qreal bottom = m_webView ? m_webView->frame().bottom() : view()->bounds().height();
    m_translucentView->setFrame(QRectF(0, 0, view()->bounds().width(), bottom));
    m_translucentView->setAutoresizingMask(WebViewControllerFlexibleSize);
    view()->addSubview(m_translucentView);
    // The background colour depends on whether m_translucentView is set, so the refresh follows
    // the assignment here and the reset in uninstallTranslucentView.
    if (KRColumnViewController *column = ViewControllerFinderAdditions::columnViewController(this))
        column->updateColumnBackgroundColor();
}

void KRWebViewController::uninstallTranslucentView()
{
    if (!m_translucentView)
        return;
    m_translucentView->removeFromSuperview();
    // Deleted later, not at once: this can run inside the layer's own touchesBegan, which goes on
    // to use the layer after the handler returns.
    m_translucentView->deleteLater();
    m_translucentView = nullptr;
    if (KRColumnViewController *column = ViewControllerFinderAdditions::columnViewController(this))
        column->updateColumnBackgroundColor();
}

void KRWebViewController::cancelEditing(platform::ui::View *)
{
    uninstallTranslucentView();
    // On a tablet, whatever was pushed above this controller, such as a preview column, is closed
    // as well.
    if (!isPhone())
        ViewControllerNavigationAdditions::popToViewController(this, this, true);
}

QColor KRWebViewController::prefferedColumnBackgroundColor()
{
    // The darker grey is the lighter one under the tablet's quarter-black layer: 0.9412 times 0.75
    // is 0.7059, so column and dimmed browser match.
    const qreal level = m_translucentView ? 0.7059 : 0.9412;
    return QColor::fromRgbF(level, level, level, 1);
}

// Orientation.

unsigned KRWebViewController::supportedInterfaceOrientations() const
{
    // Comes before the toolbar's own answer, which could otherwise allow the orientation that is
    // being left.
    if (m_forcingPortraitOrientation)
        return 2;
    return m_toolbarController ? m_toolbarController->supportedInterfaceOrientations()
                               : KRViewController::supportedInterfaceOrientations();
}

bool KRWebViewController::shouldAutorotate() const
{
    return m_toolbarController ? m_toolbarController->shouldAutorotate() : true;
}

void KRWebViewController::didRotateFromInterfaceOrientation(int orientation)
{
    KRViewController::didRotateFromInterfaceOrientation(orientation);
    // Passed on by hand, and only to a toolbar that already exists.
    if (m_toolbarController)
        m_toolbarController->didRotateFromInterfaceOrientation(orientation);
    // The page lays itself out again for the new width.
    if (m_webView)
        m_webView->setNeedsLayout();
}
