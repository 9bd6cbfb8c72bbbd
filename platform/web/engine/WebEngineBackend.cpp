// The web engine behind platform::WebView, in a module of its own that the view loads on first use.

#include "platform/web/WebEngineBackend.h"

#include "platform/StandardPaths.h"
#include "platform/URLConnection.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QList>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtCore/QUuid>
#include <QtGui/QPageLayout>
#include <QtGui/QPageRanges>
#include <QtGui/QPageSize>
#include <QtWebEngineCore/QWebEngineCertificateError>
#include <QtWebEngineCore/QWebEngineDownloadRequest>
#include <QtWebEngineCore/QWebEngineHistory>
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

static_assert(WebView::InternalErrorDomain == int(QWebEngineLoadingInfo::InternalErrorDomain));
static_assert(WebView::ConnectionErrorDomain == int(QWebEngineLoadingInfo::ConnectionErrorDomain));
static_assert(WebView::CertificateErrorDomain == int(QWebEngineLoadingInfo::CertificateErrorDomain));
static_assert(WebView::HttpErrorDomain == int(QWebEngineLoadingInfo::HttpErrorDomain));
static_assert(WebView::FtpErrorDomain == int(QWebEngineLoadingInfo::FtpErrorDomain));
static_assert(WebView::DnsErrorDomain == int(QWebEngineLoadingInfo::DnsErrorDomain));
static_assert(WebView::HttpStatusCodeDomain == int(QWebEngineLoadingInfo::HttpStatusCodeDomain));

namespace {

void routeDownload(QWebEngineDownloadRequest *download);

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

QPointer<QWebEngineProfile> &profileSlot()
{
    static QPointer<QWebEngineProfile> profile;
    return profile;
}

// One off-the-record profile for every view of the process; the engine starts with it.
QWebEngineProfile *sharedProfile()
{
    QPointer<QWebEngineProfile> &profile = profileSlot();
    if (!profile) {
        prepareEngineEnvironment();
        // The engine describes its set-up (GL, surface, switches) at start: not the user's concern.
        if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
            QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
        profile = new QWebEngineProfile(QCoreApplication::instance());
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        engineUserAgent() = profile->httpUserAgent();
        QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile, &routeDownload);
    }
    return profile;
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

QString newDownloadFolder()
{
    return QDir(StandardPaths::temporaryDirectory())
        .filePath(QStringLiteral("Downloads/") + QUuid::createUuid().toString(QUuid::WithoutBraces));
}

// A file name of the download's own, never a path.
QString safeFileName(const QString &suggested)
{
    QString name = QFileInfo(suggested).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.size() > 200)
        name = QStringLiteral("document");
    return name;
}

class PageBackend;

// Lets out only the requests the view's rule allows. The engine may call it off the main thread;
// the rule guards itself.
class Interceptor : public QWebEngineUrlRequestInterceptor
{
public:
    Interceptor(WebViewHost *host, QObject *context)
        : m_host(host)
        , m_context(context)
    { }

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        if (!m_host->allowsRequest(info.requestUrl())) {
            info.block(true);
            return;
        }
        // A secure page that loads anything in the clear is no longer all secure.
        if (info.firstPartyUrl().scheme().toLower() == QLatin1String("https")
            && info.requestUrl().scheme().toLower() == QLatin1String("http")) {
            WebViewHost *host = m_host;
            QMetaObject::invokeMethod(
                m_context, [host] { host->engineInsecureContent(); }, Qt::QueuedConnection);
        }
    }

private:
    WebViewHost *m_host;
    QObject *m_context;
};

class Page : public QWebEnginePage
{
public:
    Page(QWebEngineProfile *profile, WebViewHost *host, PageBackend *backend)
        : QWebEnginePage(profile)
        , m_host(host)
        , m_backend(backend)
    { }

    PageBackend *backend() const { return m_backend; }

protected:
    bool acceptNavigationRequest(const QUrl &URL, NavigationType type, bool isMainFrame) override
    {
        return m_host->allowsNavigation(URL, navigationType(type), isMainFrame, type == NavigationTypeRedirect);
    }
    // Page messages are the page's business, not the application's log.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override { }

private:
    WebViewHost *m_host;
    PageBackend *m_backend;
};

