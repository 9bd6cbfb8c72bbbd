#pragma once

#include "platform/Error.h"
#include "platform/web/WebView.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <memory>

class QWidget;

// What the page engine under a KRUIKitWebView tells it, on the main thread.
class KRWebViewEngineClient
{
public:
    virtual ~KRWebViewEngineClient() = default;
    virtual bool webViewEngineShouldStartLoad(const QUrl &URL, platform::WebViewNavigationType type, bool isMainFrame)
        = 0;
    virtual void webViewEngineDidStartLoad() = 0;
    virtual void webViewEngineDidFinishLoad() = 0;
    virtual void webViewEngineDidFailLoad(const platform::ErrorPtr &error) = 0;
    virtual void webViewEngineDidRequestDownload(const QUrl &URL, const QString &MIMEType) = 0;
    // Whether content the page does not show is kept: the engine then finishes its download.
    virtual bool webViewEngineShouldKeepDownload(const platform::WebViewDownload &) { return false; }
    virtual void webViewEngineDidFinishDownload(const platform::WebViewDownload &, const platform::ErrorPtr &) { }
    virtual void webViewEngineDidLoadInsecureContent() = 0;
    virtual void webViewEngineTitleDidChange() = 0;
    virtual void webViewEngineURLDidChange() = 0;
    virtual void webViewEngineContentsSizeDidChange() { }
};

// The page engine a KRUIKitWebView drives: the web engine's view in the application, a scripted
// one in tests.
class KRWebViewEngine
{
public:
    virtual ~KRWebViewEngine() = default;

    void setClient(KRWebViewEngineClient *client) { m_client = client; }
    KRWebViewEngineClient *client() const { return m_client; }

    virtual void loadRequest(const QUrl &URL) = 0;
    virtual void loadHTMLString(const QString &html, const QUrl &baseURL) = 0;
    virtual void loadData(
        const QByteArray &data, const QString &MIMEType, const QString &textEncodingName, const QUrl &baseURL)
        = 0;
    virtual void stopLoading() = 0;
    virtual void reload() = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    // The address of the page the engine shows or goes to.
    virtual QUrl requestURL() const = 0;
    // The page's own location ("window.location.href"); empty when unknown.
    virtual QString locationHref() const = 0;
    virtual QString title() const = 0;
    // The MIME type of the document the page shows, to done (empty when unknown); engines without
    // a page answer at once.
    virtual void documentContentType(std::function<void(const QString &)> done) { done(QString()); }
    // Hands the document the page shows to the engine's download, in the page's session; the
    // client is then asked to keep it like any download.
    virtual void downloadShownDocument() { }
    // The platform view for printing the page; null for engines without one.
    virtual platform::WebView *platformWebView() const { return nullptr; }
    // The size of the laid-out page; empty while unknown.
    virtual QSizeF contentsSize() const { return {}; }
    // A widget showing the page, owned by the parent; null for engines without one.
    virtual QWidget *createVisibleView(QWidget *parent)
    {
        Q_UNUSED(parent);
        return nullptr;
    }

private:
    KRWebViewEngineClient *m_client = nullptr;
};

// The web engine's page behind a platform web view that follows every load of the page.
class KRPlatformWebViewEngine : public KRWebViewEngine, private platform::WebViewDelegate
{
public:
    KRPlatformWebViewEngine();
    ~KRPlatformWebViewEngine() override;

    void loadRequest(const QUrl &URL) override;
    void loadHTMLString(const QString &html, const QUrl &baseURL) override;
    void loadData(
        const QByteArray &data, const QString &MIMEType, const QString &textEncodingName, const QUrl &baseURL) override;
    void stopLoading() override;
    void reload() override;
    void goBack() override;
    void goForward() override;
    bool canGoBack() const override;
    bool canGoForward() const override;
    QUrl requestURL() const override;
    QString locationHref() const override;
    QString title() const override;
    platform::WebView *platformWebView() const override { return m_view.get(); }
    QSizeF contentsSize() const override;
    QWidget *createVisibleView(QWidget *parent) override;
    void documentContentType(std::function<void(const QString &)> done) override;
    void downloadShownDocument() override;

private:
    std::optional<bool> webViewShouldStartLoadWithRequestNavigationType(
        platform::WebView *, const QUrl &URL, platform::WebViewNavigationType type, bool isMainFrame) override;
    void webViewDidStartLoad(platform::WebView *) override;
    void webViewDidFinishLoad(platform::WebView *) override;
    void webViewDidFailLoadWithError(platform::WebView *, const platform::ErrorPtr &error) override;
    void webViewDidRequestDownload(platform::WebView *, const QUrl &URL, const QString &MIMEType) override;
    bool webViewShouldKeepDownload(platform::WebView *, const platform::WebViewDownload &download) override;
    void webViewDidFinishDownload(
        platform::WebView *, const platform::WebViewDownload &download, const platform::ErrorPtr &error) override;
    void webViewDidLoadInsecureContent(platform::WebView *) override;

    std::unique_ptr<platform::WebView> m_view;
};
