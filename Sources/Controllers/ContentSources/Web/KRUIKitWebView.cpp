#include "KRUIKitWebView.h"

#include "foundation/URLExtension.h"
#include "platform/ui/Application.h"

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

} // namespace

KRUIKitWebView::KRUIKitWebView(const QRectF &frame, EngineFactory engineFactory)
    : KRWebView(frame)
    , m_engineFactory(std::move(engineFactory))
{ }

KRUIKitWebView::~KRUIKitWebView()
{
    stopLoading();
    // The protocol stays registered for the other views.
    if (m_allowCatch)
        KRWebURLProtocolManager::webURLProtocolManager().removeDelegate(this);
    if (m_engine)
        m_engine->setClient(nullptr);
    // The page goes before the widget that shows it.
    m_engine.reset();
    delete m_visibleView.data();
}

KRWebViewEngine *KRUIKitWebView::internalWebView()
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
    internalWebView()->loadRequest(URL);
}

void KRUIKitWebView::loadHTMLString(const QString &html, const QUrl &baseURL)
{
    internalWebView()->loadHTMLString(html, baseURL);
}

void KRUIKitWebView::loadData(
    const QByteArray &data, const QString &MIMEType, const QString &textEncodingName, const QUrl &baseURL)
{
    internalWebView()->loadData(data, MIMEType, textEncodingName, baseURL);
}

void KRUIKitWebView::reload()
{
    internalWebView()->reload();
}

void KRUIKitWebView::goBack()
{
    internalWebView()->goBack();
    schedulePostponedDelegateCalls(1000ms);
}

void KRUIKitWebView::goForward()
{
    internalWebView()->goForward();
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

void KRUIKitWebView::stopLoading()
{
    cancelDelayedCalls();
    endProbe();
    if (m_engine)
        m_engine->stopLoading();
    m_loadingsCount = 0;
    setLoadingState(false, false);
}

void KRUIKitWebView::setAllowCatchSupportedDocumentTypes(bool allow)
{
    if (allow == m_allowCatch)
        return;
    auto &manager = KRWebURLProtocolManager::webURLProtocolManager();
    if (m_allowCatch) {
        manager.removeDelegate(this);
        manager.stop();
    }
    m_allowCatch = allow;
    if (m_allowCatch) {
        manager.addDelegate(this);
        manager.start();
    }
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
    if (KRWebViewDelegate *listener = delegate()) {
        if (const std::optional<bool> answer = listener->webViewShouldStartLoadWithRequest(this, URL, type))
            return *answer;
    }
    if (MPExtension::isBuildInApplicationURL(URL)) {
        platform::ui::Application::shared().openURL(URL);
        return false;
    }
    // A navigation a probe let through is the engine's second go at it.
    if (m_approvedURLs.removeOne(URL))
        return true;
    const platform::URLRequest request = navigationRequest(URL);
    KRWebURLProtocolManager::webURLProtocolManager().addRequest(request);
    cancelDelayedCalls();
    if (m_engine && MPExtension::isPointingToSameResourceAsURL(m_engine->requestURL(), URL))
        schedulePostponedDelegateCalls(0ms);
    else
        setLoadingState(true, true);
    // With catching on, the head of the response decides before the engine sees the document.
    if (m_allowCatch && isMainFrame && isWebAddress(URL) && type != platform::WebViewNavigationType::FormSubmitted
        && m_engine && m_engine->platformWebView() && !m_probe) {
        startProbe(URL, false);
        if (m_probe)
            return false;
    }
    return true;
}

void KRUIKitWebView::startProbe(const QUrl &URL, bool forDownload)
{
    m_probe = KRWebURLProtocol::probeNavigation(navigationRequest(URL), this);
    if (!m_probe)
        return;
    m_probedURL = URL;
    m_probeForDownload = forDownload;
    webViewEngineDidStartLoad();
}

void KRUIKitWebView::endProbe()
{
    if (auto probe = std::move(m_probe))
        probe->stopLoading();
}

void KRUIKitWebView::URLProtocolDidReceiveResponse(
    KRWebURLProtocol *probe, const platform::HTTPURLResponsePtr &, KRURLCacheStoragePolicy)
{
    if (probe != m_probe.get())
        return;
    const QUrl followed = probe->request().URL();
    endProbe();
    m_loadingsCount = std::max(0, m_loadingsCount - 1);
    if (m_probeForDownload) {
        // Content the page cannot show that is no document either.
        if (KRWebViewDelegate *listener = delegate()) {
            QVariantMap info;
            info.insert(platform::ErrorFailingURLKey, m_probedURL);
            listener->webViewDidFailLoadWithError(this,
                std::make_shared<platform::Error>(UIKitWebViewEngineErrorDomain, UIKitWebViewCannotShowContent, info));
        }
        return;
    }
    m_approvedURLs << m_probedURL;
    if (followed != m_probedURL)
        m_approvedURLs << followed;
    internalWebView()->loadRequest(m_probedURL);
}

void KRUIKitWebView::URLProtocolDidFailWithError(KRWebURLProtocol *probe, const platform::ErrorPtr &error)
{
    if (probe != m_probe.get())
        return;
    if (error && error->domain() == KRWebURLProtocolErrorDomain
        && error->code() == KRWebURLProtocolCaughtDocumentError) {
        endProbe();
        webViewEngineDidFailLoad(error);
        return;
    }
    // The engine meets the failure itself and reports it.
    endProbe();
    m_loadingsCount = std::max(0, m_loadingsCount - 1);
    if (m_probeForDownload) {
        if (KRWebViewDelegate *listener = delegate())
            listener->webViewDidFailLoadWithError(this, error);
        return;
    }
    m_approvedURLs << m_probedURL;
    internalWebView()->loadRequest(m_probedURL);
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
    if (error && error->domain() == KRWebURLProtocolErrorDomain
        && error->code() == KRWebURLProtocolCaughtDocumentError) {
        KRWebViewDelegate *listener = delegate();
        if (!listener || !listener->respondsToDidGetResponseForDocument())
            return;
        const QVariantMap info = error->userInfo();
        const auto caught = info.value(KRWebURLProtocolErrorResponse).value<platform::HTTPURLResponsePtr>();
        const QUrl address = info.value(KRWebURLProtocolURLErrorKey).toUrl();
        stopLoading();
        const auto response = std::make_shared<platform::HTTPURLResponse>(
            address, caught ? caught->statusCode() : 200, caught ? caught->allHeaderFields() : QVariantMap());
        listener->webViewDidGetResponseForDocument(this, response);
        return;
    }
    if (KRWebViewDelegate *listener = delegate())
        listener->webViewDidFailLoadWithError(this, error);
}

void KRUIKitWebView::webViewEngineDidRequestDownload(const QUrl &URL, const QString &)
{
    if (m_allowCatch && isWebAddress(URL) && !m_probe) {
        KRWebURLProtocolManager::webURLProtocolManager().addRequest(navigationRequest(URL));
        startProbe(URL, true);
        if (m_probe)
            return;
    }
    if (KRWebViewDelegate *listener = delegate()) {
        QVariantMap info;
        info.insert(platform::ErrorFailingURLKey, URL);
        listener->webViewDidFailLoadWithError(this,
            std::make_shared<platform::Error>(UIKitWebViewEngineErrorDomain, UIKitWebViewCannotShowContent, info));
    }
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

void KRUIKitWebView::webURLProtocolManagerDidReceiveResponse(
    KRWebURLProtocolManager *, const platform::HTTPURLResponsePtr &, const platform::URLRequest &)
{
    setLoadingState(true, true);
}
