#pragma once

#include "platform/Error.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <optional>

class QWebEnginePage;

namespace platform {

class WebView;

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
    virtual void webViewDidFinishLoad(WebView *) { }
    virtual void webViewDidFailLoadWithError(WebView *, const ErrorPtr &) { }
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
// off-the-record profile, started on first use). Main thread of a GUI application only.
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
    // string or the script failed), on the main thread.
    void evaluateJavaScript(const QString &script, std::function<void(const QString &)> done);
    std::shared_ptr<WebPrintFormatter> viewPrintFormatter();

    // The engine's page, for screens that show the view.
    QWebEnginePage *page() const;

    // Whether web views can be made: the engine needs a GUI application object.
    static bool isAvailable();
    // The largest document loadHTMLString()/loadData() take; larger ones fail to load.
    static qsizetype maximumInlineContentSize();

private:
    class Page;
    class Interceptor;
    friend class Page;
    void beginLoad(const QUrl &document);
    void loadFinished(bool ok);
    bool allowsNavigation(const QUrl &URL, WebViewNavigationType type, bool isMainFrame, bool isRedirect);

    QRectF m_frame;
    WebViewDelegate *m_delegate = nullptr;
    std::unique_ptr<Page> m_page;
    std::unique_ptr<Interceptor> m_interceptor;
    QUrl m_request;
    bool m_confined = false;
    bool m_loading = false;
    // The engine asks about the navigation of a load the view started once; later ones are the
    // page's own.
    bool m_expectingOwnNavigation = false;
};

} // namespace platform
