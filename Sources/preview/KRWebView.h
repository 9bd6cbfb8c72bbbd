#pragma once

#include "documents/DocumentInfos/KRDocumentInfoWebView.h"
#include "platform/Error.h"
#include "platform/HTTPURLResponse.h"
#include "platform/ui/View.h"
#include "platform/web/WebView.h"

#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <optional>

class KRDocumentInfo;
class KRFile;
class KRWebView;

// What a web view tells its owner; every call is optional.
class KRWebViewDelegate
{
public:
    virtual ~KRWebViewDelegate() = default;
    virtual void webViewDidStartLoad(KRWebView *) { }
    virtual void webViewDidFinishLoad(KRWebView *) { }
    // nullopt: not answered, the view decides.
    virtual std::optional<bool> webViewShouldStartLoadWithRequest(
        KRWebView *, const QUrl &, platform::WebViewNavigationType)
    {
        return std::nullopt;
    }
    // False: not answered, a caught document is dropped.
    virtual bool respondsToDidGetResponseForDocument() const { return false; }
    virtual void webViewDidGetResponseForDocument(KRWebView *, const platform::HTTPURLResponsePtr &) { }
    // The same, with the document as the view's engine received it, saved to a file.
    virtual void webViewDidGetResponseForDocument(
        KRWebView *view, const platform::HTTPURLResponsePtr &response, const std::shared_ptr<KRFile> &file)
    {
        Q_UNUSED(file);
        webViewDidGetResponseForDocument(view, response);
    }
    virtual void webViewDidFailLoadWithError(KRWebView *, const platform::ErrorPtr &) { }
};

// The one web view the application's screens make. The abstraction does nothing; create() gives
// the working view, KRUIKitWebView, which the web library registers at start-up.
class KRWebView : public platform::ui::View, public KRPrintableWebViewSource
{
    Q_OBJECT
    Q_PROPERTY(QUrl URL READ URL NOTIFY URLChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(bool hasOnlySecureContent READ hasOnlySecureContent NOTIFY hasOnlySecureContentChanged)

public:
    using Maker = std::function<KRWebView *(const QRectF &frame)>;
    // The registered implementation; unregistered, a view that loads nothing.
    static KRWebView *create(const QRectF &frame = QRectF());
    // Null puts back the view that loads nothing.
    static void setMaker(Maker maker);

    explicit KRWebView(const QRectF &frame = QRectF());

    KRWebViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRWebViewDelegate *delegate) { m_delegate = delegate; }

    virtual void loadRequest(const QUrl &) { }
    virtual void loadHTMLString(const QString &, const QUrl &) { }
    virtual void loadData(const QByteArray &, const QString &, const QString &, const QUrl &) { }
    virtual void stopLoading() { }
    virtual void reload() { }
    virtual void goBack() { }
    virtual void goForward() { }

    virtual QString title() const { return {}; }
    virtual QUrl URL() const { return {}; }
    virtual QUrl request() const { return {}; }
    virtual bool isLoading() const { return false; }
    virtual bool canGoBack() const { return false; }
    virtual bool canGoForward() const { return false; }
    virtual double estimatedProgress() const { return 0.0; }
    virtual bool hasOnlySecureContent() const { return false; }
    virtual bool allowCatchSupportedDocumentTypes() const { return false; }
    virtual void setAllowCatchSupportedDocumentTypes(bool) { }
    // The platform view that prints the page; null when there is none.
    platform::WebView *printableWebView() const override { return nullptr; }
    // The size of the page laid out in the view; empty while unknown. Changes are told through
    // contentSizeChanged().
    virtual QSizeF contentSize() const { return {}; }

    // Runs a script in the page; done gets its result as a string (empty when there is none), on
    // the main thread after this call. Nothing runs in a view without a page.
    virtual void stringByEvaluatingJavaScriptFromString(
        const QString &script, std::function<void(const QString &)> done = {});
    // Keeps the view to the document it loads: no navigation away and, for a local document, no
    // request to the network (see platform::WebView). Set before loading.
    virtual void setConfinedToDocument(bool confined);
    bool isConfinedToDocument() const { return m_confinedToDocument; }
    // Loads the document through its own loader into the page under this view; false with the
    // loader's error when it cannot.
    virtual bool loadDocumentInfo(const std::shared_ptr<KRDocumentInfo> &documentInfo, platform::ErrorPtr *error);

protected:
    // The platform view that shows the page, made when needed; null when there is none.
    virtual platform::WebView *documentWebView() { return printableWebView(); }

signals:
    void URLChanged();
    void titleChanged();
    void loadingChanged();
    void hasOnlySecureContentChanged();
    void contentSizeChanged();

private:
    KRWebViewDelegate *m_delegate = nullptr;
    bool m_confinedToDocument = false;
};
