#include "platform/web/WebView.h"

#include "platform/Dispatch.h"
#include "platform/RunLoop.h"
#include "platform/URLConnection.h"
#include "platform/web/WebEngineBackend.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLibrary>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMutex>
#include <QtGui/QGuiApplication>

#include <atomic>

#include <dlfcn.h>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcWebView, "orvio.web")

// The engine shares graphics contexts between its threads; this has to be set before the
// application object exists, so it is set when the library loads, although the engine itself
// loads later.
const bool engineAttributesSet = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

// The engine's module, in the folder of this library.
QString enginePath()
{
    QString folder;
    Dl_info info {};
    if (::dladdr(reinterpret_cast<void *>(&enginePath), &info) != 0 && info.dli_fname)
        folder = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return QDir(folder).filePath(QStringLiteral("libplatform_web_engine.so"));
}

// The engine's module once engineBackend() has loaded it; never loads it itself.
std::atomic<WebEngineBackend *> &loadedBackend()
{
    static std::atomic<WebEngineBackend *> backend { nullptr };
    return backend;
}

// The engine's module, loaded once and never unloaded; null when it cannot be loaded.
WebEngineBackend *engineBackend()
{
    static WebEngineBackend *const backend = []() -> WebEngineBackend * {
        Q_UNUSED(engineAttributesSet);
        QLibrary module(enginePath());
        module.setLoadHints(QLibrary::PreventUnloadHint);
        const auto entry = reinterpret_cast<OrvioWebEngineBackendEntry>(module.resolve(ORVIO_WEB_ENGINE_BACKEND_ENTRY));
        WebEngineBackend *found = entry ? entry(WebEngineBackendVersion) : nullptr;
        if (!found)
            qCWarning(lcWebView) << "The web engine cannot be loaded; web pages will not show:"
                                 << (entry ? QStringLiteral("the module is of another version") : module.errorString());
        loadedBackend() = found;
        return found;
    }();
    return backend;
}

bool isRemoteScheme(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// The folder a local document may load files from; empty for anything else.
QString documentFolder(const QUrl &document)
{
    if (!document.isLocalFile())
        return {};
    const QFileInfo info(document.toLocalFile());
    const QString folder = info.isDir() ? info.canonicalFilePath() : info.dir().canonicalPath();
    return folder == QLatin1String("/") ? QString() : folder;
}

} // namespace

// What the engine asks and tells the view. The confinement rule is read from the engine's threads
// as well, so it is guarded.
class WebView::Host : public WebViewHost
{
public:
    explicit Host(WebView *view)
        : m_view(view)
    { }

    void setRule(bool confined, bool remoteDocument, bool remoteResources, const QString &folder)
    {
        QMutexLocker lock(&m_mutex);
        m_confined = confined;
        m_remoteDocument = remoteDocument;
        m_remoteResources = remoteResources;
        m_folder = folder;
    }

    bool allowsRequest(const QUrl &URL) override
    {
        QMutexLocker lock(&m_mutex);
        if (!m_confined)
            return true;
        const QString scheme = URL.scheme().toLower();
        if (scheme == QLatin1String("data") || scheme == QLatin1String("about") || scheme == QLatin1String("blob"))
            return true;
        if (isRemoteScheme(scheme))
            return m_remoteDocument || m_remoteResources;
        if (scheme == QLatin1String("file") && !m_folder.isEmpty()) {
            const QString path = QFileInfo(URL.toLocalFile()).canonicalFilePath();
            return path == m_folder || path.startsWith(m_folder + QLatin1Char('/'));
        }
        return false;
    }

