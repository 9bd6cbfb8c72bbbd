#pragma once

// Between platform::WebView and the web engine module, which is loaded the first time a view is
// made. Only platform/web uses it. Abstract classes with inline destructors only: the module needs
// no symbol of platform_web.

#include "platform/Error.h"
#include "platform/web/WebView.h"

#include <QtCore/QMarginsF>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariant>

#include <functional>
#include <memory>

class QWidget;

namespace platform {

// The view a page serves. Called on the main thread, except allowsRequest, which the engine calls
// from its own threads as well.
class WebViewHost
{
public:
    virtual ~WebViewHost() = default;
    virtual bool allowsNavigation(const QUrl &URL, WebViewNavigationType type, bool isMainFrame, bool isRedirect) = 0;
    // Whether a request of the page may go out (the confinement rule).
    virtual bool allowsRequest(const QUrl &URL) = 0;
    virtual void engineLoadStarted() = 0;
    // The engine's loading states: a load begins, fails (a WebView::FailureDomain and the engine's
    // code), or is stopped, refused or replaced.
    virtual void engineLoadingBegan() = 0;
    virtual void engineLoadFailed(int domain, int code, const QString &text, const QUrl &URL) = 0;
    virtual void engineLoadStopped(const QUrl &URL) = 0;
    virtual void engineLoadFinished(bool ok) = 0;
    virtual void engineInsecureContent() = 0;
    // A download the page led to: kept or dropped.
    virtual bool shouldKeepDownload(const WebViewDownload &download) = 0;
    virtual void downloadDropped(const QUrl &URL, const QString &MIMEType) = 0;
    virtual void downloadFinished(const WebViewDownload &download, const ErrorPtr &error) = 0;
    virtual void titleChanged() = 0;
    virtual void urlChanged() = 0;
    virtual void contentsSizeChanged() = 0;
};

// One engine page with its request filter and kept downloads.
class WebPageBackend
{
public:
    virtual ~WebPageBackend() = default;
    virtual void configure(bool scriptsEnabled, bool localContentMayReachNetwork) = 0;
    virtual void load(const QUrl &URL) = 0;
    virtual void setContent(const QByteArray &data, const QString &MIMEType, const QUrl &baseURL) = 0;
    virtual void stop() = 0;
    virtual void reload() = 0;
    virtual void back() = 0;
    virtual void forward() = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual QUrl url() const = 0;
    virtual QSizeF contentsSize() const = 0;
    virtual QString title() const = 0;
    // In the page's own world when its scripts are on, else in one of the application's.
    virtual void runJavaScript(const QString &script, std::function<void(const QVariant &)> done) = 0;
    // done may be called from inside the call.
    virtual void printToPdf(const QSizeF &paperSize, const QMarginsF &margins, int firstPage, int lastPage,
        std::function<void(const QByteArray &)> done)
        = 0;
    virtual void downloadShownDocument() = 0;
    virtual void cancelDownloads() = 0;
    virtual QWidget *createVisibleView(QWidget *parent) = 0;
};

// The engine of the process; never unloaded.
class WebEngineBackend
{
public:
    virtual ~WebEngineBackend() = default;
    virtual std::unique_ptr<WebPageBackend> createPage(WebViewHost *host) = 0;
    // Starts the engine (its shared profile) without a page; nothing when it already runs.
    virtual void start() = 0;
    virtual bool isStarted() const = 0;
    virtual QString defaultUserAgent() = 0;
    virtual void setUserAgent(const QString &userAgent) = 0;
};

constexpr int WebEngineBackendVersion = 2;

} // namespace platform

// The module's entry; null when it was built for another version of the interface.
extern "C" {
using OrvioWebEngineBackendEntry = platform::WebEngineBackend *(*)(int version);
}
#define ORVIO_WEB_ENGINE_BACKEND_ENTRY "orvio_web_engine_backend"
