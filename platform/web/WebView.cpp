#include "platform/web/WebView.h"

#include "platform/StandardPaths.h"
#include "platform/URLConnection.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMutex>
#include <QtCore/QUuid>
#include <QtGui/QGuiApplication>
#include <QtGui/QPageLayout>
#include <QtGui/QPageRanges>
#include <QtGui/QPageSize>
#include <QtWebEngineCore/QWebEngineCertificateError>
#include <QtWebEngineCore/QWebEngineDownloadRequest>
#include <QtWebEngineCore/QWebEngineLoadingInfo>
#include <QtWebEngineCore/QWebEnginePage>
#include <QtWebEngineCore/QWebEngineProfile>
#include <QtWebEngineCore/QWebEngineScript>
#include <QtWebEngineCore/QWebEngineSettings>
#include <QtWebEngineCore/QWebEngineUrlRequestInfo>
#include <QtWebEngineCore/QWebEngineUrlRequestInterceptor>
#include <QtWebEngineWidgets/QWebEngineView>

#include <unistd.h>

namespace platform {

void routeWebViewDownload(QWebEngineDownloadRequest *download);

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
    // The engine's own log is for its developers; only its fatal messages reach the terminal.
    if (!flags.contains("--log-level"))
        flags += " --log-level=3";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

QString &engineUserAgent()
{
    static QString agent;
    return agent;
}

// One off-the-record profile for every view of the process; the engine starts with it.
QWebEngineProfile *sharedProfile()
{
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        Q_UNUSED(engineAttributesSet);
        prepareEngineEnvironment();
        // The engine describes its set-up (GL, surface, switches) at start: not the user's concern.
        if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
            QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
        profile = new QWebEngineProfile(QCoreApplication::instance());
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        engineUserAgent() = profile->httpUserAgent();
        QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile, &routeWebViewDownload);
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
    explicit Interceptor(WebView *owner)
        : m_owner(owner)
    { }

    void setRule(bool confined, bool remoteDocument, bool remoteResources, const QString &folder)
    {
        QMutexLocker lock(&m_mutex);
        m_confined = confined;
        m_remoteDocument = remoteDocument;
        m_remoteResources = remoteResources;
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
            return m_remoteDocument || m_remoteResources;
        if (scheme == QLatin1String("file") && !m_folder.isEmpty()) {
            const QString path = QFileInfo(URL.toLocalFile()).canonicalFilePath();
            return path == m_folder || path.startsWith(m_folder + QLatin1Char('/'));
        }
        return false;
    }

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        if (!allows(info.requestUrl())) {
            info.block(true);
            return;
        }
        // A secure page that loads anything in the clear is no longer all secure.
        if (info.firstPartyUrl().scheme().toLower() == QLatin1String("https")
            && info.requestUrl().scheme().toLower() == QLatin1String("http")) {
            WebView *owner = m_owner;
            QMetaObject::invokeMethod(
                owner, [owner] { owner->insecureContentSeen(); }, Qt::QueuedConnection);
        }
    }

private:
    WebView *m_owner;
    mutable QMutex m_mutex;
    bool m_confined = false;
    bool m_remoteDocument = false;
    bool m_remoteResources = false;
    QString m_folder;
};

class WebView::Page : public QWebEnginePage
{
public:
    Page(QWebEngineProfile *profile, WebView *owner)
        : QWebEnginePage(profile)
        , m_owner(owner)
    { }