    bool allowsNavigation(const QUrl &URL, WebViewNavigationType type, bool isMainFrame, bool isRedirect) override
    {
        return m_view->allowsNavigation(URL, type, isMainFrame, isRedirect);
    }
    void engineLoadStarted() override { m_view->loadStarted(); }
    void engineLoadingBegan() override
    {
        m_view->m_lastFailure.reset();
        m_view->m_lastFailureWasPage = false;
    }
    void engineLoadFailed(int domain, int code, const QString &text, const QUrl &URL) override
    {
        m_view->m_lastFailure = errorForEngineFailure(domain, code, text, URL);
        m_view->m_lastFailureWasPage = !m_view->m_lastFailure;
    }
    void engineLoadStopped(const QUrl &URL) override
    {
        // Stopped, refused or replaced by another navigation.
        m_view->m_lastFailure = errorForEngineFailure(InternalErrorDomain, -3, QString(), URL);
    }
    void engineLoadFinished(bool ok) override { m_view->loadFinished(ok); }
    void engineInsecureContent() override { m_view->insecureContentSeen(); }
    bool shouldKeepDownload(const WebViewDownload &download) override
    {
        return m_view->m_delegate && m_view->m_delegate->webViewShouldKeepDownload(m_view, download);
    }
    void downloadDropped(const QUrl &URL, const QString &MIMEType) override
    {
        if (m_view->m_delegate)
            m_view->m_delegate->webViewDidRequestDownload(m_view, URL, MIMEType);
    }
    void downloadFinished(const WebViewDownload &download, const ErrorPtr &error) override
    {
        if (m_view->m_delegate)
            m_view->m_delegate->webViewDidFinishDownload(m_view, download, error);
    }
    void titleChanged() override { emit m_view->titleChanged(); }
    void urlChanged() override { emit m_view->urlChanged(); }
    void contentsSizeChanged() override { emit m_view->contentsSizeChanged(); }

private:
    WebView *m_view;
    QMutex m_mutex;
    bool m_confined = false;
    bool m_remoteDocument = false;
    bool m_remoteResources = false;
    QString m_folder;
};

WebView::WebView(const QRectF &frame, QObject *parent)
    : QObject(parent)
    , m_frame(frame)
    , m_host(std::make_unique<Host>(this))
{
    if (WebEngineBackend *engine = engineBackend())
        m_backend = engine->createPage(m_host.get());
}

WebView::~WebView()
{
    m_delegate = nullptr;
    // The page goes before the rule it asks.
    m_backend.reset();
}

QUrl WebView::url() const
{
    return m_backend ? m_backend->url() : QUrl();
}

QSizeF WebView::contentsSize() const
{
    return m_backend ? m_backend->contentsSize() : QSizeF();
}

void WebView::reload()
{
    if (m_backend)
        m_backend->reload();
}

void WebView::goBack()
{
    if (m_backend)
        m_backend->back();
}

void WebView::goForward()
{
    if (m_backend)
        m_backend->forward();
}

bool WebView::canGoBack() const
{
    return m_backend && m_backend->canGoBack();
}

bool WebView::canGoForward() const
{
    return m_backend && m_backend->canGoForward();
}

QWidget *WebView::createVisibleView(QWidget *parent)
{
    return m_backend ? m_backend->createVisibleView(parent) : nullptr;
}

namespace {
// Maps the engine's module and the libraries it needs, keeping them for the process.
void mapEngineModule(const QString &path)
{
    QLibrary module(path);
    module.setLoadHints(QLibrary::PreventUnloadHint);
    if (!module.load())
        qCDebug(lcWebView) << "The web engine was not loaded ahead:" << module.errorString();
}
} // namespace

void WebView::loadEngineInBackground()
{
    // Mapping the engine's libraries takes a few hundred milliseconds; done here, the first view
    // finds them loaded. The engine itself still starts with the first view, on the interface thread.
    Dispatch::asyncBackground([path = enginePath()] { mapEngineModule(path); });
}

namespace {
bool startsEngineAhead = false;
}

void WebView::setStartsEngineAhead(bool starts)
{
    startsEngineAhead = starts;
}

void WebView::startEngineAhead()
{
    // Once per process: later calls find the engine starting or running, and a view made in the
    // meantime starts it itself.
    static bool asked = false;
    if (asked || !startsEngineAhead || !isAvailable())
        return;
    asked = true;
    RunLoop *main = RunLoop::main();
    Dispatch::async([main, path = enginePath()] {
        mapEngineModule(path);
        // The start itself has to be on the main thread, in a turn of its own.
        main->perform([] {
            if (!QCoreApplication::instance() || QCoreApplication::closingDown())
                return;
            if (WebEngineBackend *engine = engineBackend())
                engine->start();
        });
    });
}

bool WebView::isEngineStarted()
{
    WebEngineBackend *engine = loadedBackend();
    return engine && engine->isStarted();
}

QString WebView::defaultUserAgent()
{
    WebEngineBackend *engine = engineBackend();
    return engine ? engine->defaultUserAgent() : QString();
}

void WebView::setUserAgent(const QString &userAgent)
{
    if (WebEngineBackend *engine = engineBackend())
        engine->setUserAgent(userAgent);
}