class PageBackend : public WebPageBackend
{
public:
    explicit PageBackend(WebViewHost *host)
        : m_host(host)
        , m_page(std::make_unique<Page>(sharedProfile(), host, this))
        , m_interceptor(std::make_unique<Interceptor>(host, m_page.get()))
    {
        Page *page = m_page.get();
        page->setUrlRequestInterceptor(m_interceptor.get());
        // Documents the engine would show in its own viewer come as downloads instead.
        page->settings()->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
        QObject::connect(page, &QWebEnginePage::loadStarted, page, [host] { host->engineLoadStarted(); });
        QObject::connect(page, &QWebEnginePage::loadingChanged, page, [host](const QWebEngineLoadingInfo &info) {
            if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
                host->engineLoadFailed(info.errorDomain(), info.errorCode(), info.errorString(), info.url());
            else if (info.status() == QWebEngineLoadingInfo::LoadStoppedStatus)
                host->engineLoadStopped(info.url());
            else if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
                host->engineLoadingBegan();
        });
        QObject::connect(page, &QWebEnginePage::loadFinished, page, [host](bool ok) { host->engineLoadFinished(ok); });
        // The engine refuses the certificate; the page is no longer all secure.
        QObject::connect(page, &QWebEnginePage::certificateError, page,
            [host](const QWebEngineCertificateError &) { host->engineInsecureContent(); });
        QObject::connect(page, &QWebEnginePage::titleChanged, page, [host] { host->titleChanged(); });
        QObject::connect(page, &QWebEnginePage::urlChanged, page, [host] { host->urlChanged(); });
        QObject::connect(page, &QWebEnginePage::contentsSizeChanged, page, [host] { host->contentsSizeChanged(); });
    }

    ~PageBackend() override
    {
        cancelDownloads();
        // The page goes first: it still refers to the interceptor.
        m_page.reset();
    }

