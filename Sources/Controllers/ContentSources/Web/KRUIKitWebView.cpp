#include "KRUIKitWebView.h"

#include "foundation/KRAutoremovableFile.h"
#include "foundation/URLExtension.h"
#include "platform/URLConnection.h"
#include "platform/ui/Application.h"

#include <QtCore/QFileInfo>

using namespace std::chrono_literals;

namespace {

// The error the page view reports for content it does not show.
constexpr qint64 UIKitWebViewCannotShowContent = 102;
const QString UIKitWebViewEngineErrorDomain = QStringLiteral("WebKitErrorDomain");

bool isWebAddress(const QUrl &URL)
{
    const QString scheme = URL.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

platform::URLRequest navigationRequest(const QUrl &URL)
{
    platform::URLRequest request(URL);
    if (platform::WebView::isAvailable())
        request.setValue(platform::WebView::defaultUserAgent(), QStringLiteral("User-Agent"));
    return request;
}

// The engine tells a download's type and the name it suggests, not the answer's header fields.
platform::HTTPURLResponsePtr responseForDownload(const platform::WebViewDownload &download)
{
    QVariantMap headers;
    if (!download.MIMEType.isEmpty())
        headers.insert(QStringLiteral("Content-Type"), download.MIMEType);
    if (!download.suggestedFileName.isEmpty()) {
        QString name = download.suggestedFileName;
        name.remove(QLatin1Char('"'));
        headers.insert(QStringLiteral("Content-Disposition"), QStringLiteral("attachment; filename=\"%1\"").arg(name));
    }
    return std::make_shared<platform::HTTPURLResponse>(download.URL, 200, headers);
}

// The saved document; its folder goes with the last owner of the file.
std::shared_ptr<KRFile> fileForDownload(const QString &path)
{
    auto folder = KRAutoremovableFile::fileWithPath(QFileInfo(path).path());
    return std::shared_ptr<KRFile>(new KRFile(QUrl::fromLocalFile(path)), [folder](KRFile *file) { delete file; });
}

} // namespace

KRUIKitWebView::KRUIKitWebView(const QRectF &frame, EngineFactory engineFactory)
    : KRWebView(frame)
    , m_engineFactory(std::move(engineFactory))
{ }

KRUIKitWebView::~KRUIKitWebView()
{
    stopLoading();
    // The page's end ends its loads; a stop asked for now would reach a page whose widgets may be
    // going with their parents.
    replacePendingStop();
    if (m_engine)
        m_engine->setClient(nullptr);
    // The page goes before the widget that shows it.
    m_engine.reset();
    delete m_visibleView.data();
}

KRWebViewEngine *KRUIKitWebView::internalWebView()
{
    // Whoever uses the engine finds it stopped as asked.
    flushPendingStop();
    return engine();
}

KRWebViewEngine *KRUIKitWebView::engine()
{
    if (!m_engine) {
        m_engine = m_engineFactory ? m_engineFactory() : std::make_unique<KRPlatformWebViewEngine>();
        m_engine->setClient(this);
        m_visibleView = m_engine->createVisibleView(this);
        if (m_visibleView) {
            m_visibleView->setGeometry(QRect(QPoint(0, 0), bounds().size().toSize()));
            m_visibleView->show();
        }
    }
    return m_engine.get();
}

void KRUIKitWebView::layoutSubviews()
{
    KRWebView::layoutSubviews();
    if (m_visibleView)
        m_visibleView->setGeometry(QRect(QPoint(0, 0), bounds().size().toSize()));
}

void KRUIKitWebView::loadRequest(const QUrl &URL)
{
    replacePendingStop();
    beginNavigation();
    engine()->loadRequest(URL);
}

void KRUIKitWebView::loadHTMLString(const QString &html, const QUrl &baseURL)
{
    replacePendingStop();
    beginNavigation();
    engine()->loadHTMLString(html, baseURL);
}

void KRUIKitWebView::loadData(
    const QByteArray &data, const QString &MIMEType, const QString &textEncodingName, const QUrl &baseURL)
{
    replacePendingStop();
    engine()->loadData(data, MIMEType, textEncodingName, baseURL);
}

void KRUIKitWebView::reload()
{
    replacePendingStop();
    beginNavigation();
    engine()->reload();
}

void KRUIKitWebView::goBack()
{
    replacePendingStop();
    beginNavigation();
    engine()->goBack();
    schedulePostponedDelegateCalls(1000ms);
}

void KRUIKitWebView::goForward()
{
    replacePendingStop();
    beginNavigation();
    engine()->goForward();
    schedulePostponedDelegateCalls(1000ms);
}

QString KRUIKitWebView::title() const
{
    return m_engine ? m_engine->title().trimmed() : QString();
}

QUrl KRUIKitWebView::request() const
{
    return m_engine ? m_engine->requestURL() : QUrl();
}

bool KRUIKitWebView::canGoBack() const
{
    return m_engine && m_engine->canGoBack();
}

bool KRUIKitWebView::canGoForward() const
{
    return m_engine && m_engine->canGoForward();
}

platform::WebView *KRUIKitWebView::printableWebView() const
{
    flushPendingStop();
    return m_engine ? m_engine->platformWebView() : nullptr;
}

QSizeF KRUIKitWebView::contentSize() const
{
    return m_engine ? m_engine->contentsSize() : QSizeF();
}

void KRUIKitWebView::webViewEngineContentsSizeDidChange()
{
    emit contentSizeChanged();
}

void KRUIKitWebView::beginNavigation()
{
    ++m_navigation;
    m_keptNavigation.reset();
    m_catchingShownDocument = false;
}

void KRUIKitWebView::stopLoading()
{
    beginNavigation();
    cancelDelayedCalls();
    m_loadingsCount = 0;
    setLoadingState(false, false);
    // The engine tells the end of a stopped load late; when a new load has begun by then, it never
    // tells that load's own end. So the engine is stopped on the next pass, and a load asked for
    // before then replaces the stop (the engine ends what it loads when it begins a new load).
    if (!m_engine || std::exchange(m_engineStopPending, true))
        return;
    QMetaObject::invokeMethod(
        this, [this] { flushPendingStop(); }, Qt::QueuedConnection);
}

void KRUIKitWebView::replacePendingStop()
{
    m_engineStopPending = false;
}

void KRUIKitWebView::flushPendingStop() const
{
    if (std::exchange(m_engineStopPending, false) && m_engine)
        m_engine->stopLoading();
}

void KRUIKitWebView::setAllowCatchSupportedDocumentTypes(bool allow)
{
    if (allow == m_allowCatch)
        return;
    auto &manager = KRWebURLProtocolManager::webURLProtocolManager();
    m_allowCatch = allow;
    if (m_allowCatch)
        manager.start();
    else
        manager.stop();
}

void KRUIKitWebView::setLoadingState(bool loading, bool notify)
{
    const bool old = m_loading;
    m_loading = loading;
    if (old != loading)
        emit loadingChanged();
    if (!notify || old == loading)
        return;
    if (KRWebViewDelegate *listener = delegate()) {
        if (loading)
            listener->webViewDidStartLoad(this);
        else
            listener->webViewDidFinishLoad(this);
    }
}

void KRUIKitWebView::setHasOnlySecureContent(bool secure)
{
    if (secure == m_hasOnlySecureContent)
        return;
    m_hasOnlySecureContent = secure;
    emit hasOnlySecureContentChanged();
}

void KRUIKitWebView::setURL(const QUrl &URL)
{
    if (URL == m_URL)
        return;
    m_URL = URL;
    emit URLChanged();
}

void KRUIKitWebView::schedulePostponedDelegateCalls(std::chrono::milliseconds delay)
{
    // As though the engine had started and finished a load.
    const platform::Scheduler::TimerId id = platform::Scheduler::current().schedule(delay, this, [this] {
        webViewEngineDidStartLoad();
        webViewEngineDidFinishLoad();
    });
    m_delayedCalls << id;
}

void KRUIKitWebView::cancelDelayedCalls()
{
    const auto calls = std::exchange(m_delayedCalls, {});
    for (const platform::Scheduler::TimerId id : calls)
        platform::Scheduler::current().cancel(id);
}

bool KRUIKitWebView::webViewEngineShouldStartLoad(
    const QUrl &URL, platform::WebViewNavigationType type, bool isMainFrame)
{
    Q_UNUSED(isMainFrame);
    if (KRWebViewDelegate *listener = delegate()) {
        if (const std::optional<bool> answer = listener->webViewShouldStartLoadWithRequest(this, URL, type))
            return *answer;
    }
    if (MPExtension::isBuildInApplicationURL(URL)) {
        platform::ui::Application::shared().openURL(URL);
        return false;
    }
    KRWebURLProtocolManager::webURLProtocolManager().addRequest(navigationRequest(URL));
    if (isMainFrame)
        beginNavigation();
    cancelDelayedCalls();
    if (m_engine && MPExtension::isPointingToSameResourceAsURL(m_engine->requestURL(), URL))
        schedulePostponedDelegateCalls(0ms);
    else
        setLoadingState(true, true);
    return true;
}

void KRUIKitWebView::webViewEngineDidStartLoad()
{
    const QPointer<KRUIKitWebView> alive(this);
    cancelDelayedCalls();
    setHasOnlySecureContent(true);
    if (m_loadingsCount == 0)
        setLoadingState(true, true);
    if (alive)
        ++m_loadingsCount;
}

void KRUIKitWebView::webViewEngineDidFinishLoad()
{
    --m_loadingsCount;
    if (m_loadingsCount > 0)
        return;
    m_loadingsCount = 0;
    if (!m_allowCatch || !m_engine || !isWebAddress(m_engine->requestURL())) {
        finishLoad();
        return;
    }
    // An image or a text opened directly is shown by the engine; it is caught from there.
    const QPointer<KRUIKitWebView> alive(this);
    const quint64 navigation = m_navigation;
    m_engine->documentContentType([alive, navigation](const QString &MIMEType) {
        if (alive && alive->m_navigation == navigation && alive->m_loadingsCount == 0)
            alive->shownDocumentTypeKnown(MIMEType);
    });
}

void KRUIKitWebView::shownDocumentTypeKnown(const QString &MIMEType)
{
    const QUrl shown = m_engine->requestURL();
    QVariantMap headers;
    if (!MIMEType.isEmpty())
        headers.insert(QStringLiteral("Content-Type"), MIMEType);
    const platform::HTTPURLResponse response(shown, 200, headers);
    const bool isNavigation
        = KRWebURLProtocolManager::webURLProtocolManager().containsRequest(navigationRequest(shown));
    if (!MIMEType.isEmpty() && KRWebURLProtocol::shouldCatchResponse(response, isNavigation)) {
        // Loading until the engine has saved it; no finish is told for it.
        m_catchingShownDocument = true;
        m_shownDocumentType = MIMEType;
        m_engine->downloadShownDocument();
        return;
    }
    finishLoad();
}

platform::WebViewDownload KRUIKitWebView::asShownDocument(const platform::WebViewDownload &download) const
{
    // A saved page is described as the engine saves it; the page told what it is.
    if (!m_catchingShownDocument)
        return download;
    platform::WebViewDownload shown = download;
    shown.MIMEType = m_shownDocumentType;
    const QString name = QFileInfo(download.URL.path()).fileName();
    if (!name.isEmpty())
        shown.suggestedFileName = name;
    return shown;
}

void KRUIKitWebView::finishLoad()
{
    const QPointer<KRUIKitWebView> alive(this);
    setLoadingState(false, true);
    if (!alive || !m_engine)
        return;
    const QString location = m_engine->locationHref();
    if (!location.isEmpty() && location != QLatin1String("about:blank"))
        setURL(QUrl(location));
    if (m_URL.isEmpty())
        setURL(m_engine->requestURL());
}

void KRUIKitWebView::webViewEngineDidFailLoad(const platform::ErrorPtr &error)
{
    if (m_loadingsCount < 1)
        return;
    --m_loadingsCount;
    if (KRWebViewDelegate *listener = delegate())
        listener->webViewDidFailLoadWithError(this, error);
}

void KRUIKitWebView::webViewEngineDidRequestDownload(const QUrl &URL, const QString &)
{
    // The navigation ends here: the page that was shown stays.
    m_loadingsCount = 0;
    const QPointer<KRUIKitWebView> alive(this);
    if (KRWebViewDelegate *listener = delegate()) {
        QVariantMap info;
        info.insert(platform::ErrorFailingURLKey, URL);
        listener->webViewDidFailLoadWithError(this,
            std::make_shared<platform::Error>(UIKitWebViewEngineErrorDomain, UIKitWebViewCannotShowContent, info));
    }
    if (alive)
        setLoadingState(false, true);
}

bool KRUIKitWebView::webViewEngineShouldKeepDownload(const platform::WebViewDownload &offered)
{
    if (!m_allowCatch || !isWebAddress(offered.URL))
        return false;
    const platform::WebViewDownload download = asShownDocument(offered);
    // Images and text only when they were navigated to; the page's own document always was.
    const bool isNavigation = m_catchingShownDocument
        || KRWebURLProtocolManager::webURLProtocolManager().containsRequest(navigationRequest(download.URL));
    if (!KRWebURLProtocol::shouldCatchResponse(*responseForDownload(download), isNavigation))
        return false;
    m_keptNavigation = m_navigation;
    // Loading until the engine has the whole document.
    setLoadingState(true, true);
    return true;
}

void KRUIKitWebView::webViewEngineDidFinishDownload(
    const platform::WebViewDownload &finished, const platform::ErrorPtr &error)
{
    // Only the download of the current navigation is awaited.
    if (m_keptNavigation != m_navigation)
        return;
    m_keptNavigation.reset();
    const platform::WebViewDownload download = asShownDocument(finished);
    const bool shownDocument = std::exchange(m_catchingShownDocument, false);
    if (error || download.path.isEmpty()) {
        m_loadingsCount = 0;
        if (error && error->code() == -999) {
            // Cancelled: the page on screen is what there is.
            setLoadingState(false, true);
            return;
        }
        setLoadingState(false, false);
        if (KRWebViewDelegate *listener = delegate())
            listener->webViewDidFailLoadWithError(
                this, error ? error : platform::makeError(platform::Error::URLDomain, -1, QString()));
        return;
    }
    const auto file = fileForDownload(download.path);
    const QPointer<KRUIKitWebView> alive(this);
    didCatchDocument(
        KRWebURLProtocol::catchDocument(responseForDownload(download), navigationRequest(download.URL)), file);
    // The engine shows the document it was opened on; the address follows what is shown.
    if (alive && shownDocument && m_engine)
        setURL(m_engine->requestURL());
}

void KRUIKitWebView::didCatchDocument(const platform::ErrorPtr &marker, const std::shared_ptr<KRFile> &file)
{
    stopLoading();
    KRWebViewDelegate *listener = delegate();
    if (!listener || !listener->respondsToDidGetResponseForDocument())
        return;
    const QVariantMap info = marker->userInfo();
    const auto caught = info.value(KRWebURLProtocolErrorResponse).value<platform::HTTPURLResponsePtr>();
    if (caught)
        listener->webViewDidGetResponseForDocument(this, caught, file);
}

void KRUIKitWebView::webViewEngineDidLoadInsecureContent()
{
    setHasOnlySecureContent(false);
}

void KRUIKitWebView::webViewEngineTitleDidChange()
{
    emit titleChanged();
}

void KRUIKitWebView::webViewEngineURLDidChange()
{
    // Moves within a loaded page (anchors, history entries the page makes) change the address too.
    if (m_loadingsCount == 0 && m_engine) {
        const QString location = m_engine->locationHref();
        if (!location.isEmpty() && location != QLatin1String("about:blank"))
            setURL(QUrl(location));
    }
}
