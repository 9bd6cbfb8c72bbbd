#include "platform/web/WebView.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtGui/QGuiApplication>
#include <QtGui/QPageLayout>
#include <QtGui/QPageRanges>
#include <QtGui/QPageSize>
#include <QtWebEngineCore/QWebEnginePage>
#include <QtWebEngineCore/QWebEngineProfile>
#include <QtWebEngineCore/QWebEngineSettings>
#include <QtWebEngineCore/QWebEngineUrlRequestInfo>
#include <QtWebEngineCore/QWebEngineUrlRequestInterceptor>

#include <unistd.h>

namespace platform {

namespace {

// The engine shares graphics contexts between its threads; this has to be set before the
// application object exists, so it is set when the library loads.
const bool engineAttributesSet = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

// The engine reads its switches when it starts: no GPU (the views are off-screen and machines
// without one are common), and no sandbox when running as root, where it cannot start one.
void prepareEngineEnvironment()
{
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--disable-gpu"))
        flags += " --disable-gpu";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

// One off-the-record profile for every view of the process; the engine starts with it.
QWebEngineProfile *sharedProfile()
{
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        Q_UNUSED(engineAttributesSet);
        prepareEngineEnvironment();
        profile = new QWebEngineProfile(QCoreApplication::instance());
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    }
    return profile;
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

WebViewNavigationType navigationType(QWebEnginePage::NavigationType type)
{
    switch (type) {
    case QWebEnginePage::NavigationTypeLinkClicked:
        return WebViewNavigationType::LinkClicked;
    case QWebEnginePage::NavigationTypeFormSubmitted:
        return WebViewNavigationType::FormSubmitted;
    case QWebEnginePage::NavigationTypeBackForward:
        return WebViewNavigationType::BackForward;
    case QWebEnginePage::NavigationTypeReload:
        return WebViewNavigationType::Reload;
    default:
        return WebViewNavigationType::Other;
    }
}

} // namespace

// Decides which requests of a confined view may go out. The engine may call it off the main
// thread, so the rule it reads is guarded.
class WebView::Interceptor : public QWebEngineUrlRequestInterceptor
{
public:
    void setRule(bool confined, bool remoteDocument, const QString &folder)
    {
        QMutexLocker lock(&m_mutex);
        m_confined = confined;
        m_remoteDocument = remoteDocument;
        m_folder = folder;
    }

