#pragma once

#include "platform/Error.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace platform {

class WebView;
class WebPageBackend;

// A document the page led to that the view does not show, as the engine received it.
struct WebViewDownload
{
    QUrl URL;
    QString MIMEType;
    QString suggestedFileName;
    // The saved file, once the download has finished; the delegate's to remove.
    QString path;
};

enum class WebViewNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

// What a web view tells; every call is optional and comes on the main thread.
class WebViewDelegate
{
public:
    virtual ~WebViewDelegate() = default;
    // nullopt (not implemented) allows the load.
    virtual std::optional<bool> webViewShouldStartLoadWithRequestNavigationType(
        WebView *, const QUrl &, WebViewNavigationType)
    {
        return std::nullopt;
    }
    // The same question with whether the navigation is the main frame's; by default the one above.
    virtual std::optional<bool> webViewShouldStartLoadWithRequestNavigationType(
        WebView *view, const QUrl &URL, WebViewNavigationType type, bool isMainFrame)
    {
        Q_UNUSED(isMainFrame);
        return webViewShouldStartLoadWithRequestNavigationType(view, URL, type);
    }
    // Any load of the page begins, also one the page starts itself.
    virtual void webViewDidStartLoad(WebView *) { }
    virtual void webViewDidFinishLoad(WebView *) { }
    // Failures carry a code of the URL-loading domain (see WebView::errorForEngineFailure).
    virtual void webViewDidFailLoadWithError(WebView *, const ErrorPtr &) { }
    // The page led to content the view does not show (a download); the download is dropped.
    virtual void webViewDidRequestDownload(WebView *, const QUrl &, const QString &) { }
    // Whether such content is kept instead: the engine then finishes the download within the
    // page's session (its cookies, the navigation's own request and answer, no second request)
    // into a private file, and webViewDidFinishDownload tells the end. By default dropped.
    virtual bool webViewShouldKeepDownload(WebView *, const WebViewDownload &) { return false; }
    // A kept download ended: the file's path is set, or the error tells why there is none.
    virtual void webViewDidFinishDownload(WebView *, const WebViewDownload &, const ErrorPtr &) { }
    // A secure page loaded something over plain http, or a certificate was refused.
    virtual void webViewDidLoadInsecureContent(WebView *) { }
};

// Lays a web view's page out on paper and writes it as PDF.
class WebPrintFormatter
{
public:
    explicit WebPrintFormatter(WebView *view)
        : m_view(view)
    { }

    // Whether the view it formats still exists.
    bool isValid() const { return !m_view.isNull(); }
    WebView *view() const { return m_view.data(); }

    // Pages of paperSize points with the content inside printableRect (in the paper's
    // coordinates). firstPage..lastPage (1-based) limits the pages; 0 for lastPage means all.
    // done gets the PDF, or empty data when the view is gone or the engine failed; it is called
    // on the main thread, never from inside this call.
    void printToPDF(const QSizeF &paperSize, const QRectF &printableRect, int firstPage, int lastPage,
        std::function<void(const QByteArray &)> done) const;

private:
    QPointer<WebView> m_view;
};

// An off-screen web view over the shared web engine of the process (one engine, one
// off-the-record profile, started on first use). The engine lives in a module of its own, loaded
// by the first view; without it views load nothing and report every load as failed.
// Main thread of a GUI application only.
class WebView : public QObject
{
    Q_OBJECT

public:
    explicit WebView(const QRectF &frame = QRectF(0, 0, 1024, 768), QObject *parent = nullptr);
    ~WebView() override;

    WebViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(WebViewDelegate *delegate) { m_delegate = delegate; }
    QRectF frame() const { return m_frame; }

    // Confines the view to the document it is asked to load, for rendering content that was not
    // chosen as a web page (mail bodies, downloaded files): the page never navigates away from it,
    // and unless the document itself is remote (http or https) it runs no scripts and loads
    // nothing from the network; local files load only from the document's own folder.
    // Set before loading. Off by default.
    void setConfinedToDocument(bool confined);
    bool isConfinedToDocument() const { return m_confined; }
    // Loosens the confinement for content read like mail or notes: a local document may also load
    // pictures, styles and frames from the network, and the page may go to "about:blank" or to
    // another file of the document's folder when the delegate allows it. Scripts stay off and
    // no other local file loads. Set before loading. Off by default.
    void setAllowsRemoteResources(bool allows);
    bool allowsRemoteResources() const { return m_allowsRemoteResources; }
    // Counts loads the page starts itself (followed links, scripts) as loads of the view, so that
    // each finish or failure is told (a browser). Off by default: only the view's own loads.
    void setFollowsPageLoads(bool follows);