    WebView *owner() const { return m_owner; }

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
    , m_interceptor(std::make_unique<Interceptor>(this))
{
    m_page->setUrlRequestInterceptor(m_interceptor.get());
    // Documents the engine would show in its own viewer come as downloads instead.
    m_page->settings()->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    connect(m_page.get(), &QWebEnginePage::loadStarted, this, &WebView::loadStarted);
    connect(m_page.get(), &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus) {
            m_lastFailure = errorForEngineFailure(info.errorDomain(), info.errorCode(), info.errorString(), info.url());
            m_lastFailureWasPage = !m_lastFailure;
        } else if (info.status() == QWebEngineLoadingInfo::LoadStoppedStatus) {
            // Stopped, refused or replaced by another navigation.
            m_lastFailure
                = errorForEngineFailure(QWebEngineLoadingInfo::InternalErrorDomain, -3, QString(), info.url());
        } else if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
            m_lastFailure.reset();
            m_lastFailureWasPage = false;
        }
    });
    connect(m_page.get(), &QWebEnginePage::loadFinished, this, &WebView::loadFinished);
    // The engine refuses the certificate; the page is no longer all secure.
    connect(m_page.get(), &QWebEnginePage::certificateError, this,
        [this](const QWebEngineCertificateError &) { insecureContentSeen(); });
}

WebView::~WebView()
{
    m_delegate = nullptr;
    cancelDownloads();
    // The page goes first: it still refers to the interceptor.
    m_page.reset();
}

QWebEnginePage *WebView::page() const
{
    return m_page.get();
}

QWidget *WebView::createVisibleView(QWidget *parent)
{
    auto *view = new QWebEngineView(parent);
    view->setPage(m_page.get());
    return view;
}

QString WebView::defaultUserAgent()
{
    return sharedProfile()->httpUserAgent();
}

void WebView::setUserAgent(const QString &userAgent)
{
    QWebEngineProfile *profile = sharedProfile();
    profile->setHttpUserAgent(userAgent.isEmpty() ? engineUserAgent() : userAgent);
}

ErrorPtr WebView::errorForEngineFailure(int domain, int code, const QString &text, const QUrl &URL)
{
    if (domain == QWebEngineLoadingInfo::HttpStatusCodeDomain)
        return nullptr;
    // The engine's network error numbers, whatever sign they come with.
    const int net = code < 0 ? -code : code;
    qint64 mapped = -1;
    if (domain == QWebEngineLoadingInfo::CertificateErrorDomain || (net >= 200 && net < 300))
        mapped = -1200;
    else if (net == 3)
        mapped = -999;
    else if (net == 301 || net == 302)
        mapped = -1002;
    else if (net == 106)
        mapped = -1009;
    else if (domain == QWebEngineLoadingInfo::DnsErrorDomain || net == 105 || net == 137)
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
    m_interceptor->setRule(m_confined, remote, m_allowsRemoteResources, documentFolder(document));
    m_page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, !m_confined || remote);
    // The engine keeps a local page from the network unless told; with scripts off nothing but
    // the page's own pictures, styles and frames can use it.
    m_page->settings()->setAttribute(
        QWebEngineSettings::LocalContentCanAccessRemoteUrls, m_confined && m_allowsRemoteResources && !remote);
    m_request = document;
    m_loading = true;
    m_expectingOwnNavigation = true;
    // Kept downloads belong to the navigation that led to them.
    cancelDownloads();
}

void WebView::loadRequest(const QUrl &URL)
{
    beginLoad(URL);
    m_loadingInlineContent = false;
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
    m_loadingInlineContent = true;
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
    cancelDownloads();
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
    // A page whose own scripts are off still runs the application's, in a world of their own
    // that sees the same document.
    const quint32 world = m_page->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled)
        ? QWebEngineScript::MainWorld
        : QWebEngineScript::ApplicationWorld;
    m_page->runJavaScript(script, world, [self, done = std::move(done)](const QVariant &result) {
        if (self && done)
            done(result.typeId() == QMetaType::QString ? result.toString() : QString());
    });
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

