#pragma once

#include "KRWebURLProtocol.h"
#include "KRWebURLProtocolManager.h"
#include "KRWebViewEngine.h"
#include "Sources/preview/KRWebView.h"

#include "platform/Scheduler.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <optional>

class KRFile;

// The working web view: keeps its own loading state from the engine's calls, relays or postpones
// the delegate's calls, and with catching on keeps a document a navigation leads to (the engine's
// own answer, saved by the engine) and hands it to the delegate instead of showing it.
class KRUIKitWebView : public KRWebView, private KRWebViewEngineClient
{
    Q_OBJECT

public:
    using EngineFactory = std::function<std::unique_ptr<KRWebViewEngine>()>;

    // The engine is made on first use, by the factory when one is given, else over the web engine.
    explicit KRUIKitWebView(const QRectF &frame = QRectF(), EngineFactory engineFactory = {});
    ~KRUIKitWebView() override;

    KRWebViewEngine *internalWebView();

    void loadRequest(const QUrl &URL) override;
    void loadHTMLString(const QString &html, const QUrl &baseURL) override;
    void loadData(
        const QByteArray &data, const QString &MIMEType, const QString &textEncodingName, const QUrl &baseURL) override;
    void stopLoading() override;
    void reload() override;
    void goBack() override;
    void goForward() override;

    QString title() const override;
    QUrl URL() const override { return m_URL; }
    QUrl request() const override;
    bool isLoading() const override { return m_loading; }
    bool canGoBack() const override;
    bool canGoForward() const override;
    bool hasOnlySecureContent() const override { return m_hasOnlySecureContent; }
    bool allowCatchSupportedDocumentTypes() const override { return m_allowCatch; }
    void setAllowCatchSupportedDocumentTypes(bool allow) override;
    platform::WebView *printableWebView() const override;
    QSizeF contentSize() const override;

    int webViewLoadingsCount() const { return m_loadingsCount; }

    void layoutSubviews() override;

    // The engine's calls, as the engine makes them.
    bool webViewEngineShouldStartLoad(const QUrl &URL, platform::WebViewNavigationType type, bool isMainFrame) override;
    void webViewEngineDidStartLoad() override;
    void webViewEngineDidFinishLoad() override;
    void webViewEngineDidFailLoad(const platform::ErrorPtr &error) override;
    void webViewEngineDidRequestDownload(const QUrl &URL, const QString &MIMEType) override;
    bool webViewEngineShouldKeepDownload(const platform::WebViewDownload &download) override;
    void webViewEngineDidFinishDownload(
        const platform::WebViewDownload &download, const platform::ErrorPtr &error) override;
    void webViewEngineDidLoadInsecureContent() override;
    void webViewEngineTitleDidChange() override;
    void webViewEngineURLDidChange() override;
    void webViewEngineContentsSizeDidChange() override;

protected:
    platform::WebView *documentWebView() override { return internalWebView()->platformWebView(); }

private:
    void setLoadingState(bool loading, bool notify);
    void setHasOnlySecureContent(bool secure);
    void setURL(const QUrl &URL);
    void schedulePostponedDelegateCalls(std::chrono::milliseconds delay);
    void cancelDelayedCalls();
    void didCatchDocument(const platform::ErrorPtr &marker, const std::shared_ptr<KRFile> &file);
    // A new navigation or load begins: what an earlier one led to is no longer awaited.
    void beginNavigation();
    // A load asked for before the engine was stopped takes the stop's place.
    void replacePendingStop();
    void flushPendingStop() const;
    // The engine, made on first use, as it is.
    KRWebViewEngine *engine();
    // All loads have ended: the page's address is taken, and the delegate told.
    void finishLoad();
    void shownDocumentTypeKnown(const QString &MIMEType);
    platform::WebViewDownload asShownDocument(const platform::WebViewDownload &download) const;

    EngineFactory m_engineFactory;
    std::unique_ptr<KRWebViewEngine> m_engine;
    QPointer<QWidget> m_visibleView;
    QUrl m_URL;
    bool m_loading = false;
    bool m_hasOnlySecureContent = false;
    bool m_allowCatch = false;
    // stopLoading() reaches the engine on the next pass, unless a load comes first.
    mutable bool m_engineStopPending = false;
    int m_loadingsCount = 0;
    // Counts navigations and loads, so that a document is caught only for the one that led to it.
    quint64 m_navigation = 0;
    // The navigation whose document the engine is downloading for the view, if any.
    std::optional<quint64> m_keptNavigation;
    // The page's own document (an image or a text) was handed to the engine's download.
    bool m_catchingShownDocument = false;
    QString m_shownDocumentType;
    QList<platform::Scheduler::TimerId> m_delayedCalls;
};