    void configure(bool scriptsEnabled, bool localContentMayReachNetwork) override
    {
        m_page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, scriptsEnabled);
        m_page->settings()->setAttribute(
            QWebEngineSettings::LocalContentCanAccessRemoteUrls, localContentMayReachNetwork);
    }

    void load(const QUrl &URL) override { m_page->load(URL); }
    void setContent(const QByteArray &data, const QString &MIMEType, const QUrl &baseURL) override
    {
        m_page->setContent(data, MIMEType, baseURL);
    }
    void stop() override { m_page->triggerAction(QWebEnginePage::Stop); }
    void reload() override { m_page->triggerAction(QWebEnginePage::Reload); }
    void back() override { m_page->triggerAction(QWebEnginePage::Back); }
    void forward() override { m_page->triggerAction(QWebEnginePage::Forward); }
    bool canGoBack() const override { return m_page->history()->canGoBack(); }
    bool canGoForward() const override { return m_page->history()->canGoForward(); }
    QUrl url() const override { return m_page->url(); }
    QSizeF contentsSize() const override { return m_page->contentsSize(); }
    QString title() const override { return m_page->title(); }

    void runJavaScript(const QString &script, std::function<void(const QVariant &)> done) override
    {
        // A page whose own scripts are off still runs the application's, in a world of their own
        // that sees the same document.
        const quint32 world = m_page->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled)
            ? QWebEngineScript::MainWorld
            : QWebEngineScript::ApplicationWorld;
        m_page->runJavaScript(script, world, std::move(done));
    }

    void printToPdf(const QSizeF &paperSize, const QMarginsF &margins, int firstPage, int lastPage,
        std::function<void(const QByteArray &)> done) override
    {
        const QPageLayout layout(QPageSize(paperSize, QPageSize::Point, QString(), QPageSize::ExactMatch),
            QPageLayout::Portrait, margins, QPageLayout::Point, QMarginsF());
        QPageRanges ranges;
        if (firstPage >= 1 && lastPage >= firstPage)
            ranges.addRange(firstPage, lastPage);
        m_page->printToPdf(std::move(done), layout, ranges);
    }

    void downloadShownDocument() override
    {
        const QUrl shown = m_page->url();
        if (shown.isEmpty())
            return;
        // Saving the page takes its document from the engine's cache, where a download would ask
        // the server again. A saved page goes where it is asked to, so into a folder of its own.
        const QString folder = newDownloadFolder();
        if (!StandardPaths::makePrivateDirectory(folder))
            return;
        m_page->save(QDir(folder).filePath(safeFileName(shown.path())), QWebEngineDownloadRequest::SingleHtmlSaveFormat);
    }

    void cancelDownloads() override
    {
        // Nobody waits for them any more: they end unheard, and their partial files go.
        const auto downloads = std::exchange(m_downloads, {});
        for (const QPointer<QWebEngineDownloadRequest> &download : downloads) {
            if (!download)
                continue;
            QObject::disconnect(download, nullptr, m_page.get(), nullptr);
            const QString folder = download->downloadDirectory();
            download->cancel();
            QDir(folder).removeRecursively();
        }
    }

    QWidget *createVisibleView(QWidget *parent) override
    {
        auto *view = new QWebEngineView(parent);
        view->setPage(m_page.get());
        return view;
    }

    void downloadRequested(QWebEngineDownloadRequest *download)
    {
        const WebViewDownload requested { download->url(), download->mimeType(), download->suggestedFileName(), {} };
        // A saved page already has a folder of its own (downloadShownDocument()).
        const bool placed = download->state() != QWebEngineDownloadRequest::DownloadRequested;
        if (!m_host->shouldKeepDownload(requested)) {
            download->cancel();
            if (placed) {
                // The page stays shown; only its saved copy and the folder made for it go.
                const QString downloads
                    = QDir(StandardPaths::temporaryDirectory()).filePath(QStringLiteral("Downloads/"));
                if (download->downloadDirectory().startsWith(downloads))
                    QDir(download->downloadDirectory()).removeRecursively();
                return;
            }
            m_host->downloadDropped(requested.URL, requested.MIMEType);
            return;
        }
        // A folder of its own, so that the engine keeps the suggested name as it is.
        const QString folder = placed ? download->downloadDirectory() : newDownloadFolder();
        if (!placed && !StandardPaths::makePrivateDirectory(folder)) {
            download->cancel();
            m_host->downloadFinished(
                requested, makeError(Error::URLDomain, -3000, QStringLiteral("The document could not be saved.")));
            return;
        }
        if (!placed) {
            download->setDownloadDirectory(folder);
            download->setDownloadFileName(safeFileName(requested.suggestedFileName));
        }
        m_downloads << download;
        Page *page = m_page.get();
        QObject::connect(
            download, &QWebEngineDownloadRequest::isFinishedChanged, page, [this, page, download, requested, folder] {
                if (!download->isFinished())
                    return;
                m_downloads.removeAll(download);
                QObject::disconnect(download, nullptr, page, nullptr);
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
                m_host->downloadFinished(finished, error);
            });
        if (!placed)
            download->accept();
    }

private:
    WebViewHost *m_host;
    std::unique_ptr<Page> m_page;
    std::unique_ptr<Interceptor> m_interceptor;
    // Kept downloads still running; stopping the view or its end cancels them.
    QList<QPointer<QWebEngineDownloadRequest>> m_downloads;
};

// The view whose page asked decides whether the download is kept; anything else is dropped.
void routeDownload(QWebEngineDownloadRequest *download)
{
    if (auto *owned = dynamic_cast<Page *>(download->page()))
        owned->backend()->downloadRequested(download);
    else
        download->cancel();
}

class EngineBackend : public WebEngineBackend
{
public:
    std::unique_ptr<WebPageBackend> createPage(WebViewHost *host) override
    {
        return std::make_unique<PageBackend>(host);
    }
    void start() override { sharedProfile(); }
    bool isStarted() const override { return !profileSlot().isNull(); }
    QString defaultUserAgent() override { return sharedProfile()->httpUserAgent(); }
    void setUserAgent(const QString &userAgent) override
    {
        QWebEngineProfile *profile = sharedProfile();
        profile->setHttpUserAgent(userAgent.isEmpty() ? engineUserAgent() : userAgent);
    }
};

} // namespace
} // namespace platform

extern "C" Q_DECL_EXPORT platform::WebEngineBackend *orvio_web_engine_backend(int version)
{
    if (version != platform::WebEngineBackendVersion)
        return nullptr;
    static platform::EngineBackend backend;
    return &backend;
}
