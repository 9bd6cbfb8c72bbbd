/*
 * Adapts a platform web view to the engine interface. Commands go down to the view almost
 * unchanged, and the view's signals and delegate calls go up to the client. The client is looked
 * up at the moment of each event, so it may be set late, replaced or cleared without reconnecting
 * anything. With no client, events are dropped, page loads are allowed and downloads are not kept.
 */
#include "KRWebViewEngine.h"

KRPlatformWebViewEngine::KRPlatformWebViewEngine()
    : m_view(std::make_unique<platform::WebView>())
{
    // Set before any load can begin, so that loads started by the page, such as a followed link,
    // are tracked like those started through loadRequest().
    m_view->setFollowsPageLoads(true);
    m_view->setDelegate(this);
    platform::WebView *view = m_view.get();
    // The view is both sender and context object, so Qt drops these connections when the view is
    // destroyed. The lambdas capture this, which is valid as the engine owns the view.
    QObject::connect(view, &platform::WebView::titleChanged, view, [this] {
        if (client())
            client()->webViewEngineTitleDidChange();
    });
    QObject::connect(view, &platform::WebView::urlChanged, view, [this] {
        if (client())
            client()->webViewEngineURLDidChange();
    });
    QObject::connect(view, &platform::WebView::contentsSizeChanged, view, [this] {
        if (client())
            client()->webViewEngineContentsSizeDidChange();
    });
}

QSizeF KRPlatformWebViewEngine::contentsSize() const
{
    return m_view->contentsSize();
}

KRPlatformWebViewEngine::~KRPlatformWebViewEngine()
{
    // The destructor body runs before m_view is destroyed, so the view makes no delegate calls to
    // this object while it is being torn down.
    m_view->setDelegate(nullptr);
}

void KRPlatformWebViewEngine::loadRequest(const QUrl &URL)
{
    m_view->loadRequest(URL);
}

void KRPlatformWebViewEngine::loadHTMLString(const QString &html, const QUrl &baseURL)
{
    m_view->loadHTMLString(html, baseURL);
}

void KRPlatformWebViewEngine::loadData(
    const QByteArray &data, const QString &MIMEType, const QString &textEncodingName, const QUrl &baseURL)
{
    m_view->loadData(data, MIMEType, textEncodingName, baseURL);
}

void KRPlatformWebViewEngine::stopLoading()
{
    // The view follows the page, so this also stops loads the page started itself.
    m_view->stopLoading();
}

void KRPlatformWebViewEngine::reload()
{
    m_view->reload();
}

void KRPlatformWebViewEngine::goBack()
{
    m_view->goBack();
}

void KRPlatformWebViewEngine::goForward()
{
    m_view->goForward();
}

bool KRPlatformWebViewEngine::canGoBack() const
{
    return m_view->canGoBack();
}

bool KRPlatformWebViewEngine::canGoForward() const
{
    return m_view->canGoForward();
}

QUrl KRPlatformWebViewEngine::requestURL() const
{
    // Early in a first load the view may have no address of its own yet; the requested one is then
    // returned, so callers can still tell where the engine is heading.
    const QUrl shown = m_view->url();
    return shown.isEmpty() ? m_view->request() : shown;
}

QString KRPlatformWebViewEngine::locationHref() const
{
    // Has no fallback to the request, unlike requestURL(), so it is empty until the view has an
    // address. Fully encoded means that a space in the path stays "%20".
    return m_view->url().toString(QUrl::FullyEncoded);
}

QString KRPlatformWebViewEngine::title() const
{
    return m_view->title();
}

void KRPlatformWebViewEngine::documentContentType(std::function<void(const QString &)> done)
{
    // The answer comes through the callback and may arrive after this method has returned, so
    // whatever done captures must still be valid then.
    m_view->evaluateJavaScript(QStringLiteral("document.contentType"), std::move(done));
}

void KRPlatformWebViewEngine::downloadShownDocument()
{
    m_view->downloadShownDocument();
}

QWidget *KRPlatformWebViewEngine::createVisibleView(QWidget *parent)
{
    return m_view->createVisibleView(parent);
}

std::optional<bool> KRPlatformWebViewEngine::webViewShouldStartLoadWithRequestNavigationType(
    platform::WebView *, const QUrl &URL, platform::WebViewNavigationType type, bool isMainFrame)
{
    // Loading must work without a client, so the default is to allow it.
    if (!client())
        return true;
    // The plain bool becomes an optional that holds a value, so the view always gets a definite
    // yes or no from here.
    return client()->webViewEngineShouldStartLoad(URL, type, isMainFrame);
}

void KRPlatformWebViewEngine::webViewDidStartLoad(platform::WebView *)
{
    if (client())
        client()->webViewEngineDidStartLoad();
}

void KRPlatformWebViewEngine::webViewDidFinishLoad(platform::WebView *)
{
    if (client())
        client()->webViewEngineDidFinishLoad();
}

void KRPlatformWebViewEngine::webViewDidFailLoadWithError(platform::WebView *, const platform::ErrorPtr &error)
{
    if (client())
        client()->webViewEngineDidFailLoad(error);
}

void KRPlatformWebViewEngine::webViewDidRequestDownload(platform::WebView *, const QUrl &URL, const QString &MIMEType)
{
    if (client())
        client()->webViewEngineDidRequestDownload(URL, MIMEType);
}

void KRPlatformWebViewEngine::webViewDidLoadInsecureContent(platform::WebView *)
{
    if (client())
        client()->webViewEngineDidLoadInsecureContent();
}

bool KRPlatformWebViewEngine::webViewShouldKeepDownload(platform::WebView *, const platform::WebViewDownload &download)
{
    // The opposite default to page loads: without a client nobody would receive the finished file,
    // so the download is refused.
    return client() && client()->webViewEngineShouldKeepDownload(download);
}

void KRPlatformWebViewEngine::webViewDidFinishDownload(
    platform::WebView *, const platform::WebViewDownload &download, const platform::ErrorPtr &error)
{
    if (client())
        client()->webViewEngineDidFinishDownload(download, error);
}