    void loadRequest(const QUrl &URL);
    void loadHTMLString(const QString &html, const QUrl &baseURL);
    void loadData(
        const QByteArray &data, const QString &MIMEType, const QString &textEncodingName, const QUrl &baseURL);
    void stopLoading();
    bool isLoading() const { return m_loading; }
    // The document the view shows (the last load asked for).
    QUrl request() const { return m_request; }
    // The page's title trimmed of white space.
    QString title() const;
    // Runs a script in the page; done gets the result as a string (empty when it is not a
    // string or the script failed), on the main thread. It runs also in a confined view whose
    // page scripts are off, apart from the page's own scripts.
    void evaluateJavaScript(const QString &script, std::function<void(const QString &)> done);
    std::shared_ptr<WebPrintFormatter> viewPrintFormatter();

    // Hands the document the page shows (an image or a text opened directly) to the engine's
    // download, within the page's session, so that the delegate is asked to keep it like content
    // the page does not show. A later main-frame navigation or load, or stopLoading(), cancels
    // every kept download unheard.
    void downloadShownDocument();

    // The page's own address, history and size, for screens that show the view.
    QUrl url() const;
    QSizeF contentsSize() const;
    void reload();
    void goBack();
    void goForward();
    bool canGoBack() const;
    bool canGoForward() const;
    // A new widget showing the page, owned by the parent; the page stays the view's.
    QWidget *createVisibleView(QWidget *parent);

    // The user agent every view of the process sends; empty restores the engine's own. Without
    // the engine's module there is none.
    static QString defaultUserAgent();
    static void setUserAgent(const QString &userAgent);
    // Maps the engine's libraries on a background thread, so that the first view does not wait
    // for them; the engine starts with the first view as before.
    static void loadEngineInBackground();
    // Starts the engine ahead of the first view, for screens from which the user is likely to
    // open one: its libraries are mapped on a background thread, then the engine starts on the
    // main thread in a turn of the event loop of its own, not within the caller's. Nothing
    // happens when it was asked for before or the engine already runs; a view made meanwhile
    // starts the engine itself, once.
    static void startEngineAhead();
    // Whether startEngineAhead() does anything: off until the application turns it on, so that a
    // screen made on its own (a test, a rendering of the screen) never starts the engine.
    static void setStartsEngineAhead(bool starts);
    // Whether the engine of the process runs; never loads or starts it.
    static bool isEngineStarted();

    // An engine failure as an error of the URL-loading domain: cancelled -999, unsupported
    // address -1002 (with the address), no connection -1009, host not found -1003, no
    // connection to the host -1004, time-out -1001, certificate refused -1200, anything else
    // -1 with the engine's text. Null for an HTTP error status (the page shows its body).
    static ErrorPtr errorForEngineFailure(int domain, int code, const QString &text, const QUrl &URL);
    // The engine's failure domains, for errorForEngineFailure().
    enum FailureDomain {
        NoErrorDomain,
        InternalErrorDomain,
        ConnectionErrorDomain,
        CertificateErrorDomain,
        HttpErrorDomain,
        FtpErrorDomain,
        DnsErrorDomain,
        HttpStatusCodeDomain
    };

    // Whether web views can be made: the engine needs a GUI application object.
    static bool isAvailable();
    // The largest document loadHTMLString()/loadData() take; larger ones fail to load.
    static qsizetype maximumInlineContentSize();

signals:
    void titleChanged();
    void urlChanged();
    void contentsSizeChanged();

private:
    class Host;
    friend class Host;
    friend class WebPrintFormatter;
    void beginLoad(const QUrl &document);
    void failWithoutEngine();
    void loadFinished(bool ok);
    void loadStarted();
    void cancelDownloads();
    void insecureContentSeen();
    bool allowsNavigation(const QUrl &URL, WebViewNavigationType type, bool isMainFrame, bool isRedirect);

    QRectF m_frame;
    WebViewDelegate *m_delegate = nullptr;
    // What the engine asks the view, with the confinement rule.
    std::unique_ptr<Host> m_host;
    // Null when the engine's module cannot be loaded.
    std::unique_ptr<WebPageBackend> m_backend;
    QUrl m_request;
    bool m_confined = false;
    bool m_allowsRemoteResources = false;
    bool m_followsPageLoads = false;
    bool m_loading = false;
    // The engine asks about the navigation of a load the view started once; later ones are the
    // page's own.
    bool m_expectingOwnNavigation = false;
    bool m_loadingInlineContent = false;
    ErrorPtr m_lastFailure;
    bool m_lastFailureWasPage = false;
};

} // namespace platform