void WebView::downloadRequested(QWebEngineDownloadRequest *download)
{
    const WebViewDownload requested { download->url(), download->mimeType(), download->suggestedFileName(), {} };
    // A saved page already has a folder of its own (downloadShownDocument()).
    const bool placed = download->state() != QWebEngineDownloadRequest::DownloadRequested;
    if (!m_delegate || !m_delegate->webViewShouldKeepDownload(this, requested)) {
        download->cancel();
        if (placed) {
            // The page stays shown; only its saved copy and the folder made for it go.
            const QString downloads = QDir(StandardPaths::temporaryDirectory()).filePath(QStringLiteral("Downloads/"));
            if (download->downloadDirectory().startsWith(downloads))
                QDir(download->downloadDirectory()).removeRecursively();
            return;
        }
        if (m_delegate)
            m_delegate->webViewDidRequestDownload(this, requested.URL, requested.MIMEType);
        return;
    }
    // A folder of its own, so that the engine keeps the suggested name as it is.
    const QString folder = placed
        ? download->downloadDirectory()
        : QDir(StandardPaths::temporaryDirectory())
              .filePath(QStringLiteral("Downloads/") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!placed && !StandardPaths::makePrivateDirectory(folder)) {
        download->cancel();
        m_delegate->webViewDidFinishDownload(
            this, requested, makeError(Error::URLDomain, -3000, QStringLiteral("The document could not be saved.")));
        return;
    }
    QString name = QFileInfo(requested.suggestedFileName).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.size() > 200)
        name = QStringLiteral("document");
    if (!placed) {
        download->setDownloadDirectory(folder);
        download->setDownloadFileName(name);
    }
    m_downloads << download;
    connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this, [this, download, requested, folder] {
        if (!download->isFinished())
            return;
        m_downloads.removeAll(download);
        disconnect(download, nullptr, this, nullptr);
        WebViewDownload finished = requested;
        ErrorPtr error;
        if (download->state() == QWebEngineDownloadRequest::DownloadCompleted) {
            finished.path = QDir(download->downloadDirectory()).filePath(download->downloadFileName());
        } else {
            QDir(folder).removeRecursively();
            QVariantMap info;
            info.insert(ErrorFailingURLKey, requested.URL);
            const QString reason = download->interruptReasonString();
            if (!reason.isEmpty())
                info.insert(Error::LocalizedDescriptionKey, reason);
            const qint64 code = download->state() == QWebEngineDownloadRequest::DownloadCancelled ? -999 : -1;
            error = std::make_shared<Error>(Error::URLDomain, code, info);
        }
        if (m_delegate)
            m_delegate->webViewDidFinishDownload(this, finished, error);
    });
    if (!placed)
        download->accept();
}

void WebView::downloadShownDocument()
{
    const QUrl shown = m_page->url();
    if (shown.isEmpty())
        return;
    // Saving the page takes its document from the engine's cache, where a download would ask the
    // server again. A saved page goes where it is asked to, so into a folder of its own.
    const QString folder
        = QDir(StandardPaths::temporaryDirectory())
              .filePath(QStringLiteral("Downloads/") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!StandardPaths::makePrivateDirectory(folder))
        return;
    QString name = QFileInfo(shown.path()).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.size() > 200)
        name = QStringLiteral("document");
    m_page->save(QDir(folder).filePath(name), QWebEngineDownloadRequest::SingleHtmlSaveFormat);
}

void WebView::cancelDownloads()
{
    // Nobody waits for them any more: they end unheard, and their partial files go.
    const auto downloads = std::exchange(m_downloads, {});
    for (const QPointer<QWebEngineDownloadRequest> &download : downloads) {
        if (!download)
            continue;
        disconnect(download, nullptr, this, nullptr);
        const QString folder = download->downloadDirectory();
        download->cancel();
        QDir(folder).removeRecursively();
    }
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
        if (!m_interceptor->allows(URL))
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

// The view whose page asked decides whether the download is kept; anything else is dropped.
void routeWebViewDownload(QWebEngineDownloadRequest *download)
{
    if (auto *owned = dynamic_cast<WebView::Page *>(download->page()))
        owned->owner()->downloadRequested(download);
    else
        download->cancel();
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