ErrorPtr WebView::errorForEngineFailure(int domain, int code, const QString &text, const QUrl &URL)
{
    if (domain == HttpStatusCodeDomain)
        return nullptr;
    // The engine's network error numbers, whatever sign they come with.
    const int net = code < 0 ? -code : code;
    qint64 mapped = -1;
    if (domain == CertificateErrorDomain || (net >= 200 && net < 300))
        mapped = -1200;
    else if (net == 3)
        mapped = -999;
    else if (net == 301 || net == 302)
        mapped = -1002;
    else if (net == 106)
        mapped = -1009;
    else if (domain == DnsErrorDomain || net == 105 || net == 137)
        mapped = -1003;
    else if (net == 7 || net == 118)
        mapped = -1001;
    else if (net == 100 || net == 101 || net == 102 || net == 104 || net == 109)
        mapped = -1004;
    QVariantMap info;
    if (!URL.isEmpty())
        info.insert(ErrorFailingURLKey, URL);
    if (!text.isEmpty())
        info.insert(Error::LocalizedDescriptionKey, text);
    return std::make_shared<Error>(Error::URLDomain, mapped, info);
}

bool WebView::isAvailable()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

qsizetype WebView::maximumInlineContentSize()
{
    // Inline content travels as a base64 data URL, which the engine limits to 2 MB.
    return 3 * 512 * 1024 - 4096;
}

void WebView::setConfinedToDocument(bool confined)
{
    m_confined = confined;
}

void WebView::setAllowsRemoteResources(bool allows)
{
    m_allowsRemoteResources = allows;
}

void WebView::beginLoad(const QUrl &document)
{
    const bool remote = isRemoteScheme(document.scheme().toLower());
    m_host->setRule(m_confined, remote, m_allowsRemoteResources, documentFolder(document));
    // The engine keeps a local page from the network unless told; with scripts off nothing but
    // the page's own pictures, styles and frames can use it.
    if (m_backend)
        m_backend->configure(!m_confined || remote, m_confined && m_allowsRemoteResources && !remote);
    m_request = document;
    m_loading = true;
    m_expectingOwnNavigation = true;
    // Kept downloads belong to the navigation that led to them.
    cancelDownloads();
}

// Without the engine a load fails like any other, after the current pass.
void WebView::failWithoutEngine()
{
    m_lastFailure = makeError(Error::URLDomain, -1, QStringLiteral("The web engine is not available."));
    m_lastFailureWasPage = false;
    QMetaObject::invokeMethod(
        this, [this] { loadFinished(false); }, Qt::QueuedConnection);
}

void WebView::loadRequest(const QUrl &URL)
{
    beginLoad(URL);
    m_loadingInlineContent = false;
    if (!m_backend) {
        failWithoutEngine();
        return;
    }
    m_backend->load(URL);
}

void WebView::loadHTMLString(const QString &html, const QUrl &baseURL)
{
    loadData(html.toUtf8(), QStringLiteral("text/html"), QStringLiteral("utf-8"), baseURL);
}

void WebView::loadData(
    const QByteArray &data, const QString &MIMEType, const QString &textEncodingName, const QUrl &baseURL)
{
    const QUrl base = baseURL.isEmpty() ? QUrl(QStringLiteral("about:blank")) : baseURL;
    beginLoad(base);
    m_loadingInlineContent = true;
    if (!m_backend) {
        failWithoutEngine();
        return;
    }
    if (data.size() > maximumInlineContentSize()) {
        // Reported like any failed load, after the current pass.
        QMetaObject::invokeMethod(
            this, [this] { loadFinished(false); }, Qt::QueuedConnection);
        return;
    }
    QString type = MIMEType.isEmpty() ? QStringLiteral("text/html") : MIMEType;
    if (!textEncodingName.isEmpty())
        type += QStringLiteral(";charset=") + textEncodingName;
    m_backend->setContent(data, type, base);
}

void WebView::stopLoading()
{
    cancelDownloads();
    // A view that follows the page stops whatever the page loads, also loads it started itself.
    const bool wasLoading = std::exchange(m_loading, false);
    if ((wasLoading || m_followsPageLoads) && m_backend)
        m_backend->stop();
}

QString WebView::title() const
{
    if (!m_backend)
        return {};
    const QString title = m_backend->title().trimmed();
    const QUrl shown = m_backend->url();
    // The engine falls back to the address when the page has no title.
    return title == shown.toString() || title == shown.toDisplayString() ? QString() : title;
}

void WebView::evaluateJavaScript(const QString &script, std::function<void(const QString &)> done)
{
    QPointer<WebView> self(this);
    auto answer = [self, done = std::move(done)](const QVariant &result) {
        if (self && done)
            done(result.typeId() == QMetaType::QString ? result.toString() : QString());
    };
    if (!m_backend) {
        QMetaObject::invokeMethod(
            this, [answer] { answer(QVariant()); }, Qt::QueuedConnection);
        return;
    }
    m_backend->runJavaScript(script, std::move(answer));
}