    bool allows(const QUrl &URL) const
    {
        QMutexLocker lock(&m_mutex);
        if (!m_confined)
            return true;
        const QString scheme = URL.scheme().toLower();
        if (scheme == QLatin1String("data") || scheme == QLatin1String("about") || scheme == QLatin1String("blob"))
            return true;
        if (isRemoteScheme(scheme))
            return m_remoteDocument;
        if (scheme == QLatin1String("file") && !m_folder.isEmpty()) {
            const QString path = QFileInfo(URL.toLocalFile()).canonicalFilePath();
            return path == m_folder || path.startsWith(m_folder + QLatin1Char('/'));
        }
        return false;
    }

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        if (!allows(info.requestUrl()))
            info.block(true);
    }

private:
    mutable QMutex m_mutex;
    bool m_confined = false;
    bool m_remoteDocument = false;
    QString m_folder;
};

class WebView::Page : public QWebEnginePage
{
public:
    Page(QWebEngineProfile *profile, WebView *owner)
        : QWebEnginePage(profile)
        , m_owner(owner)
    { }

protected:
    bool acceptNavigationRequest(const QUrl &URL, NavigationType type, bool isMainFrame) override
    {
        return m_owner->allowsNavigation(URL, navigationType(type), isMainFrame, type == NavigationTypeRedirect);
    }
    // Page messages are the page's business, not the application's log.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override { }

private:
    WebView *m_owner;
};

WebView::WebView(const QRectF &frame, QObject *parent)
    : QObject(parent)
    , m_frame(frame)
    , m_page(std::make_unique<Page>(sharedProfile(), this))
    , m_interceptor(std::make_unique<Interceptor>())
{
    m_page->setUrlRequestInterceptor(m_interceptor.get());
    connect(m_page.get(), &QWebEnginePage::loadFinished, this, &WebView::loadFinished);
}

WebView::~WebView()
{
    m_delegate = nullptr;
    // The page goes first: it still refers to the interceptor.
    m_page.reset();
}

QWebEnginePage *WebView::page() const
{
    return m_page.get();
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

void WebView::beginLoad(const QUrl &document)
{
    const bool remote = isRemoteScheme(document.scheme().toLower());
    m_interceptor->setRule(m_confined, remote, documentFolder(document));
    m_page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, !m_confined || remote);
    m_request = document;
    m_loading = true;
    m_expectingOwnNavigation = true;
}

void WebView::loadRequest(const QUrl &URL)
{
    beginLoad(URL);
    m_page->load(URL);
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
    if (data.size() > maximumInlineContentSize()) {
        // Reported like any failed load, after the current pass.
        QMetaObject::invokeMethod(
            this, [this] { loadFinished(false); }, Qt::QueuedConnection);
        return;
    }
    QString type = MIMEType.isEmpty() ? QStringLiteral("text/html") : MIMEType;
    if (!textEncodingName.isEmpty())
        type += QStringLiteral(";charset=") + textEncodingName;
    m_page->setContent(data, type, base);
}

void WebView::stopLoading()
{
    if (!m_loading)
        return;
    m_loading = false;
    m_page->triggerAction(QWebEnginePage::Stop);
}

QString WebView::title() const
{
    const QString title = m_page->title().trimmed();
    // The engine falls back to the address when the page has no title.
    return title == m_page->url().toString() || title == m_page->url().toDisplayString() ? QString() : title;
}

void WebView::evaluateJavaScript(const QString &script, std::function<void(const QString &)> done)
{
    QPointer<WebView> self(this);
    m_page->runJavaScript(script, [self, done = std::move(done)](const QVariant &result) {
        if (self && done)
            done(result.typeId() == QMetaType::QString ? result.toString() : QString());
    });
}

std::shared_ptr<WebPrintFormatter> WebView::viewPrintFormatter()
{
    return std::make_shared<WebPrintFormatter>(this);
}

bool WebView::allowsNavigation(const QUrl &URL, WebViewNavigationType type, bool isMainFrame, bool isRedirect)
{
    bool allowed = true;
    if (m_confined) {
        if (isMainFrame) {
            const bool own = m_expectingOwnNavigation;
            m_expectingOwnNavigation = false;
            // A remote document may be redirected by its server while it loads; a page that has
            // loaded stays where it is (a refresh or a script counts as a redirect as well).
            if (!own && !(isRedirect && m_loading && isRemoteScheme(m_request.scheme().toLower())))
                allowed = false;
        }
        if (!m_interceptor->allows(URL))
            allowed = false;
    }
    // The delegate hears of every navigation, also of those the confinement refuses, and cannot
    // overrule a refusal.
    if (m_delegate) {
        if (const std::optional<bool> answer
            = m_delegate->webViewShouldStartLoadWithRequestNavigationType(this, URL, type))
            allowed = allowed && *answer;
    }
    return allowed;
}

void WebView::loadFinished(bool ok)
{
    m_expectingOwnNavigation = false;
    if (!m_loading)
        return; // stopped: nobody waits for this load any more
    m_loading = false;
    if (ok) {
        if (m_delegate)
            m_delegate->webViewDidFinishLoad(this);
    } else if (m_delegate) {
        m_delegate->webViewDidFailLoadWithError(
            this, makeError(Error::URLDomain, -1, QStringLiteral("The page could not be loaded.")));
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
    if (!m_view || paper.isEmpty() || printableRect.isEmpty() || !paper.contains(printableRect)) {
        answer({});
        return;
    }
    const QMarginsF margins(printableRect.left(), printableRect.top(), paper.right() - printableRect.right(),
        paper.bottom() - printableRect.bottom());
    const QPageLayout layout(QPageSize(paperSize, QPageSize::Point, QString(), QPageSize::ExactMatch),
        QPageLayout::Portrait, margins, QPageLayout::Point, QMarginsF());
    QPageRanges ranges;
    if (firstPage >= 1 && lastPage >= firstPage)
        ranges.addRange(firstPage, lastPage);
    m_view->page()->printToPdf(answer, layout, ranges);
}

} // namespace platform