std::shared_ptr<WebPrintFormatter> WebView::viewPrintFormatter()
{
    return std::make_shared<WebPrintFormatter>(this);
}

void WebView::setFollowsPageLoads(bool follows)
{
    m_followsPageLoads = follows;
}

void WebView::loadStarted()
{
    if (m_followsPageLoads && !m_confined)
        m_loading = true;
    if (m_delegate)
        m_delegate->webViewDidStartLoad(this);
}

void WebView::downloadShownDocument()
{
    if (m_backend)
        m_backend->downloadShownDocument();
}

void WebView::cancelDownloads()
{
    if (m_backend)
        m_backend->cancelDownloads();
}

void WebView::insecureContentSeen()
{
    if (m_delegate)
        m_delegate->webViewDidLoadInsecureContent(this);
}

bool WebView::allowsNavigation(const QUrl &URL, WebViewNavigationType type, bool isMainFrame, bool isRedirect)
{
    // Inline content the view loads itself travels as a data address; the delegate hears the
    // document's base address instead, so that it can refuse data addresses a page goes to.
    const bool ownInlineContent = isMainFrame && m_expectingOwnNavigation && m_loadingInlineContent
        && URL.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0;
    bool allowed = true;
    if (m_confined) {
        if (isMainFrame) {
            const bool own = m_expectingOwnNavigation;
            m_expectingOwnNavigation = false;
            // A remote document may be redirected by its server while it loads; a page that has
            // loaded stays where it is (a refresh or a script counts as a redirect as well), unless
            // it shows mail or notes and goes to a local place the folder rule below allows.
            if (!own && !(isRedirect && m_loading && isRemoteScheme(m_request.scheme().toLower()))
                && !(m_allowsRemoteResources && !isRemoteScheme(URL.scheme().toLower())))
                allowed = false;
        }
        if (!m_host->allowsRequest(URL))
            allowed = false;
    }
    // The delegate hears of every navigation, also of those the confinement refuses, and cannot
    // overrule a refusal.
    if (m_delegate) {
        if (const std::optional<bool> answer = m_delegate->webViewShouldStartLoadWithRequestNavigationType(
                this, ownInlineContent ? m_request : URL, type, isMainFrame))
            allowed = allowed && *answer;
    }
    // The page goes elsewhere: what an earlier navigation led to is no longer wanted.
    if (allowed && isMainFrame)
        cancelDownloads();
    return allowed;
}

void WebView::loadFinished(bool ok)
{
    m_expectingOwnNavigation = false;
    // A view that follows the page hears every end: a refused or replaced navigation may end
    // after the next load has begun.
    if (!m_loading && !m_followsPageLoads)
        return; // stopped: nobody waits for this load any more
    m_loading = false;
    if (ok) {
        if (m_delegate)
            m_delegate->webViewDidFinishLoad(this);
    } else {
        // The engine tells why a load failed just after it tells that it failed.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // An HTTP error status shows the server's page: a page that loaded.
                if (std::exchange(m_lastFailureWasPage, false)) {
                    if (m_delegate)
                        m_delegate->webViewDidFinishLoad(this);
                    return;
                }
                ErrorPtr failure = std::exchange(m_lastFailure, nullptr);
                if (!failure)
                    failure = makeError(Error::URLDomain, -1, QStringLiteral("The page could not be loaded."));
                if (m_delegate)
                    m_delegate->webViewDidFailLoadWithError(this, failure);
            },
            Qt::QueuedConnection);
    }
}

void WebPrintFormatter::printToPDF(const QSizeF &paperSize, const QRectF &printableRect, int firstPage, int lastPage,
    std::function<void(const QByteArray &)> done) const
{
    // Every answer comes through the event loop, also the engine's when the page goes away
    // while it prints.
    auto answer = [done = std::move(done)](const QByteArray &pdf) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [done, pdf] { done(pdf); }, Qt::QueuedConnection);
    };
    const QRectF paper(QPointF(0, 0), paperSize);
    if (!m_view || !m_view->m_backend || paper.isEmpty() || printableRect.isEmpty() || !paper.contains(printableRect)) {
        answer({});
        return;
    }
    const QMarginsF margins(printableRect.left(), printableRect.top(), paper.right() - printableRect.right(),
        paper.bottom() - printableRect.bottom());
    m_view->m_backend->printToPdf(paperSize, margins, firstPage, lastPage, std::move(answer));
}

} // namespace platform
